// Programs that stand in for the read task (lumivane-read) and say what it never says, so that a
// test sees what the program makes of them. Each is built with one LIE:
//   exits     ends at once, as any program in the task's place that is no read task
//   silent    neither greets nor ends, as a program that waits for words of its own
//   stranger  greets as another build's task would, then answers nothing
//   short     reads the file, but its reply counts more bytes than it sent
//   long      reads the file, but its reply counts fewer bytes than it sent
//   nostatus  opens the file, but its reply holds no status
//   noerrno   answers an open with a failure that is no error number
//   trickle   tells the truth, but brings a read's bytes slowly, as a slow share does: 4 KB every
//             40 ms (100 KB a second)
//   late      greets only once a file named as the program with ".gate" after it is there (a
//             machine swapping, a program on a slow network home), then adds a line to the file
//             named with ".greeted" after it, and serves as the task does
//   quits     greets as the task does, then ends at its first request without a reply
// Otherwise it does what the read task does, by the same calls over the same socket. Each start
// adds a line to the file named as the program with ".starts" after it, where a test made one.
#include "platform/ReadTaskCalls.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using namespace platform::readtask;

constexpr int Program = 0;
int file = -1;
char piece[MaxPiece];
char path[PATH_MAX];

bool Is(const char* lie) {
    return std::strcmp(LIE, lie) == 0;
}

// The path of the program with suffix after it.
bool Beside(const char* suffix, char (&named)[PATH_MAX]) {
    const ssize_t length =
        ::readlink("/proc/self/exe", named, sizeof named - std::strlen(suffix) - 1);
    if (length <= 0) return false;
    std::strcpy(named + length, suffix);
    return true;
}

// A line added to the file beside the program named with suffix, where a test made one.
void Note(const char* suffix) {
    char named[PATH_MAX];
    if (!Beside(suffix, named)) return;
    const int notes = ::open(named, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (notes < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(notes, "noted\n", 6);
    ::close(notes);
}

// Waits until the test puts the gate beside the program; false once the program has closed the
// socket meanwhile (it asks nothing before the greeting).
bool GateOpens() {
    char gate[PATH_MAX];
    if (!Beside(".gate", gate)) return false;
    while (::access(gate, F_OK) != 0) {
        pollfd program{Program, POLLIN, 0};
        if (::poll(&program, 1, 10) > 0) return false;
    }
    return true;
}

// Takes whatever comes until the program closes the socket.
void WaitForTheEnd() {
    char any;
    while (::read(Program, &any, 1) > 0) {
    }
}

// The bytes asked for, a few at a time with a wait before each, each sent as it is read.
bool Trickle(const Request& request, struct Reply& reply) {
    constexpr std::int64_t Piece = 4096;
    std::int64_t got = 0;
    while (got < request.bytes) {
        ::usleep(40 * 1000);
        const size_t want = size_t(std::min(Piece, request.bytes - got));
        const ssize_t n = request.kind == Kind::ReadAt
                              ? ::pread(file, piece, want, off_t(request.offset + got))
                              : ::read(file, piece, want);
        if (n < 0) reply.error = errno;
        if (n <= 0) break;
        const std::int64_t length = n;
        if (!SendAll(Program, &length, sizeof length) || !SendAll(Program, piece, size_t(n)))
            return false;
        got += n;
    }
    reply.result = got == 0 && reply.error != 0 ? -reply.error : got;
    if (reply.error == 0 && request.withStatus && ::fstat(file, &reply.status) == 0)
        reply.hasStatus = 1;
    return true;
}

bool SendReply(const struct Reply& reply) {
    const std::int64_t end = EndOfData;
    return SendAll(Program, &end, sizeof end) && SendAll(Program, &reply, sizeof reply);
}

} // namespace

int main() {
    Note(".starts");
    if (Is("exits")) return 0;
    if (Is("late") && !GateOpens()) return 0;
    if (Is("silent")) {
        WaitForTheEnd();
        return 0;
    }
    Hello hello = ThisHello();
    if (Is("stranger")) ++hello.version;
    if (!SendAll(Program, &hello, sizeof hello)) return 0;
    if (Is("stranger")) {
        WaitForTheEnd();
        return 0;
    }
    if (Is("late")) Note(".greeted");
    for (;;) {
        Request request;
        if (!ReceiveAll(Program, &request, sizeof request) || Is("quits")) return 0;
        struct Reply reply;
        switch (request.kind) {
        case Kind::OpenAndStat:
        case Kind::StatFs:
            if (request.bytes < 0 || request.bytes >= PATH_MAX ||
                !ReceiveAll(Program, path, size_t(request.bytes)))
                return 1;
            path[request.bytes] = '\0';
            if (request.kind == Kind::StatFs) {
                struct statfs fileSystem {};
                reply.result = ::statfs(path, &fileSystem) == 0 ? 0 : -errno;
                reply.fileSystem = std::int64_t(fileSystem.f_type);
                break;
            }
            file = ::open(path, O_RDONLY | O_CLOEXEC);
            if (Is("noerrno")) {
                reply.result = -100000;
            } else if (file < 0) {
                reply.result = -errno;
            } else if (::fstat(file, &reply.status) == 0) {
                reply.hasStatus = Is("nostatus") ? 0 : 1;
            }
            break;
        case Kind::Read:
        case Kind::ReadAt: {
            if (Is("trickle")) {
                if (!Trickle(request, reply)) return 0;
                break;
            }
            const size_t want = size_t(std::min(MaxPiece, request.bytes));
            const ssize_t n = request.kind == Kind::ReadAt
                                  ? ::pread(file, piece, want, off_t(request.offset))
                                  : ::read(file, piece, want);
            std::int64_t sent = std::max<ssize_t>(n, 0);
            // One byte less than read goes, and the reply counts them all; or all go, counted
            // one less.
            if (Is("short") && sent > 0) --sent;
            if (sent > 0 &&
                (!SendAll(Program, &sent, sizeof sent) || !SendAll(Program, piece, size_t(sent))))
                return 0;
            reply.result = Is("short") ? sent + 1 : Is("long") && sent > 0 ? sent - 1 : sent;
            if (request.withStatus && ::fstat(file, &reply.status) == 0) reply.hasStatus = 1;
            break;
        }
        case Kind::Stat:
            if (::fstat(file, &reply.status) == 0) reply.hasStatus = 1;
            break;
        case Kind::Close:
            ::close(file);
            file = -1;
            break;
        }
        if (!SendReply(reply)) return 0;
    }
}
