#include "platform/ReadAside.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#define LUMIVANE_READ_ASIDE 1
#else
#define LUMIVANE_READ_ASIDE 0
#endif

namespace platform::aside {
namespace {

// One call, as the task makes it: what to do, and what came of it.
struct Call {
    enum Kind { OpenAndStat, Read, ReadAt, Stat, Close, StatFs } kind;
    const char* path = nullptr;
    int fd = -1;
    char* buffer = nullptr;
    long bytes = 0;
    long offset = 0;
    struct stat* status = nullptr; // taken after the read too, when given
    struct statfs* fileSystem = nullptr;
    long result = 0; // the descriptor, the bytes read or 0; -errno when none
    int error = 0;   // the system's error, even after some bytes were read
};

#if LUMIVANE_READ_ASIDE

// The task shares the calling thread's memory but is none of the program's threads: it makes its
// system calls itself, without the C library, whose errno and locks belong to the threads.
__attribute__((always_inline)) inline long Sys(long number, long a = 0, long b = 0, long c = 0,
                                               long d = 0) {
#if defined(__x86_64__)
    long result;
    register long r10 __asm__("r10") = d;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return result;
#else
    register long x8 __asm__("x8") = number;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
#endif
}

// Reads into the buffer until it is full or the file ends; from the offset when at is set.
__attribute__((always_inline)) inline void ReadAllInTask(Call& c, bool at) {
    long got = 0;
    while (got < c.bytes) {
        const long n = at ? Sys(SYS_pread64, c.fd, long(c.buffer + got), c.bytes - got,
                                c.offset + got)
                          : Sys(SYS_read, c.fd, long(c.buffer + got), c.bytes - got);
        if (n == -EINTR) continue;
        if (n < 0) c.error = int(-n);
        if (n <= 0) break;
        got += n;
    }
    c.result = got == 0 && c.error != 0 ? -c.error : got;
    if (c.error == 0 && c.status) {
        const long stat = Sys(SYS_fstat, c.fd, long(c.status));
        if (stat < 0) c.error = int(-stat);
    }
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int RunCall(void* argument) {
    Call& c = *static_cast<Call*>(argument);
    // No signal handler of the program's runs on this task's small stack.
    const unsigned long every = ~0UL;
    Sys(SYS_rt_sigprocmask, SIG_SETMASK, long(&every), 0, sizeof every);
    static const char name[] = "lumivane-read";
    Sys(SYS_prctl, PR_SET_NAME, long(name));
    switch (c.kind) {
    case Call::OpenAndStat: {
        const long fd = Sys(SYS_openat, AT_FDCWD, long(c.path), O_RDONLY | O_CLOEXEC);
        c.result = fd;
        if (fd < 0) break;
        const long stat = Sys(SYS_fstat, fd, long(c.status));
        if (stat < 0) {
            Sys(SYS_close, fd);
            c.result = stat;
        }
        break;
    }
    case Call::Read:
        ReadAllInTask(c, false);
        break;
    case Call::ReadAt:
        ReadAllInTask(c, true);
        break;
    case Call::Stat:
        c.result = Sys(SYS_fstat, c.fd, long(c.status));
        break;
    case Call::Close:
        c.result = Sys(SYS_close, c.fd);
        break;
    case Call::StatFs:
        c.result = Sys(SYS_statfs, long(c.path), long(c.fileSystem));
        break;
    }
    return 0;
}

// Makes the call in a task of its own and waits for it; false when the system would not start
// the task. A thread left waiting here ends with the program; the task does not, nor needs to.
bool MadeAside(Call& call) {
    constexpr size_t StackBytes = 64 * 1024;
    void* stack = ::mmap(nullptr, StackBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return false;
    // No signal at its end (a clone child): only this wait takes it, never the program's others.
    const int pid = ::clone(RunCall, static_cast<char*>(stack) + StackBytes,
                            CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND, &call);
    if (pid < 0) {
        ::munmap(stack, StackBytes);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, __WCLONE) < 0 && errno == EINTR) {
    }
    ::munmap(stack, StackBytes);
    return true;
}

#else

bool MadeAside(Call&) {
    return false;
}

#endif

void MadeInPlace(Call& c) {
    const auto readAll = [&c](bool at) {
        long got = 0;
        while (got < c.bytes) {
            const ssize_t n = at ? ::pread(c.fd, c.buffer + got, size_t(c.bytes - got),
                                           c.offset + got)
                                 : ::read(c.fd, c.buffer + got, size_t(c.bytes - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) c.error = errno;
            if (n <= 0) break;
            got += n;
        }
        c.result = got == 0 && c.error != 0 ? -c.error : got;
        if (c.error == 0 && c.status && ::fstat(c.fd, c.status) != 0) c.error = errno;
    };
    switch (c.kind) {
    case Call::OpenAndStat:
        c.result = ::open(c.path, O_RDONLY | O_CLOEXEC);
        if (c.result < 0) {
            c.result = -errno;
        } else if (::fstat(int(c.result), c.status) != 0) {
            const int error = errno;
            ::close(int(c.result));
            c.result = -error;
        }
        break;
    case Call::Read:
        readAll(false);
        break;
    case Call::ReadAt:
        readAll(true);
        break;
    case Call::Stat:
        c.result = ::fstat(c.fd, c.status) == 0 ? 0 : -errno;
        break;
    case Call::Close:
        c.result = ::close(c.fd) == 0 ? 0 : -errno;
        break;
    case Call::StatFs:
        c.result = ::statfs(c.path, c.fileSystem) == 0 ? 0 : -errno;
        break;
    }
}

void Make(Call& call, bool aside) {
    if (!aside || !MadeAside(call)) MadeInPlace(call);
}

// File systems whose reads may wait for good on a server or a program that stopped answering.
bool MayNeverAnswer(unsigned long kind) {
    switch (kind) {
    case 0x65735546: // FUSE (sshfs, rclone, gvfs, ntfs-3g...)
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2/3
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x564C:     // NCP
        return true;
    default:
        return false;
    }
}

struct Folders {
    std::mutex lock;
    QHash<QString, bool> aside;
    std::atomic<bool> everyRead{false};
};

// Never destroyed: a read left unanswered may come back to it at the program's very end.
Folders& folders() {
    static Folders& f = *new Folders;
    return f;
}

} // namespace

bool ReadsAside(const QString& path) {
    Folders& f = folders();
    if (f.everyRead.load()) return true;
    if (!LUMIVANE_READ_ASIDE) return false;
    const QString folder = QFileInfo(path).absolutePath();
    {
        const std::lock_guard<std::mutex> guard(f.lock);
        const auto known = f.aside.constFind(folder);
        if (known != f.aside.cend()) return *known;
    }
    // Asked aside itself: the share may already have stopped answering.
    const QByteArray name = QFile::encodeName(folder);
    struct statfs fileSystem {};
    Call call{Call::StatFs};
    call.path = name.constData();
    call.fileSystem = &fileSystem;
    Make(call, true);
    if (call.result < 0) return true; // not told: kept apart, and asked again next time
    const bool aside = MayNeverAnswer(static_cast<unsigned long>(fileSystem.f_type));
    const std::lock_guard<std::mutex> guard(f.lock);
    f.aside.insert(folder, aside);
    return aside;
}

void MakeEveryReadAside(bool everyRead) {
    folders().everyRead.store(everyRead);
}

int OpenAndStat(const QByteArray& path, struct stat& status, bool aside) {
    Call call{Call::OpenAndStat};
    call.path = path.constData();
    call.status = &status;
    Make(call, aside);
    return int(call.result);
}

qint64 ReadAll(int fd, char* buffer, qint64 bytes, int& error, bool aside) {
    Call call{Call::Read};
    call.fd = fd;
    call.buffer = buffer;
    call.bytes = long(bytes);
    Make(call, aside);
    error = call.error;
    return call.result;
}

qint64 ReadAllAt(int fd, char* buffer, qint64 bytes, qint64 offset, int& error,
                 struct stat* after, bool aside) {
    Call call{Call::ReadAt};
    call.fd = fd;
    call.buffer = buffer;
    call.bytes = long(bytes);
    call.offset = long(offset);
    call.status = after;
    Make(call, aside);
    error = call.error;
    return call.result;
}

int Stat(int fd, struct stat& status, bool aside) {
    Call call{Call::Stat};
    call.fd = fd;
    call.status = &status;
    Make(call, aside);
    return int(call.result);
}

void Close(int fd, bool aside) {
    Call call{Call::Close};
    call.fd = fd;
    Make(call, aside);
}

} // namespace platform::aside
