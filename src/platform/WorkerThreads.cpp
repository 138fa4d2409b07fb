#include "platform/WorkerThreads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void LowerThisThreadPriority() {
#if defined(__linux__)
    constexpr int WorkerNice = 10;
    const auto thread = id_t(::syscall(SYS_gettid));
    if (::getpriority(PRIO_PROCESS, thread) < WorkerNice)
        ::setpriority(PRIO_PROCESS, thread, WorkerNice);
#endif
}

} // namespace platform
