// A share that brings one file's bytes slowly, for the tests of a job's reads (the save run's, the
// print job's). On the program's own roads, in place or aside by its read tasks, the read hook
// holds each piece that comes for as long as the share's speed takes to bring it; or a read task
// that brings them slowly itself takes the reads (support/readtask/StandIn.cpp, "trickle": 100 KB
// a second, in pieces of 4 KB). The share may go silent once it has brought some bytes: the read
// then waits, until the share ends.
//
// Everything it changes ends with it: the hook, the reads made aside, the read tasks it served
// (killed, so that a read the job left fails at once instead of trickling on), and a read kept
// silent goes on.
#pragma once

#include "platform/FileOps.h"
#include "platform/ReadAside.h"
#include "support/ReadTaskStandIns.h"

#include <QList>
#include <QString>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/types.h>

namespace testsupport {

class SlowShare {
public:
    enum Road { InPlace, Aside, Task };

    // The stand-in's own speed, for the Task road.
    static constexpr qint64 TaskSpeed = 100 * 1000;

    // The file at path comes at bytesPerSecond (TaskSpeed on the Task road); with silentAfter,
    // nothing more comes once that many bytes came.
    SlowShare(const QString& path, Road road, qint64 bytesPerSecond, qint64 silentAfter = -1)
        : m_road(road), m_state(std::make_shared<State>()) {
        if (road != InPlace) platform::aside::MakeEveryReadAside(true);
        if (road == Task) {
            platform::aside::SetTaskProgram(ReadTaskStandIn("trickle"));
            platform::aside::SetTaskCallHook([state = m_state](pid_t task) {
                const std::lock_guard guard(state->lock);
                if (!state->tasks.contains(task)) state->tasks << task;
            });
        }
        const bool paced = road != Task;
        platform::setBytesReadHook([state = m_state, path, bytesPerSecond, silentAfter,
                                    paced](const QString& read, qint64 bytes) {
            if (read != path) return;
            state->Came(bytes);
            if (silentAfter >= 0 && state->bytes >= silentAfter)
                state->KeepSilent();
            else if (paced)
                QThread::usleep(static_cast<unsigned long>(bytes * 1000000 / bytesPerSecond));
        });
    }
    ~SlowShare() {
        platform::setBytesReadHook(nullptr);
        QList<pid_t> tasks;
        {
            const std::lock_guard guard(m_state->lock);
            m_state->speaking = true;
            tasks = m_state->tasks;
        }
        m_state->spoke.notify_all();
        if (m_road == Task) {
            platform::aside::SetTaskCallHook({});
            platform::aside::SetTaskProgram({});
            for (const pid_t task : tasks)
                ::kill(task, SIGKILL);
        }
        platform::aside::MakeEveryReadAside(false);
    }
    SlowShare(const SlowShare&) = delete;
    SlowShare& operator=(const SlowShare&) = delete;

    // The bytes of the file that came so far.
    qint64 Bytes() const { return m_state->bytes.load(); }
    // Milliseconds since its first bytes came; -1 before.
    qint64 MsSinceFirstBytes() const {
        const qint64 first = m_state->firstMs.load();
        return first < 0 ? -1 : State::Now() - first;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable spoke;
        bool speaking = false;
        QList<pid_t> tasks;
        std::atomic<qint64> bytes{0};
        std::atomic<qint64> firstMs{-1};

        static qint64 Now() {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
        void Came(qint64 count) {
            qint64 none = -1;
            firstMs.compare_exchange_strong(none, Now());
            bytes += count;
        }
        void KeepSilent() {
            std::unique_lock guard(lock);
            spoke.wait(guard, [this] { return speaking; });
        }
    };

    const Road m_road;
    const std::shared_ptr<State> m_state;
};

// How long after its first bytes a job's read is stopped in those tests: well past the second
// after which a read that brings nothing is named, and the look at the read that finds it.
constexpr qint64 PastNamingMs = 1750;

// The rows of a test table of slow shares, at the speeds and on the roads a job's read must be
// told apart on: columns "road" (SlowShare::Road), "speed" (bytes a second) and "goesSilent" (the
// share brings SilentAfter bytes, then nothing).
constexpr qint64 SilentAfter = 100 * 1000;
inline void AddSlowShareRows() {
    QTest::addColumn<int>("road");
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<bool>("goesSilent");
    QTest::newRow("in place, 5 MB/s") << int(SlowShare::InPlace) << qint64(5000000) << false;
    QTest::newRow("in place, 100 KB/s") << int(SlowShare::InPlace) << qint64(100000) << false;
    QTest::newRow("in place, 20 KB/s") << int(SlowShare::InPlace) << qint64(20000) << false;
    QTest::newRow("aside, 100 KB/s") << int(SlowShare::Aside) << qint64(100000) << false;
    QTest::newRow("a read task bringing 100 KB/s")
        << int(SlowShare::Task) << SlowShare::TaskSpeed << false;
    QTest::newRow("in place, 100 KB/s, then silent")
        << int(SlowShare::InPlace) << qint64(100000) << true;
}

} // namespace testsupport
