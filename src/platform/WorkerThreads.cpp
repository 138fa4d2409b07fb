#include "platform/WorkerThreads.h"

#include <QThreadPool>

#include <mutex>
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

} // namespace platform
