#include "platform/ReadAside.h"

#include "platform/ReadTaskCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform::aside {

// One call: what to do, and what came of it.
struct Call {
    readtask::Kind kind;
    const char* path = nullptr;
    char* buffer = nullptr;
    qint64 bytes = 0;
    qint64 offset = 0;
    struct stat* status = nullptr; // taken after a read too, when given
    const std::function<void(qint64)>* arrived = nullptr; // told of a read's bytes as they come
    qint64 result = 0; // 0, the bytes read; -errno when none
    int error = 0;     // the system's error, even after some bytes were read
    qint64 fileSystem = 0;
    bool pastTheCache = false; // an open: its reads go past the system's cache
};

namespace {

using Task = ReadFile::Task;
using readtask::Kind;
using readtask::ReceiveAll;
using readtask::SendAll;

void MadeInPlace(Call& c, int& fd) {
    const auto readAll = [&c, fd](bool at) {
        qint64 got = 0;
        while (got < c.bytes) {
            const ssize_t n = at ? ::pread(fd, c.buffer + got, size_t(c.bytes - got),
                                           off_t(c.offset + got))
                                 : ::read(fd, c.buffer + got, size_t(c.bytes - got));
            if (n < 0 && (errno == EINTR || readtask::ThroughTheCacheAfter(fd, errno))) continue;
            if (n < 0) c.error = errno;
            if (n <= 0) break;
            got += n;
            if (c.arrived) (*c.arrived)(n);
        }
        c.result = got == 0 && c.error != 0 ? -c.error : got;
        if (c.error == 0 && c.status && ::fstat(fd, c.status) != 0) c.error = errno;
    };
    switch (c.kind) {
    case Kind::OpenAndStat:
        fd = readtask::OpenToRead(c.path, *c.status);
        if (fd < 0) {
            c.result = fd;
            fd = -1;
        } else if (c.pastTheCache) {
            readtask::ReadPastTheCache(fd);
        }
        break;
    case Kind::Read:
        readAll(false);
        break;
    case Kind::ReadAt:
        readAll(true);
        break;
    case Kind::Stat:
        c.result = ::fstat(fd, c.status) == 0 ? 0 : -errno;
        break;
    case Kind::Close:
        c.result = ::close(fd) == 0 ? 0 : -errno;
        fd = -1;
        break;
    case Kind::StatFs: {
        struct statfs fileSystem {};
        c.result = ::statfs(c.path, &fileSystem) == 0 ? 0 : -errno;
        c.fileSystem = qint64(fileSystem.f_type);
        break;
    }
    }
}

// The program file in the read task's place as it stands: a change to any of these (an upgrade
// renames another file over it, a copy writes into it) makes it another program, looked at again.
struct ProgramFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const ProgramFile& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<ProgramFile> ProgramFileAt(const QByteArray& path) {
    struct stat status {};
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return ProgramFile{status.st_dev, status.st_ino, status.st_size, status.st_mtim,
                       status.st_ctim};
}

// The read task's program: beside the program (the build tree, or a program copied with its
// task), where the installation puts it, or the build's own (tests and benchmarks run from other
// folders). A test may name another.
struct TaskProgram {
    std::mutex lock;
    std::condition_variable judged;
    QByteArray chosen; // a test's, else empty
    QByteArray found;  // where the program found it, once looked for
    // Whether the program file, as it stands now, is a read task of this program: unknown until
    // a task started from it greets, or says it is none (another build's greeting, an end of its
    // own before any, a file the system will not run). Then calls are made in place, as where no
    // task starts, until the file changes. Silence is no word: a task that has not greeted in its
    // time is kept (late) and looked at again by the next call, its own call made in place; one
    // killed before its greeting is started anew by the next call. Looking: one caller looks for
    // a greeting, the others wait for what it finds.
    std::optional<ProgramFile> file;
    quint64 generation = 0; // raised at every change of the file
    enum Verdict { Unknown, Looking, Answers, NoTask } verdict = Unknown;
    Task late; // none: pid -1
};

TaskProgram& taskProgram() {
    static TaskProgram* t = new TaskProgram;
    return *t;
}

QByteArray FindTaskProgram() {
    const QString folder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    for (const QString& candidate :
         {folder + QStringLiteral("/lumivane-read"),
          QDir::cleanPath(folder + QStringLiteral("/" LUMIVANE_INSTALLED_READ_TASK))}) {
        const QByteArray name = QFile::encodeName(candidate);
        if (::access(name.constData(), X_OK) == 0) return name;
    }
    return QByteArray(LUMIVANE_READ_TASK);
}

// The tasks that hold no file, ready for the next; the ones sent away, until the system has
// reaped them. A task left in a read is neither: its caller still waits for it.
class Tasks {
public:
    // A task for a call; none where the call is to be made in place (no program to start one
    // from, one known to be no read task, one that has not greeted yet).
    enum class Taken { Task, InPlace };
    Taken Take(Task& task);
    // A task done with its file: kept for the next while there are fewer than cores waiting.
    void Give(const Task& task) {
        const std::lock_guard guard(m_lock);
        Reap();
        if (m_idle.size() < size_t(std::max(1, QThread::idealThreadCount())))
            m_idle.push_back(task);
        else
            End(task);
    }
    // A task that did not answer as it should: it goes.
    void Drop(const Task& task) {
        const std::lock_guard guard(m_lock);
        End(task);
        Reap();
    }
    // Every task waiting goes (their program is no longer the one asked for).
    void DropIdle() {
        const std::lock_guard guard(m_lock);
        for (const Task& task : m_idle)
            End(task);
        m_idle.clear();
        Reap();
    }

private:
    bool PopIdle(Task& task) {
        const std::lock_guard guard(m_lock);
        Reap();
        if (m_idle.empty()) return false;
        task = m_idle.back();
        m_idle.pop_back();
        return true;
    }
    void End(const Task& task) {
        if (task.socket >= 0) ::close(task.socket);
        if (task.pid < 0) return;
        ::kill(task.pid, SIGKILL);
        m_ending.push_back(task.pid);
    }
    void Reap() {
        std::erase_if(m_ending, [](pid_t pid) {
            const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
            return reaped == pid || (reaped < 0 && errno == ECHILD);
        });
    }

