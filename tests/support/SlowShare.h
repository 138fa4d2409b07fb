// A share that brings one file's bytes slowly, for the tests of a job's reads (the save run's, the
// print job's). On the program's own roads, in place or aside by its read tasks, the read hook
// holds each piece that comes for as long as the share takes to bring it; or a read task that
// brings them slowly itself takes the reads (support/readtask/StandIn.cpp, "trickle": 100 KB a
// second, in pieces of 4 KB), greeted before the job reads, and no read made in place all the
// same brings the file faster. The share may go silent once it has brought some bytes: the read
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

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class SlowShare {
public:
    enum Road { InPlace, Aside, Task };
    enum Model { Steady, ReadAhead, Pausing };

    // The stand-in's own speed, for the Task road.
    static constexpr qint64 TaskSpeed = 100 * 1000;
    // How long the stand-in is given to greet before the job: as long as a loaded machine takes.
    static constexpr int TaskGreetingWaitMs = 60 * 1000;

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
            // Tasks that have greeted wait for the job's reads (the file's and one beside it):
            // on a loaded machine a task started by the job might greet late, its read waiting
            // for the greeting, then made in place.
            platform::aside::SetGreetingWait(TaskGreetingWaitMs);
            {
                platform::FileHead first(path);
                platform::FileHead second(path);
                first.Open();
                second.Open();
            }
            platform::aside::SetGreetingWait(-1);
        }
        const bool paced = road != Task;
        platform::setBytesReadHook([state = m_state, path, bytesPerSecond, silentAfter, paced,
                                    model](const QString& read, qint64 bytes) {
            if (read != path) return;
            state->Came(bytes);
            if (silentAfter >= 0 && state->bytes >= silentAfter)
                state->KeepSilent();
            else if (!paced)
                // A read made in place all the same comes no sooner than the task's.
                QThread::usleep(static_cast<unsigned long>(state->MsUntilDue(TaskSpeed) * 1000));
            else if (model == Steady)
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
            platform::aside::SetGreetingWait(-1);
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
        // Milliseconds until the bytes that came so far are due at bytesPerSecond from the first.
        qint64 MsUntilDue(qint64 bytesPerSecond) const {
            const qint64 due = firstMs.load() + bytes.load() * 1000 / bytesPerSecond;
            return std::max<qint64>(0, due - Now());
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

// A share that serves the reads of every file in one folder, one request at a time in the order
// they were asked, as a busy or single-threaded FUSE share does: beside a job's read, the screen's
// read of the same picture and the reads ahead of the next ones take their turns. Each open of a
// file is a reader of its own (on the thread that opened it), asking the share for its next bytes
// in requests that grow as the system's read-ahead asks them (32 KB, 64 KB, then 128 KB); bytes a
// request of any reader of that file brought come at once, from the file's cache. Each open of a
// file drops that cache, as FUSE does: the other readers' next bytes wait again, behind every
// request asked before theirs. A silent file's first request, once its turn comes, never ends:
// the share then answers nothing more, as one whose only thread waits for good. Reads made in
// place or aside; it takes the read hook while it lives. When it goes, every wait ends at once.
class BusyShare {
public:
    BusyShare(const QString& folder, qint64 bytesPerSecond, const QString& silent = {})
        : m_state(std::make_shared<State>()) {
        m_state->folder = QDir::cleanPath(folder);
        m_state->bytesPerSecond = bytesPerSecond;
        if (!silent.isEmpty()) m_state->silent = QFileInfo(silent).absoluteFilePath();
        platform::setReadHook([state = m_state](const QString& path) {
            if (state->OnShare(path)) state->Opened(path);
        });
        platform::setBytesReadHook([state = m_state](const QString& path, qint64 bytes) {
            if (state->OnShare(path)) state->Read(path, bytes);
        });
    }
    ~BusyShare() {
        platform::setBytesReadHook(nullptr);
        platform::setReadHook(nullptr);
        {
            const std::lock_guard guard(m_state->lock);
            m_state->ended = true;
        }
        m_state->turn.notify_all();
    }
    BusyShare(const BusyShare&) = delete;
    BusyShare& operator=(const BusyShare&) = delete;

    // The bytes of the file at path that came to all its readers so far.
    qint64 Bytes(const QString& path) const {
        const std::lock_guard guard(m_state->lock);
        const auto file = m_state->files.find(path);
        return file == m_state->files.end() ? 0 : file->second.bytes;
    }
    // The opens of the file at path since the share began.
    int Opens(const QString& path) const {
        const std::lock_guard guard(m_state->lock);
        const auto file = m_state->files.find(path);
        return file == m_state->files.end() ? 0 : file->second.opens;
    }
    // The requests asked of the share so far, of every reader, served or waiting for their turn
    // (a silent file's, once asked, holds every one after it).
    int RequestsAsked() const {
        const std::lock_guard guard(m_state->lock);
        return int(m_state->nextTicket);
    }
    // The requests the share began to serve so far, of every reader.
    int RequestsBegun() const {
        const std::lock_guard guard(m_state->lock);
        return m_state->requestsBegun;
    }
    // The size of the request it serves now, or last served.
    qint64 LastRequest() const {
        const std::lock_guard guard(m_state->lock);
        return m_state->lastRequest;
    }
    // The longest it brought nothing, counted from its start, at any moment after from up to to:
    // a read it served could be silent for that long then, and no longer.
    qint64 LongestQuiet(std::chrono::steady_clock::time_point from,
                        std::chrono::steady_clock::time_point to) const {
        const auto ms = [](std::chrono::steady_clock::duration d) {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        const std::lock_guard guard(m_state->lock);
        auto last = m_state->start;
        qint64 longest = 0;
        for (const auto end : m_state->requestEnds) {
            if (end > to) break;
            if (end > from) longest = std::max(longest, ms(end - last));
            last = std::max(last, end);
        }
        return std::max(longest, ms(to - last));
    }

private:
    struct Reader {
        qint64 offset = 0; // what it read of the file so far
        int requests = 0;
    };
    struct File {
        std::map<qint64, qint64> cached; // start to end, apart and in order
        qint64 bytes = 0;
        int opens = 0;

        // Where the bytes the cache holds from offset on end: offset when it holds none.
        qint64 CachedUntil(qint64 offset) const {
            auto after = cached.upper_bound(offset);
            if (after == cached.begin()) return offset;
            --after;
            return std::max(offset, after->second);
        }
        void Cache(qint64 start, qint64 end) {
            auto at = cached.upper_bound(start);
            if (at != cached.begin() && std::prev(at)->second >= start) {
                --at;
                start = at->first;
            }
            while (at != cached.end() && at->first <= end) {
                end = std::max(end, at->second);
                at = cached.erase(at);
            }
            cached.emplace(start, end);
        }
    };

    struct State {
        QString folder;
        QString silent; // the file whose request never ends
        qint64 bytesPerSecond = 0;
        mutable std::mutex lock;
        std::condition_variable turn;
        bool ended = false;
        quint64 nextTicket = 0; // one request at a time, in the order asked
        quint64 serving = 0;
        int requestsBegun = 0;
        qint64 lastRequest = 0;
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        std::vector<std::chrono::steady_clock::time_point> requestEnds; // in the order they ended
        std::map<QString, File> files;
        std::map<std::pair<std::thread::id, QString>, Reader> readers;

        bool OnShare(const QString& path) const {
            return QDir::cleanPath(QFileInfo(path).absolutePath()) == folder;
        }
        void Opened(const QString& path) {
            const std::lock_guard guard(lock);
            File& file = files[path];
            file.cached.clear();
            ++file.opens;
            readers[{std::this_thread::get_id(), path}] = Reader{};
        }
        // On the reading thread, once bytes came to it: they come only once the share brought
        // them, in this reader's requests, each in its turn.
        void Read(const QString& path, qint64 bytes) {
            std::unique_lock guard(lock);
            File& file = files[path];
            Reader& reader = readers[{std::this_thread::get_id(), path}];
            const qint64 needed = reader.offset + bytes;
            qint64 have = file.CachedUntil(reader.offset);
            while (have < needed && !ended) {
                const qint64 request = std::min(SlowShare::Requests::Largest,
                                                SlowShare::Requests::First
                                                    << std::min(reader.requests, 2));
                ++reader.requests;
                const quint64 ticket = nextTicket++;
                turn.wait(guard, [&] { return ended || serving == ticket; });
                if (!ended && QFileInfo(path).absoluteFilePath() == silent)
                    turn.wait(guard, [&] { return ended; });
                if (ended) break;
                ++requestsBegun;
                lastRequest = request;
                const auto served = std::chrono::steady_clock::now() +
                                    std::chrono::milliseconds(request * 1000 / bytesPerSecond);
                turn.wait_until(guard, served, [&] { return ended; });
                requestEnds.push_back(std::chrono::steady_clock::now());
                ++serving;
                turn.notify_all();
                // Its own request's bytes reach it even where an open dropped them meanwhile.
                file.Cache(have, have + request);
                have = std::max(have + request, file.CachedUntil(reader.offset));
            }
            reader.offset = needed;
            file.bytes += bytes;
        }
    };

    const std::shared_ptr<State> m_state;
};

// The files of a share held by a test: each call on one of them that waits here waits until
// the holder ends.
struct HeldFiles {
    QStringList paths; // absolute
    mutable std::mutex lock;
    std::condition_variable changed;
    int waiting = 0;
    bool ended = false;

    explicit HeldFiles(const QStringList& files) {
        for (const QString& path : files)
            paths << QFileInfo(path).absoluteFilePath();
    }
    bool Holds(const QString& path) const {
        return paths.contains(QFileInfo(path).absoluteFilePath());
    }
    void Wait() {
        std::unique_lock guard(lock);
        ++waiting;
        changed.wait(guard, [this] { return ended; });
        --waiting;
    }
    int Waiting() const {
        const std::lock_guard guard(lock);
        return waiting;
    }
    void End() {
        {
            const std::lock_guard guard(lock);
            ended = true;
        }
        changed.notify_all();
    }
};

// Files of a share that does not answer their status either (a share gone): every ask of their
// status through the program's file items waits until this goes.
class SilentStatuses {
public:
    explicit SilentStatuses(const QStringList& paths) : m_held(std::make_shared<HeldFiles>(paths)) {
        platform::setStatusHook([held = m_held](const QString& path) {
            if (held->Holds(path)) held->Wait();
        });
    }
    ~SilentStatuses() {
        platform::setStatusHook(nullptr);
        m_held->End();
    }
    SilentStatuses(const SilentStatuses&) = delete;
    SilentStatuses& operator=(const SilentStatuses&) = delete;

    // The asks of their status waiting now.
    int Waiting() const { return m_held->Waiting(); }

private:
    const std::shared_ptr<HeldFiles> m_held;
};

// Files of one share that never answer a read, each time they are read, until it goes: an
// on-demand folder's files not fetched yet, whose opens the share answers (Reads), or the files
// of a share gone, whose opens never answer either (OpensAndReads: held once open, before the
// program hears it). It takes the read hook and the bytes hook while it lives, and lets every
// wait go when it goes.
class SilentFiles {
public:
    enum What { Reads, OpensAndReads };

    explicit SilentFiles(const QStringList& paths, What what = Reads)
        : m_held(std::make_shared<HeldFiles>(paths)),
          m_opens(std::make_shared<std::atomic<int>>(0)) {
        platform::setReadHook([held = m_held, opens = m_opens,
                               opensToo = what == OpensAndReads](const QString& path) {
            if (!held->Holds(path)) return;
            *opens += 1;
            if (opensToo) held->Wait();
        });
        platform::setBytesReadHook([held = m_held](const QString& path, qint64) {
            if (held->Holds(path)) held->Wait();
        });
    }
    ~SilentFiles() {
        platform::setBytesReadHook(nullptr);
        platform::setReadHook(nullptr);
        m_held->End();
    }
    SilentFiles(const SilentFiles&) = delete;
    SilentFiles& operator=(const SilentFiles&) = delete;

    // The reads of those files waiting now.
    int Waiting() const { return m_held->Waiting(); }
    // The opens of those files since it began.
    int Opens() const { return m_opens->load(); }

private:
    const std::shared_ptr<HeldFiles> m_held;
    const std::shared_ptr<std::atomic<int>> m_opens;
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
