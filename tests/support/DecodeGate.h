// Holds JPEG decodes at their steps (platform::hooks().jpegDecodeStep) until Open(), as a slow
// processor would: the test acts while a decode is under way. A watchdog lets them go after ten
// seconds, so a test that fails does not hang.
#pragma once

#include "platform/System.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace testsupport {

class DecodeGate {
public:
    // firstThreadOnly: only the decodes of the first thread that reaches a step are held.
    explicit DecodeGate(bool firstThreadOnly = false) : m_state(std::make_shared<State>()) {
        platform::hooks().jpegDecodeStep = [state = m_state, firstThreadOnly](int, int) {
            std::unique_lock<std::mutex> guard(state->lock);
            if (state->holder == std::thread::id())
                state->holder = std::this_thread::get_id();
            if (firstThreadOnly && state->holder != std::this_thread::get_id()) return;
            ++state->reached;
            state->changed.notify_all();
            state->changed.wait_for(guard, std::chrono::seconds(10), [&] { return state->open; });
        };
    }
    // The hook stays (its state with it) until the test puts the hooks back with no decode
    // under way: a hook replaced while a worker runs it would be destroyed under its feet.
    ~DecodeGate() { Open(); }
    DecodeGate(const DecodeGate&) = delete;
    DecodeGate& operator=(const DecodeGate&) = delete;

    void Open() {
        const std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->open = true;
        m_state->changed.notify_all();
    }
    // Steps held so far.
    int Reached() const {
        const std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->reached;
    }

private:
    struct State {
        mutable std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        int reached = 0;
        std::thread::id holder;
    };
    std::shared_ptr<State> m_state;
};

} // namespace testsupport