    std::mutex m_lock;
    std::vector<Task> m_idle;
    std::vector<pid_t> m_ending;
};

using Taken = Tasks::Taken;

// Never destroyed: a thread left in a read may come back while the program ends.
Tasks& tasks() {
    static Tasks* t = new Tasks;
    return *t;
}

// What a task is started from: the program's path and the generation of its file.
struct Start {
    QByteArray path; // empty: none, the calls are made in place
    quint64 generation = 0;
    bool looks = false; // what its task says decides the verdict the others wait for
    Task late;          // a task of that file started before, not heard from in its time
};

// The program to start a task from, looked at as it stands now. A file not judged yet is looked
// at by one caller: the others wait for what it finds, so a program that never greets costs one
// wait for each task started from it, not one per reader. A task started ahead waits for nobody.
Start ProgramToStart(bool ahead) {
    TaskProgram& t = taskProgram();
    Task gone; // the late task of a file since changed
    Start start;
    {
        std::unique_lock guard(t.lock);
        for (bool decided = false; !decided;) {
            if (t.chosen.isEmpty() && t.found.isEmpty()) t.found = FindTaskProgram();
            const QByteArray path = t.chosen.isEmpty() ? t.found : t.chosen;
            const std::optional<ProgramFile> now = ProgramFileAt(path);
            if (!now) break; // removed: as where no task starts
            if (t.file != now) {
                t.file = now;
                ++t.generation;
                t.verdict = TaskProgram::Unknown;
                gone = std::exchange(t.late, Task{});
            }
            decided = true;
            switch (t.verdict) {
            case TaskProgram::NoTask:
                break;
            case TaskProgram::Answers:
                start = {path, t.generation, false, ahead ? Task{} : std::exchange(t.late, Task{})};
                break;
            case TaskProgram::Unknown:
                if (ahead) {
                    start = {path, t.generation, false, {}};
                    break;
                }
                t.verdict = TaskProgram::Looking;
                start = {path, t.generation, true, std::exchange(t.late, Task{})};
                break;
            case TaskProgram::Looking:
                if (ahead) {
                    start = {path, t.generation, false, {}};
                    break;
                }
                t.judged.wait(guard);
                decided = false;
                break;
            }
        }
    }
    if (gone.pid >= 0) tasks().Drop(gone);
    return start;
}

// What a task said of its program, or did not say.
enum class Greeting {
    Greeted, // as a read task of this program
    Refused, // another build's greeting, or its end before any (not by a signal)
    Killed,  // a signal ended it first: nothing said of its program
    Silent,  // nothing yet
};

// What a task said of its program, and what comes of it for the file of generation: the latest
// word about the file as it stands holds; a word about a file since changed is not about the
// program there now. The caller that looked (the others wait for it) leaves the verdict unknown
// where its task said nothing. True when the task serves the call; otherwise the task is none:
// kept as the late one (the first silent one of its file; the next call looks at it again), or
// gone. waited: the task was given its time (a look at a late one is not).
bool Settle(quint64 generation, bool looked, Greeting said, Task& task, bool waited = true) {
    TaskProgram& t = taskProgram();
    Task gone = said == Greeting::Greeted ? Task{} : task;
    {
        const std::lock_guard guard(t.lock);
        const QByteArray& path = t.chosen.isEmpty() ? t.found : t.chosen;
        const bool current = generation == t.generation;
        switch (said) {
        case Greeting::Greeted:
            if (current) t.verdict = TaskProgram::Answers;
            break;
        case Greeting::Refused:
            if (current && t.verdict != TaskProgram::NoTask) {
                qWarning("%s is no read task of this program: reads are made in place",
                         path.constData());
                t.verdict = TaskProgram::NoTask;
            }
            break;
        case Greeting::Silent:
            if (current && t.late.pid < 0) {
                if (waited)
                    qWarning("%s has not greeted in its time: reads are made in place until it "
                             "does",
                             path.constData());
                t.late = std::exchange(gone, Task{});
            }
            [[fallthrough]];
        case Greeting::Killed:
            if (current && looked && t.verdict == TaskProgram::Looking)
                t.verdict = TaskProgram::Unknown;
            break;
        }
    }
    // Those waiting look again in any case: the file may have changed under the look.
    t.judged.notify_all();
    if (said == Greeting::Greeted) return true;
    if (gone.pid >= 0 || gone.socket >= 0) tasks().Drop(gone);
    task = {};
    return false;
}

// How long a task just started may take to greet. Starting it (a program of a few pages that
// needs only the C library, which every process keeps in memory) took 3 ms at the median and
// 12 ms at worst over 500 starts on eight busy cores, and 10 ms and 97 ms with builds keeping
// two and a half times as many threads runnable as there are cores. Twenty times that worst is a
// machine loaded past use: its call is made in place, and the task is looked at again later.
constexpr int kHelloMilliseconds = 2000;
std::atomic<int> helloMilliseconds{kHelloMilliseconds};

// A task that ended before it greeted, reaped here: killed (the system short of memory, a user's
// kill) says nothing of its program; an end of its own says it is no read task.
Greeting EndedBeforeItsGreeting(Task& task) {
    ::close(task.socket);
    task.socket = -1;
    // Its socket is closed as it ends; the system tells how it ended a moment later.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        int status = 0;
        const pid_t reaped = ::waitpid(task.pid, &status, WNOHANG);
        if (reaped < 0 && errno == EINTR) continue;
        if (reaped == task.pid) {
            task.pid = -1;
            return WIFSIGNALED(status) ? Greeting::Killed : Greeting::Refused;
        }
        if (reaped < 0) { // reaped elsewhere: how it ended is not known
            task.pid = -1;
            return Greeting::Killed;
        }
        if (std::chrono::steady_clock::now() >= until)
            return Greeting::Killed; // it lives on without its socket: it goes, untold
        ::usleep(1000);
    }
}

