// Holds a file's reads at their open, as an on-demand share holds a file it fetches.
#pragma once

#include "platform/FileOps.h"

#include <QFileInfo>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace testsupport {

// Holds every open of one file until let go, as an on-demand share holds a file it fetches; let
// go at the latest when it goes, and the read hook then dropped.
class SlowOpen {
public:
    explicit SlowOpen(const QString& path) : m_state(std::make_shared<State>()) {
        platform::setReadHook(
            [state = m_state, path = QFileInfo(path).absoluteFilePath()](const QString& opened) {
                if (QFileInfo(opened).absoluteFilePath() != path) return;
                std::unique_lock lock(state->lock);
                ++state->waiting;
                state->changed.wait(lock, [&state] { return state->open; });
                --state->waiting;
            });
    }
    ~SlowOpen() {
        LetGo();
        platform::setReadHook(nullptr);
    }
    SlowOpen(const SlowOpen&) = delete;
    SlowOpen& operator=(const SlowOpen&) = delete;

    // The opens held now.
    int Waiting() const {
        const std::lock_guard lock(m_state->lock);
        return m_state->waiting;
    }
    void LetGo() {
        {
            const std::lock_guard lock(m_state->lock);
            m_state->open = true;
        }
        m_state->changed.notify_all();
    }

private:
    struct State {
        mutable std::mutex lock;
        std::condition_variable changed;
        int waiting = 0;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace testsupport
