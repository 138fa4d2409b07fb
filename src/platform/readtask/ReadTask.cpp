// lumivane-read: makes, for the program, the system calls of reads on a share that may stop
// answering (platform/ReadAside.h). Started by the program with its socket as descriptor 0 and
// nothing else open, it opens one file at a time, reads it and sends the bytes back, until the
// program closes the socket. Held in the system by a share, it holds only that file and its own
// few pages; once the share answers after the program has ended, it ends too.
#include "platform/ReadTaskCalls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using namespace platform::readtask;

constexpr int Program = 0;
int file = -1;
char piece[MaxPiece];
char path[PATH_MAX];

bool Receive(void* data, size_t size) {
    return ReceiveAll(Program, data, size);
}

bool Send(const void* data, size_t size) {
    return SendAll(Program, data, size);
}

// Reads until the bytes asked for are read or the file ends, sending each piece as it comes.
bool Read(const Request& request, Reply& reply) {
    std::int64_t got = 0;
    while (got < request.bytes) {
        const size_t want = size_t(std::min(MaxPiece, request.bytes - got));
        const ssize_t n = request.kind == Kind::ReadAt
                              ? ::pread(file, piece, want, off_t(request.offset + got))
                              : ::read(file, piece, want);
        if (n < 0 && (errno == EINTR || ThroughTheCacheAfter(file, errno))) continue;
        if (n < 0) reply.error = errno;
        if (n <= 0) break;
        const std::int64_t length = n;
        if (!Send(&length, sizeof length) || !Send(piece, size_t(n))) return false;
        got += n;
    }
    reply.result = got == 0 && reply.error != 0 ? -reply.error : got;
    if (reply.error == 0 && request.withStatus) {
        if (::fstat(file, &reply.status) == 0)
            reply.hasStatus = 1;
        else
            reply.error = errno;
    }
    return true;
}

} // namespace

int main() {
    const Hello hello = ThisHello();
    if (!Send(&hello, sizeof hello)) return 0;
    for (;;) {
        Request request;
        if (!Receive(&request, sizeof request)) return 0; // the program has closed the socket
        Reply reply;
        switch (request.kind) {
        case Kind::OpenAndStat:
        case Kind::StatFs:
            if (request.bytes < 0 || request.bytes >= PATH_MAX ||
                !Receive(path, size_t(request.bytes)))
                return 1;
            path[request.bytes] = '\0';
            if (request.kind == Kind::StatFs) {
                struct statfs fileSystem {};
                reply.result = ::statfs(path, &fileSystem) == 0 ? 0 : -errno;
                reply.fileSystem = std::int64_t(fileSystem.f_type);
                break;
            }
            if (file >= 0) ::close(file);
            file = OpenToRead(path, reply.status);
            if (file < 0) {
                reply.result = file;
                reply.hasStatus = reply.status.st_mode != 0; // what no open takes
                file = -1;
            } else {
                reply.hasStatus = 1;
                if (request.pastTheCache) ReadPastTheCache(file);
            }
            break;
        case Kind::Read:
        case Kind::ReadAt:
            if (!Read(request, reply)) return 0;
            break;
        case Kind::Stat:
            if (::fstat(file, &reply.status) == 0)
                reply.hasStatus = 1;
            else
                reply.result = -errno;
            break;
        case Kind::Close:
            reply.result = ::close(file) == 0 ? 0 : -errno;
            file = -1;
            break;
        default:
            return 1;
        }
        const std::int64_t end = EndOfData;
        if (!Send(&end, sizeof end) || !Send(&reply, sizeof reply)) return 0;
    }
}