// What a task not heard from yet says within milliseconds (none: what it has said already).
Greeting AwaitGreeting(Task& task, int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        readtask::Hello hello;
        hello.magic = 0;
        const ssize_t seen = ::recv(task.socket, &hello, sizeof hello, MSG_PEEK | MSG_DONTWAIT);
        if (seen == ssize_t(sizeof hello)) {
            task.greeted =
                ReceiveAll(task.socket, &hello, sizeof hello) && hello == readtask::ThisHello();
            return task.greeted ? Greeting::Greeted : Greeting::Refused;
        }
        if (seen == 0 || (seen < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return EndedBeforeItsGreeting(task);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Part of a greeting and no more in its time: it says something else.
        if (left.count() <= 0) return seen > 0 ? Greeting::Refused : Greeting::Silent;
        if (seen > 0) {
            ::usleep(1000);
            continue;
        }
        pollfd look{task.socket, POLLIN, 0};
        ::poll(&look, 1, int(std::min<qint64>(left.count(), INT_MAX)));
    }
}

// A new task, with its socket as its descriptor 0 and nothing else of the program's: no
// descriptor, no memory (posix_spawn starts it without copying the program's pages). None (pid
// -1) where the system would not start it.
Task Spawn(const Start& start) {
    Task task;
    task.program = start.generation;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        Settle(start.generation, start.looks, Greeting::Killed, task);
        return {};
    }
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_adddup2(&files, ends[1], 0);
    ::posix_spawn_file_actions_addclosefrom_np(&files, 1);
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char name[] = "lumivane-read";
    char* arguments[] = {name, nullptr};
    char* environment[] = {nullptr};
    const int failed = ::posix_spawn(&task.pid, start.path.constData(), &files, &attributes,
                                     arguments, environment);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&files);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        task = {};
        // A file the system will not run (no program, another machine's) is no read task;
        // another failure (the system short of processes) says nothing of it.
        const bool notRun = failed == ENOEXEC || failed == EACCES || failed == ENOENT;
        Settle(start.generation, start.looks, notRun ? Greeting::Refused : Greeting::Killed, task);
        return {};
    }
    task.socket = ends[0];
    return task;
}

