// A share that brings one file's bytes slowly, for the tests of a job's reads (the save run's, the
// print job's). On the program's own roads, in place or aside by its read tasks, the read hook
// holds each piece that comes for as long as the share takes to bring it; or a read task that
// brings them slowly itself takes the reads (support/readtask/StandIn.cpp, "trickle": 100 KB a
// second, in pieces of 4 KB). The share may go silent once it has brought some bytes: the read
// then waits, until the share ends.
//
// A steady share brings every piece at exactly its speed. A real one brings its bytes in requests
// of its own (ReadAhead): the first small, then twice as large up to FUSE's 128 KB, as the
// system's read-ahead asks them, each at the share's speed, and the bytes of a request come at
// once, from the system's cache, once it is in; it may pause between its requests (Pausing: 1 s
// after every second one).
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

#include <algorithm>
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
    enum Model { Steady, ReadAhead, Pausing };

    // The stand-in's own speed, for the Task road.
    static constexpr qint64 TaskSpeed = 100 * 1000;

    // The file at path comes at bytesPerSecond (TaskSpeed on the Task road); with silentAfter,
    // nothing more comes once that many bytes came.
    SlowShare(const QString& path, Road road, qint64 bytesPerSecond, qint64 silentAfter = -1,
              Model model = Steady)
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
        platform::setBytesReadHook([state = m_state, path, bytesPerSecond, silentAfter, paced,
                                    model](const QString& read, qint64 bytes) {
            if (read != path) return;
            state->Came(bytes);
            if (silentAfter >= 0 && state->bytes >= silentAfter)
                state->KeepSilent();
            else if (paced && model == Steady)
                QThread::usleep(static_cast<unsigned long>(bytes * 1000000 / bytesPerSecond));
            else if (paced)
                QThread::usleep(static_cast<unsigned long>(
                    state->requests.WaitFor(state->bytes, bytesPerSecond, model == Pausing) *
                    1000));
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
    // The most bytes that came at once, in one piece of a read.
    qint64 LargestPiece() const { return m_state->largest.load(); }
    // Milliseconds since its first bytes came; -1 before.
    qint64 MsSinceFirstBytes() const {
        const qint64 first = m_state->firstMs.load();
        return first < 0 ? -1 : State::Now() - first;
    }

    // The requests of a share that reads ahead, on one thread.
    struct Requests {
        static constexpr qint64 First = 32 * 1024;
        static constexpr qint64 Largest = 128 * 1024;
        static constexpr qint64 PauseMs = 1000;
        qint64 brought = 0; // in the system's cache, or read
        int count = 0;

        // Milliseconds until the bytes read so far are in: none while the cache holds them, the
        // time of the share's next requests (and its pauses) otherwise.
        qint64 WaitFor(qint64 read, qint64 bytesPerSecond, bool pausing) {
            qint64 ms = 0;
            while (brought < read) {
                const qint64 request = std::min(Largest, First << std::min(count, 2));
                brought += request;
                ms += request * 1000 / bytesPerSecond;
                if (++count % 2 == 0 && pausing) ms += PauseMs;
            }
            return ms;
        }
    };

private:
    struct State {
        std::mutex lock;
        std::condition_variable spoke;
        bool speaking = false;
        QList<pid_t> tasks;
        std::atomic<qint64> bytes{0};
        std::atomic<qint64> firstMs{-1};
        std::atomic<qint64> largest{0};
        Requests requests; // the reading thread's

        static qint64 Now() {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
        void Came(qint64 count) {
            qint64 none = -1;
            firstMs.compare_exchange_strong(none, Now());
            bytes += count;
            if (count > largest.load()) largest.store(count);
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
// told apart on: columns "road" (SlowShare::Road), "speed" (bytes a second), "goesSilent" (the
// share brings SilentAfter bytes, then nothing) and "model" (SlowShare::Model).
constexpr qint64 SilentAfter = 100 * 1000;
inline void AddSlowShareRows() {
    QTest::addColumn<int>("road");
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<bool>("goesSilent");
    QTest::addColumn<int>("model");
    const auto row = [](const char* name, SlowShare::Road road, qint64 speed, bool goesSilent,
                        SlowShare::Model model = SlowShare::Steady) {
        QTest::newRow(name) << int(road) << speed << goesSilent << int(model);
    };
    row("in place, 5 MB/s", SlowShare::InPlace, 5000000, false);
    row("in place, 100 KB/s", SlowShare::InPlace, 100000, false);
    row("in place, 20 KB/s", SlowShare::InPlace, 20000, false);
    row("aside, 100 KB/s", SlowShare::Aside, 100000, false);
    row("a read task bringing 100 KB/s", SlowShare::Task, SlowShare::TaskSpeed, false);
    row("in place, 100 KB/s, then silent", SlowShare::InPlace, 100000, true);
    row("in place, 100 KB/s, read ahead", SlowShare::InPlace, 100000, false, SlowShare::ReadAhead);
    row("aside, 100 KB/s, read ahead", SlowShare::Aside, 100000, false, SlowShare::ReadAhead);
    row("in place, 40 KB/s, read ahead", SlowShare::InPlace, 40000, false, SlowShare::ReadAhead);
    row("in place, 100 KB/s, read ahead, pausing", SlowShare::InPlace, 100000, false,
        SlowShare::Pausing);
}

} // namespace testsupport
