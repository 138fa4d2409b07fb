// What the program and its read task (the lumivane-read program, src/platform/readtask/) say to
// each other over their socket. The task says hello once it has started; then the program sends a
// request (an open's or a file system's path after it), and the task answers with the bytes of a
// read in pieces, each after its length, then with the reply, after a length of EndOfData. Both
// ends are built from this one header.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform::readtask {

// The task's first words, before any file: what program it is and which build of this header it
// speaks. Anything else (a program that ends at once, another build's task) is no read task.
struct Hello {
    std::uint32_t magic = 0x4C524431; // "LRD1"
    std::uint32_t version = 2;        // raised whenever a request or a reply changes
    std::uint32_t requestSize = 0;
    std::uint32_t replySize = 0;
};

enum class Kind : std::int32_t { OpenAndStat, Read, ReadAt, Stat, Close, StatFs };

struct Request {
    Kind kind = Kind::Stat;
    std::int32_t withStatus = 0; // a read: the file's status after it too, when it did not fail
    std::int64_t bytes = 0;      // a read: how many; an open or a file system: the path's length
    std::int64_t offset = 0;     // a read at an offset
    std::int32_t pastTheCache = 0; // an open: its reads go past the system's cache where a
                                   // share holds requests for them (ReadPastTheCache)
};

struct Reply {
    std::int64_t result = 0;     // the bytes read, or 0; -errno when none could be
    std::int32_t error = 0;      // the system's error, even after some bytes were read
    std::int32_t hasStatus = 0;  // status holds the file's status
    struct stat status {};
    std::int64_t fileSystem = 0; // a file system's kind (statfs's f_type)
};

inline Hello ThisHello() {
    Hello hello;
    hello.requestSize = sizeof(Request);
    hello.replySize = sizeof(Reply);
    return hello;
}

inline bool operator==(const Hello& a, const Hello& b) {
    return a.magic == b.magic && a.version == b.version && a.requestSize == b.requestSize &&
           a.replySize == b.replySize;
}

// The length that comes before the reply; any other is a piece of the read's bytes.
constexpr std::int64_t EndOfData = -1;
// The largest piece: the task's whole buffer.
constexpr std::int64_t MaxPiece = 256 * 1024;

// Opens path to read it and takes its status: the descriptor, or -errno. Only a regular file is
// opened: a named pipe's open waits for a writer, and opening a device may act on its hardware,
// so the kind is taken first, without an open, and anything else fails (EISDIR for a folder,
// EINVAL for the rest) with its status kept, so the caller can name it. A socket, a pipe or a
// device put in the file's place meanwhile is opened without waiting (O_NONBLOCK, taken back
// once the file is a regular one), and the file opened must be the one looked at.
inline int OpenToRead(const char* path, struct stat& status) {
    // A file renamed over another between the look and the open (a sync's) is looked at again.
    for (int tries = 0; tries < 3; ++tries) {
        if (::stat(path, &status) != 0) {
            const int error = errno;
            status = {};
            return -error;
        }
        if (!S_ISREG(status.st_mode)) return S_ISDIR(status.st_mode) ? -EISDIR : -EINVAL;
        int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // Another program's lease on a regular file (a file server's) refuses an open that may
        // not wait: that file is opened as any program opens it, once the lease is given up.
        if (fd < 0 && errno == EWOULDBLOCK) fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            status = {};
            return -error;
        }
        const struct stat looked = status;
        int error = ::fstat(fd, &status) != 0 ? errno : 0;
        if (error == 0 && !S_ISREG(status.st_mode)) {
            ::close(fd);
            return S_ISDIR(status.st_mode) ? -EISDIR : -EINVAL;
        }
        if (error == 0 && (status.st_dev != looked.st_dev || status.st_ino != looked.st_ino)) {
            ::close(fd);
            continue;
        }
        if (error == 0) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
        }
        if (error == 0) return fd;
        ::close(fd);
        status = {};
        return -error;
    }
    status = {};
    return -ENODATA;
}

// A picture's header is read a few blocks at a time, and a share may answer one file and never
// another (one it fetches on demand). On FUSE the system's cache asks for a file's pages as one
// of the connection's background requests, of which it has a dozen (12 by default): one that
// never answers keeps its place for good, and past them every read of the share waits, whatever
// its file. Read past the cache, each read of the file is a request of its own, answered or not,
// which holds none of the others. Elsewhere nothing changes.
inline void ReadPastTheCache(int fd) {
    constexpr decltype(statfs::f_type) Fuse = 0x65735546;
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) != 0 || fileSystem.f_type != Fuse) return;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_DIRECT);
}

// After a read of fd refused with error: true when it went past the cache, which the file system
// refused for this read (a buffer or an offset it will not take so), and now reads through it.
inline bool ThroughTheCacheAfter(int fd, int error) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (error != EINVAL || flags < 0 || (flags & O_DIRECT) == 0) return false;
    return ::fcntl(fd, F_SETFL, flags & ~O_DIRECT) == 0;
}

// Takes size bytes from the socket; false once the other end has gone (or on any failure).
inline bool ReceiveAll(int socket, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(socket, at, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// Sends size bytes; false once the other end has gone (never a signal for it).
inline bool SendAll(int socket, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(socket, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace platform::readtask