// A task that greeted, for a call, started from the program in the task's place, or the one kept
// since it did not greet in its time, looked at again. None where the call is made in place.
Task NewTask() {
    // A late task found killed leaves its call to start another; a bound on those rounds keeps a
    // call from starting tasks for ever where every task is killed as soon as it starts.
    for (int round = 0; round < 3; ++round) {
        Start start = ProgramToStart(false);
        if (start.path.isEmpty()) return {};
        if (start.late.pid >= 0) {
            Task late = std::exchange(start.late, Task{});
            const Greeting said = AwaitGreeting(late, 0);
            if (Settle(start.generation, start.looks, said, late, false)) return late;
            if (said != Greeting::Killed) return {};
            continue;
        }
        Task task = Spawn(start);
        if (task.pid < 0) return {};
        const Greeting said = AwaitGreeting(task, helloMilliseconds.load());
        if (Settle(start.generation, start.looks, said, task)) return task;
        return {};
    }
    return {};
}

// Whether a task that greeted is still there: it says nothing until it is asked, so anything on
// its socket, or its end, means it is gone (killed meanwhile).
bool StillThere(const Task& task) {
    pollfd look{task.socket, POLLIN | POLLRDHUP, 0};
    int seen;
    do {
        seen = ::poll(&look, 1, 0);
    } while (seen < 0 && errno == EINTR);
    return seen == 0;
}

Tasks::Taken Tasks::Take(Task& task) {
    // One that ended while it waited (the system short of memory, a user's kill) is replaced
    // before it is given anything. Those started from a program file since replaced greeted as
    // this program's own: they serve on. One started ahead greets first, in its time, and what
    // it says judges its program as any start's does.
    while (PopIdle(task)) {
        if (!task.greeted &&
            !Settle(task.program, false, AwaitGreeting(task, helloMilliseconds.load()), task))
            continue;
        if (StillThere(task)) return Taken::Task;
        Drop(task);
    }
    // A task killed as it started, after its greeting, is replaced once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        task = NewTask();
        if (task.pid < 0) return Taken::InPlace;
        if (StillThere(task)) return Taken::Task;
        Drop(task);
        task = {};
    }
    return Taken::InPlace;
}

struct CallHook {
    std::mutex lock;
    std::function<void(pid_t)> hook;
};

CallHook& callHook() {
    static CallHook* h = new CallHook;
    return *h;
}

