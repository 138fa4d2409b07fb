#include "platform/WorkerThreads.h"

#include "platform/FileOps.h"

#include <QString>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void LowerThisThreadPriority() {
#if defined(__linux__)
    // One step is enough for the window's thread to win its turns (worst turn 10 to 19 ms during a
    // full-size save); ten steps made the save three to five times slower than libjpeg-turbo's
    // tools while other programs kept the cores busy.
    constexpr int WorkerNice = 1;
    const auto thread = id_t(::syscall(SYS_gettid));
    if (::getpriority(PRIO_PROCESS, thread) < WorkerNice)
        ::setpriority(PRIO_PROCESS, thread, WorkerNice);
#endif
}

void ChangeThreadCount(QThreadPool& pool, int change) {
    // The pool reads and sets its count each under its own lock, never both under one.
    static std::mutex changing;
    const std::lock_guard guard(changing);
    pool.setMaxThreadCount(pool.maxThreadCount() + change);
}

namespace {

std::mutex refusalsLock;
int startsLetGo = 0;
int refusalsAsked = 0;

bool TakeRefusal() {
    const std::lock_guard guard(refusalsLock);
    if (refusalsAsked == 0) return false;
    if (startsLetGo > 0) {
        --startsLetGo;
        return false;
    }
    --refusalsAsked;
    return true;
}

// A pool's thread that the system refused is told by nothing but Qt's message, given on the
// thread that handed the work over, before the hand-over returns.
thread_local bool watching = false;
thread_local bool refused = false;
std::atomic<QtMessageHandler> passedOn{nullptr};

void WatchForRefusal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (watching && message.startsWith(QLatin1String("QThread::start: Thread creation error")))
        refused = true;
    // A handler put back in front of this one may pass its messages here again: said once.
    thread_local bool passing = false;
    const QtMessageHandler next = passedOn.load();
    if (next && !passing) {
        passing = true;
        next(type, context, message);
        passing = false;
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// In front of whatever handler is in place now (a test framework puts its own at its start and
// takes it back at its end), to which every message still goes.
void WatchFirst() {
    const QtMessageHandler before = qInstallMessageHandler(WatchForRefusal);
    if (before != WatchForRefusal) passedOn = before;
}

} // namespace

Handed HandToPool(const std::function<void()>& handOver) {
    if (TakeRefusal()) return Handed::Refused;
    WatchFirst();
    watching = true;
    refused = false;
    handOver();
    watching = false;
    return std::exchange(refused, false) ? Handed::RefusedInPool : Handed::Yes;
}

bool StartThread(std::thread& thread, std::function<void()> work) {
    if (TakeRefusal()) return false;
    try {
        thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void KeepSharedWorkers() {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool) return;
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    pool->setExpiryTimeout(-1);
    // Each held until all are asked for: the pool makes a thread for each.
    const int wanted = std::max(1, pool->maxThreadCount());
    int kept = 0;
    while (kept < wanted) {
        bool started = false;
        const Handed handed = HandToPool([&] {
            started = pool->tryStart([gate] {
                std::unique_lock guard(gate->lock);
                gate->opened.wait(guard, [&gate] { return gate->open; });
            });
        });
        if (handed != Handed::Yes || !started) break;
        ++kept;
    }
    {
        const std::lock_guard guard(gate->lock);
        gate->open = true;
    }
    gate->opened.notify_all();
    // Refused at the start already: what was had is all it asks for.
    if (kept > 0) pool->setMaxThreadCount(kept);
}

QString ThreadRefusedReason() {
    // What pthread_create answers when the process limit or the system's is reached.
    return SystemErrorText(EAGAIN);
}

void RefuseThreadStarts(int count, int after) {
    const std::lock_guard guard(refusalsLock);
    refusalsAsked = count;
    startsLetGo = after;
}

void ForgetThreadRefusals() {
    RefuseThreadStarts(0, 0);
}

} // namespace platform