// Whether a reply can be the truth about its call, given the bytes that came before it: a task
// that says otherwise (another build's, a broken one) has its call failed, never taken at its word.
bool Believable(const Call& c, const readtask::Reply& reply, qint64 got) {
    const auto isError = [](qint64 value) { return value > 0 && value < 4096; };
    if (reply.error != 0 && !isError(reply.error)) return false;
    if (reply.result < 0 && (!isError(-reply.result) || got != 0)) return false;
    switch (c.kind) {
    case Kind::Read:
    case Kind::ReadAt:
        // The bytes it counts are the bytes that came; none it claims failed ended its read.
        if (reply.result >= 0 && reply.result != got) return false;
        if (reply.result < 0 && reply.error != -reply.result) return false;
        return !(c.status && reply.error == 0 && !reply.hasStatus);
    case Kind::OpenAndStat:
    case Kind::Stat:
        return reply.result < 0 || (reply.result == 0 && reply.hasStatus);
    case Kind::Close:
    case Kind::StatFs:
        return reply.result <= 0;
    }
    return false;
}

// Hands the call to the task and takes its answer, the calling thread waiting on the socket as
// long as the task takes. False when the task ended (or said what it cannot) before its reply.
bool Exchange(const Task& task, Call& c) {
    {
        std::function<void(pid_t)> hook;
        {
            const std::lock_guard guard(callHook().lock);
            hook = callHook().hook;
        }
        if (hook) hook(task.pid);
    }
    readtask::Request request;
    request.kind = c.kind;
    request.withStatus = c.status != nullptr;
    request.offset = c.offset;
    request.pastTheCache = c.pastTheCache;
    const size_t pathLength = c.path ? ::strlen(c.path) : 0;
    request.bytes = c.path ? std::int64_t(pathLength) : c.bytes;
    if (!SendAll(task.socket, &request, sizeof request) ||
        (c.path && !SendAll(task.socket, c.path, pathLength)))
        return false;
    qint64 got = 0;
    for (;;) {
        std::int64_t length = 0;
        if (!ReceiveAll(task.socket, &length, sizeof length)) return false;
        if (length == readtask::EndOfData) break;
        if (length <= 0 || length > c.bytes - got ||
            !ReceiveAll(task.socket, c.buffer + got, size_t(length)))
            return false;
        got += length;
        if (c.arrived) (*c.arrived)(length);
    }
    readtask::Reply reply;
    if (!ReceiveAll(task.socket, &reply, sizeof reply) || !Believable(c, reply, got)) return false;
    c.result = reply.result;
    c.error = reply.error;
    c.fileSystem = reply.fileSystem;
    if (reply.hasStatus && c.status) *c.status = reply.status;
    return true;
}

void Failed(Call& c) {
    c.result = -EIO;
    c.error = EIO;
}

// Makes a call that needs no file (a file system's kind) by a task, or in place where none
// starts. A task that fails it (killed, or a reply it cannot mean) fails as a task: the call is
// made in place then, not failed, as a failure of the folder would be taken for the folder's.
void MadeAlone(Call& c) {
    Task task;
    if (tasks().Take(task) == Taken::Task) {
        if (Exchange(task, c)) {
            tasks().Give(task);
            return;
        }
        tasks().Drop(task);
    }
    int none = -1;
    MadeInPlace(c, none);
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
    std::condition_variable answered;
    QHash<QString, bool> aside;
    QSet<QString> asking; // folders whose question is on its way
    std::atomic<bool> everyRead{false};
};

// Never destroyed: a read left unanswered may come back to it at the program's very end.
Folders& folders() {
    static Folders& f = *new Folders;
    return f;
}

} // namespace

ReadFile::~ReadFile() {
    Close();
}

void ReadFile::Make(Call& call) {
    if (!m_aside) {
        MadeInPlace(call, m_fd);
        return;
    }
    if (m_task.pid < 0 && call.kind != Kind::OpenAndStat) {
        // Its task ended while it held the file, which went with it.
        Failed(call);
        return;
    }
    if (m_task.pid < 0) {
        switch (tasks().Take(m_task)) {
        case Taken::InPlace:
            m_task = {};
            m_aside = false;
            MadeInPlace(call, m_fd);
            return;
        case Taken::Task:
            break;
        }
    }
    if (!Exchange(m_task, call)) {
        tasks().Drop(m_task);
        m_task = {};
        Failed(call);
        return;
    }
    // A task that holds no file waits for the next.
    if (call.kind == Kind::Close || (call.kind == Kind::OpenAndStat && call.result < 0)) {
        tasks().Give(m_task);
        m_task = {};
    }
}

int ReadFile::OpenAndStat(const QByteArray& path, struct stat& status, bool pastTheCache) {
    Call call{Kind::OpenAndStat};
    call.path = path.constData();
    call.status = &status;
    call.pastTheCache = pastTheCache;
    // The system's own answer to a longer path; the task takes none longer.
    if (::strlen(call.path) >= PATH_MAX) return -ENAMETOOLONG;
    Make(call);
    return int(call.result);
}

qint64 ReadFile::ReadAll(char* buffer, qint64 bytes, int& error,
                         const std::function<void(qint64)>& arrived) {
    Call call{Kind::Read};
    call.buffer = buffer;
    call.bytes = bytes;
    if (arrived) call.arrived = &arrived;
    Make(call);
    error = call.error;
    return call.result;
}

qint64 ReadFile::ReadAllAt(char* buffer, qint64 bytes, qint64 offset, int& error,
                           struct stat* after) {
    Call call{Kind::ReadAt};
    call.buffer = buffer;
    call.bytes = bytes;
    call.offset = offset;
    call.status = after;
    Make(call);
    error = call.error;
    return call.result;
}

int ReadFile::Stat(struct stat& status) {
    Call call{Kind::Stat};
    call.status = &status;
    Make(call);
    return int(call.result);
}

void ReadFile::Close() {
    if (m_aside ? m_task.pid < 0 : m_fd < 0) return;
    Call call{Kind::Close};
    Make(call);
}

bool ReadsAside(const QString& path) {
    Folders& f = folders();
    if (f.everyRead.load()) return true;
    const QString folder = QFileInfo(path).absolutePath();
    {
        // One question per folder: the folder's other readers wait for its answer, as for a read
        // of that folder, and take it; one not had is theirs too (their reads kept apart).
        std::unique_lock guard(f.lock);
        bool waited = false;
        for (;;) {
            const auto known = f.aside.constFind(folder);
            if (known != f.aside.cend()) return *known;
            if (!f.asking.contains(folder)) break;
            waited = true;
            f.answered.wait(guard);
        }
        if (waited) return true;
        f.asking.insert(folder);
    }
    bool told = false;
    bool aside = true; // not told: kept apart, and asked again next time
    const auto answer = qScopeGuard([&] {
        {
            const std::lock_guard guard(f.lock);
            f.asking.remove(folder);
            if (told) f.aside.insert(folder, aside);
        }
        f.answered.notify_all();
    });
    // Asked aside itself: the share may already have stopped answering.
    const QByteArray name = QFile::encodeName(folder);
    if (name.size() >= PATH_MAX) return aside;
    Call call{Kind::StatFs};
    call.path = name.constData();
    MadeAlone(call);
    if (call.result < 0) return aside;
    told = true;
    aside = MayNeverAnswer(static_cast<unsigned long>(call.fileSystem));
    return aside;
}

void StartTaskAhead() {
    const Start start = ProgramToStart(true);
    if (start.path.isEmpty()) return;
    const Task task = Spawn(start);
    if (task.pid >= 0) tasks().Give(task);
}

void MakeEveryReadAside(bool everyRead) {
    folders().everyRead.store(everyRead);
}

void SetTaskProgram(const QByteArray& program) {
    Task late;
    {
        TaskProgram& t = taskProgram();
        const std::lock_guard guard(t.lock);
        t.chosen = program;
        t.file.reset();
        ++t.generation;
        t.verdict = TaskProgram::Unknown;
        late = std::exchange(t.late, Task{});
    }
    taskProgram().judged.notify_all();
    if (late.pid >= 0) tasks().Drop(late);
    tasks().DropIdle();
}

void SetGreetingWait(int milliseconds) {
    helloMilliseconds.store(milliseconds < 0 ? kHelloMilliseconds : milliseconds);
}

void SetTaskCallHook(std::function<void(pid_t task)> hook) {
    const std::lock_guard guard(callHook().lock);
    callHook().hook = std::move(hook);
}

} // namespace platform::aside
