#include "platform/FileOps.h"

#include "platform/ItemIdentity.h"
#include "platform/ReadAside.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>

// System
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

struct Failure {
    int error;
    QString path; // empty for any file
};

struct Hold {
    FileOp op;
    QString path; // empty for any file
};

struct PendingFailures {
    std::mutex lock;
    std::map<FileOp, std::deque<Failure>> errors;
    std::deque<Hold> holds;
    std::condition_variable changed;
    int held = 0;
    quint64 releases = 0; // counts releaseHeld() calls, so each held operation knows its own
    std::function<void(const QString&)> readHook;
    std::function<void(const QString&, qint64)> bytesReadHook;
    std::function<void(const QString&)> listingHook;
    std::function<void(const QString&)> statusHook;
    bool recording = false;
    QStringList calls;
    std::deque<Failure> rooms; // bytes left on the disk for a whole write, in error's place
};

QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Never destroyed: a read held or left unanswered may come back (or still wait here) while the
// program's statics are being destroyed.
PendingFailures& pending() {
    static PendingFailures& p = *new PendingFailures;
    return p;
}

// Waits while a test holds this operation.
void holdIfAsked(PendingFailures& p, std::unique_lock<std::mutex>& guard, FileOp op,
                 const QString& path) {
    const auto hold = std::find_if(p.holds.begin(), p.holds.end(), [&](const Hold& h) {
        return h.op == op && (h.path.isEmpty() || h.path == absolute(path));
    });
    if (hold == p.holds.end()) return;
    p.holds.erase(hold);
    const quint64 release = p.releases;
    ++p.held;
    p.changed.notify_all();
    p.changed.wait(guard, [&] { return p.releases != release; });
    --p.held;
}

// The error a test asked for at this point, or 0 to go on with the real call.
int takeFailure(FileOp op, const QString& path) {
    PendingFailures& p = pending();
    std::unique_lock<std::mutex> guard(p.lock);
    holdIfAsked(p, guard, op, path);
    auto found = p.errors.find(op);
    if (found == p.errors.end()) return 0;
    std::deque<Failure>& queue = found->second;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!it->path.isEmpty() && it->path != absolute(path)) continue;
        const int error = it->error;
        queue.erase(it);
        return error;
    }
    return 0;
}

// The bytes a test left on the disk for this whole write; -1 where it left none.
qint64 takeRoom(const QString& path) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    for (auto it = p.rooms.begin(); it != p.rooms.end(); ++it) {
        if (!it->path.isEmpty() && it->path != absolute(path)) continue;
        const qint64 room = it->error;
        p.rooms.erase(it);
        return room;
    }
    return -1;
}

// Notes a system call of a whole write while a test records them.
void noteCall(const char* name) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    if (p.recording) p.calls.append(QString::fromLatin1(name));
}

FileResult failure(int error) {
    return {error, SystemErrorText(error), {}};
}

// A refusal at a step that concerns the one file written; unless the file system itself failed
// there, which any other file would meet too.
FileResult refusedAlone(int error) {
    FileResult result = failure(error);
    switch (error) {
    case EROFS:
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
        break;
    default:
        result.fileAlone = true;
    }
    return result;
}

QByteArray systemName(const QString& path) {
    return QFile::encodeName(path);
}

// The largest piece of a write counted apart: a share takes a megabyte in well under a second
// unless it stalls.
constexpr qint64 kWritePiece = 1 << 20;

// Writes size bytes, each piece's answer checked: a write that comes back short is asked again
// for the rest, as the system's answer to a disk that fills up is a short write, then a failure.
// written counts the bytes the system took; room, where not negative, is what a test left on the
// disk.
int writeAll(int fd, const char* data, qint64 size, ReadProgress* progress, qint64* room,
             qint64* written) {
    noteCall("write");
    qint64 left = size;
    if (progress) progress->Asked();
    while (left > 0) {
        size_t asked = size_t(progress ? std::min(left, kWritePiece) : left);
        if (*room >= 0) asked = size_t(std::min<qint64>(qint64(asked), *room));
        const ssize_t n = asked > 0 ? ::write(fd, data, asked) : (errno = ENOSPC, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (*room >= 0) *room -= n;
        data += n;
        left -= n;
        *written += n;
        if (progress) progress->Came(n);
    }
    return 0;
}

// The result of a system call (0 or a descriptor when done, -1 with errno when not) as an errno
// value, 0 when done; a failure a test chose for this point stands in for the call's own.
template <class Call> int attempt(FileOp op, const QString& path, Call call) {
    if (const int error = takeFailure(op, path)) return error;
    return call() < 0 ? errno : 0;
}

// The prefix of a new file's name: the program's own, which no user gives a file, so that only
// files of ours are ever taken for leftovers.
constexpr char kTemporaryPrefix[] = ".lumivane-tmp-";
constexpr std::size_t kTemporaryPrefixLength = sizeof(kTemporaryPrefix) - 1;

// A short name for a new file, so that any name the folder can hold can be written beside it.
QByteArray temporaryName() {
    return kTemporaryPrefix +
           QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

// Whether name is one temporaryName() gives.
bool IsTemporaryName(const char* name) {
    if (std::strncmp(name, kTemporaryPrefix, kTemporaryPrefixLength) != 0 ||
        std::strlen(name) != kTemporaryPrefixLength + 8)
        return false;
    for (const char* c = name + kTemporaryPrefixLength; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return false;
    return true;
}

// Whether name in dir is still the file open at fd.
bool NamesFile(int dir, const char* name, int fd) {
    struct stat named {}, open {};
    return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The new file of a whole write, in the folder at dir: unnamed until link() gives it a name.
// From its creation to its rename it holds its lock, which tells a later run that a file of
// that name is still being written and not left behind.
class NewFile {
public:
    NewFile(int dir, const QString& path) : m_dir(dir), m_path(path) {}
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // A new file that failed or was never put in place leaves nothing behind.
    ~NewFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_name.isEmpty()) ::unlinkat(m_dir, m_name.constData(), 0);
        if (m_lock >= 0) ::close(m_lock);
    }

    int create() {
        // The unnamed file has no name that a kill could leave behind.
        int error = attempt(FileOp::Create, m_path, [&] {
            return m_fd = ::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        });
        if (error == 0) {
            ::flock(m_fd, LOCK_EX);
            noteCall("create");
            return 0;
        }
        // File systems without unnamed files (some network and FUSE ones, older kernels).
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return error;
        for (int attempts = 0; attempts < 100; ++attempts) {
            const QByteArray name = temporaryName();
            error = attempt(FileOp::Create, m_path, [&] {
                return m_fd = ::openat(m_dir, name.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            });
            if (error == EEXIST) continue;
            if (error != 0) return error;
            // Locked, then checked: a later run's clean-up may have taken the name between the
            // creation and the lock.
            ::flock(m_fd, LOCK_EX);
            if (NamesFile(m_dir, name.constData(), m_fd)) {
                m_name = name;
                noteCall("create");
                return 0;
            }
            ::close(m_fd);
            m_fd = -1;
        }
        return EEXIST;
    }
    int fd() const { return m_fd; }

    // A file that is never put in place loses the name it was made under at once: only the
    // open file is left, which no kill leaves behind.
    void unname() {
        if (!m_name.isEmpty() && ::unlinkat(m_dir, m_name.constData(), 0) == 0) m_name.clear();
    }

    // Gives the file its temporary name, once whole, and closes it: the close is where some
    // network file systems report a failed write. The lock stays held, on a copy of the
    // descriptor, until the file is renamed or removed.
    int link() {
        if (m_name.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            int error = EEXIST;
            for (int attempts = 0; attempts < 100 && error == EEXIST; ++attempts) {
                const QByteArray name = temporaryName();
                noteCall("link");
                error = ::linkat(AT_FDCWD, self.constData(), m_dir, name.constData(),
                                 AT_SYMLINK_FOLLOW) == 0
                            ? 0
                            : errno;
                if (error == 0) m_name = name;
            }
            if (error != 0) return error;
        }
        m_lock = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        noteCall("close");
        const int error = ::close(m_fd) == 0 ? 0 : errno;
        m_fd = -1;
        return error;
    }

    // Renames the file over the target's name: the one step that replaces the old file.
    int commit(const QByteArray& name) {
        const int error = attempt(FileOp::Commit, m_path, [&] {
            noteCall("rename");
            return ::renameat(m_dir, m_name.constData(), m_dir, name.constData());
        });
        if (error == 0) m_name.clear();
        return error;
    }

private:
    int m_dir;
    QString m_path; // as the caller gave it, for the test seam
    int m_fd = -1;
    int m_lock = -1;   // the same open file once m_fd is closed, holding its lock
    QByteArray m_name; // the name it has in the folder, empty while it has none
};

// The folder part and the name part of a path.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {".", path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

} // namespace

void failNext(FileOp op, int error, const QString& path) {
    const QString file = path.isEmpty() ? QString() : absolute(path);
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.errors[op].push_back({error, file});
}

void fillDiskAfter(int bytes, const QString& path) {
    const QString file = path.isEmpty() ? QString() : absolute(path);
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.rooms.push_back({std::max(bytes, 0), file});
}

void clearFileFailures() {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.errors.clear();
    p.rooms.clear();
    p.holds.clear();
    p.readHook = nullptr;
    p.bytesReadHook = nullptr;
    p.listingHook = nullptr;
    p.statusHook = nullptr;
    ++p.releases;
    p.changed.notify_all();
}

void holdNext(FileOp op, const QString& path) {
    const QString file = path.isEmpty() ? QString() : absolute(path);
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.holds.push_back({op, file});
}

void releaseHeld() {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    ++p.releases;
    p.changed.notify_all();
}

int heldCount() {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    return p.held;
}

bool waitUntilHeld(int ms) {
    PendingFailures& p = pending();
    std::unique_lock<std::mutex> guard(p.lock);
    return p.changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return p.held > 0; });
}

void setReadHook(std::function<void(const QString& path)> hook) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.readHook = std::move(hook);
}

void setBytesReadHook(std::function<void(const QString& path, qint64 bytes)> hook) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.bytesReadHook = std::move(hook);
}

void setListingHook(std::function<void(const QString& folder)> hook) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.listingHook = std::move(hook);
}

void setStatusHook(std::function<void(const QString& path)> hook) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.statusHook = std::move(hook);
}

void NoteListing(const QString& folder) {
    std::function<void(const QString&)> hook;
    {
        PendingFailures& p = pending();
        const std::lock_guard<std::mutex> guard(p.lock);
        hook = p.listingHook;
    }
    if (hook) hook(absolute(folder));
}

namespace {

void callReadHook(const QString& path) {
    std::function<void(const QString&)> hook;
    {
        PendingFailures& p = pending();
        const std::lock_guard<std::mutex> guard(p.lock);
        hook = p.readHook;
    }
    if (hook) hook(path);
}

void countBytesRead(const QString& path, qint64 bytes) {
    std::function<void(const QString&, qint64)> hook;
    {
        PendingFailures& p = pending();
        const std::lock_guard<std::mutex> guard(p.lock);
        hook = p.bytesReadHook;
    }
    if (hook && bytes > 0) hook(path, bytes);
}

} // namespace

QString SystemErrorText(int error) {
    char buffer[256];
    // The GNU form: returns the text, in buffer or in static storage.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

qint64 ReadProgress::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// What a share brings in one request of its own, however little is asked (FUSE's 128 KB), and
// the pause it may make between two: a read that brought bytes is given the time of one such
// request at its pace, and the pause, before it is silent.
constexpr qint64 ShareRequestBytes = 128 * 1024;
constexpr qint64 SharePauseMs = 2000;
// The first request of a read a share is asked for (FUSE's read-ahead: 32 KB).
constexpr qint64 SmallestShareRequestBytes = 32 * 1024;
// Bytes that came sooner than this after they were asked for came from the system's cache (a
// share's request at 5 MB/s takes 25 ms): read ahead while nobody waited, or brought for another
// read. A pace learned from them would be faster than the share's.
constexpr qint64 WaitedForMs = 20;

} // namespace

namespace {

// How long a long wait is remembered: the stretch it fell in and the next.
constexpr qint64 RememberedWaitMs = 30000;

struct Shares {
    std::mutex lock;
    std::map<quint64, ShareHeard*> byDevice;
    QHash<QString, quint64> byFolder; // the device the last open in the folder found
};

// Never destroyed: a read left in the system may come back to it at the program's very end.
Shares& shares() {
    static Shares& s = *new Shares;
    return s;
}

QString FolderOf(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

// The share of the file just opened at path, which its folder's later reads find before their
// own opens answer (an open on a busy share waits behind the others' requests too).
ShareHeard& NoteShareOf(const QString& path, quint64 device) {
    ShareHeard& share = ShareOf(device);
    Shares& s = shares();
    const std::lock_guard guard(s.lock);
    s.byFolder.insert(FolderOf(path), device);
    return share;
}

// What is remembered of late is kept in two stretches: the one begun at since, and the one
// before it. How many of them still count at now: both, the current one only, or none.
int StretchesCounted(qint64 since, qint64 now) {
    if (since < 0) return 0;
    const qint64 age = now - since;
    return age >= 2 * RememberedWaitMs ? 0 : age >= RememberedWaitMs ? 1 : 2;
}

} // namespace

qint64 PacedBytes::Came(qint64 count, qint64 waitedMs, qint64 now) {
    // The rest of a request comes in one run after its wait; a later run the cache gave at once
    // was read ahead while nobody waited. A wait brought a request of the smallest a share asks
    // at least: a small file's few bytes took a request's time, and would make any share seem
    // to take seconds for the next.
    qint64 counted = 0;
    if (waitedMs >= WaitedForMs) {
        counted = std::max(std::min(count, ShareRequestBytes), SmallestShareRequestBytes);
        credit = ShareRequestBytes - counted;
    } else {
        if (now - last >= WaitedForMs) credit = 0;
        counted = std::min(count, credit);
        credit -= counted;
    }
    last = now;
    bytes += counted;
    return counted;
}

void RecentLongest::Note(qint64 waitMs, qint64 now) {
    switch (StretchesCounted(m_since.load(), now)) {
    case 0:
        m_previous.store(0);
        m_current.store(0);
        m_since.store(now);
        break;
    case 1:
        m_previous.store(m_current.load());
        m_current.store(0);
        m_since.store(now);
        break;
    }
    if (waitMs > m_current.load()) m_current.store(waitMs);
}

qint64 RecentLongest::Value(qint64 now) const {
    switch (StretchesCounted(m_since.load(), now)) {
    case 0:
        return 0;
    case 1:
        return m_current.load();
    }
    return std::max(m_current.load(), m_previous.load());
}

void ShareHeard::Came(qint64 bytes, qint64 waitedMs, qint64 now) {
    const std::lock_guard guard(m_lock);
    if (now > m_last.load()) m_last.store(now);
    // The share worked for these bytes since the read asked, or since it last brought bytes a
    // read waited for, whichever was later: the cache's answers meanwhile took none of its time.
    const bool waited = waitedMs >= WaitedForMs;
    const qint64 busyMs = waited ? now - std::max(now - waitedMs, m_waitedLast) : 0;
    if (waited) {
        m_longest.Note(busyMs, now);
        m_waitedLast = now;
    }
    const qint64 counted = m_paced.Came(bytes, waitedMs, now);
    switch (StretchesCounted(m_paceSince, now)) {
    case 0:
        m_bytes[1] = m_busyMs[1] = m_bytes[0] = m_busyMs[0] = 0;
        m_paceSince = now;
        break;
    case 1:
        m_bytes[1] = std::exchange(m_bytes[0], 0);
        m_busyMs[1] = std::exchange(m_busyMs[0], 0);
        m_paceSince = now;
        break;
    }
    m_bytes[0] += counted;
    m_busyMs[0] += busyMs;
}

qint64 ShareHeard::QuietAllowed(qint64 boundMs, qint64 now) const {
    qint64 requestMs = 0;
    {
        const std::lock_guard guard(m_lock);
        const int stretches = StretchesCounted(m_paceSince, now);
        qint64 bytes = 0;
        qint64 busyMs = 0;
        for (int i = 0; i < stretches; ++i) {
            bytes += m_bytes[i];
            busyMs += m_busyMs[i];
        }
        if (bytes > 0) requestMs = busyMs * ShareRequestBytes / bytes + SharePauseMs;
    }
    return std::max({boundMs, SharePauseMs, 2 * m_longest.Value(now), requestMs});
}

void ShareHeard::Waits(const void* who, const ReadProgress* read, const QString& path, qint64 now) {
    const std::lock_guard guard(m_lock);
    if (m_waiters.empty()) m_idleAsk.store(now);
    m_waiters.push_back({who, read, path});
}

void ShareHeard::WaitEnds(const void* who) {
    const std::lock_guard guard(m_lock);
    std::erase_if(m_waiters, [who](const Waiter& waiter) { return waiter.who == who; });
}

QString ShareHeard::SilentOn(const ReadProgress* read) const {
    const qint64 quiet = QuietSince();
    if (quiet < 0 || !read) return {};
    const std::lock_guard guard(m_lock);
    // Reads waiting since before that brought nothing while it answered others are held by their
    // own files, not it.
    const auto on = std::find_if(m_waiters.cbegin(), m_waiters.cend(), [quiet](const Waiter& w) {
        return w.read && !w.read->done.load() && w.read->WaitingSince() == quiet;
    });
    return on == m_waiters.cend() || on->read == read ? QString() : on->path;
}

qint64 ShareHeard::QuietSince() const {
    const qint64 last = m_last.load();
    return last < 0 ? last : std::max(last, m_idleAsk.load());
}

ShareHeard& ShareOf(quint64 device) {
    Shares& s = shares();
    const std::lock_guard guard(s.lock);
    ShareHeard*& share = s.byDevice[device];
    if (!share) share = new ShareHeard;
    return *share;
}

ShareHeard* ShareOfFolderOf(const QString& path) {
    Shares& s = shares();
    const QString folder = FolderOf(path);
    std::unique_lock guard(s.lock);
    const auto found = s.byFolder.constFind(folder);
    if (found == s.byFolder.cend()) return nullptr;
    const quint64 device = *found;
    guard.unlock();
    return &ShareOf(device);
}

void ReadProgress::Began(qint64 now) {
    m_since.store(now);
}

void ReadProgress::Asked(qint64 now) {
    m_asked.store(now);
}

void ReadProgress::Came(qint64 count, qint64 now) {
    // Only the reading thread writes: no other wait can come in between. The first bytes are
    // waited for from their ask, not from the open: a slow open says nothing of the pace.
    const qint64 last = m_since.load();
    qint64 asked = m_asked.load();
    if (asked < 0) m_asked.store(asked = last);
    const qint64 from = std::max(last, asked);
    m_longestWait.Note(now - from, now);
    // The pace over the whole read, by the bytes it waited for: the rest of a request, which the
    // cache gives at once, counts with the wait that brought it; bytes read ahead beyond it do
    // not make the share faster than it is.
    m_paced.Came(count, now - from, now);
    const qint64 paced = m_paced.bytes;
    const qint64 requestMs = paced > 0 ? (now - asked) * ShareRequestBytes / paced : 0;
    m_requestAllows.store(requestMs + SharePauseMs);
    if (ShareHeard* share = m_share.load())
        share->Came(count, m_givenUp.exchange(false) ? 0 : now - from, now);
    m_since.store(now);
    bytes += count;
}

qint64 ReadProgress::QuietAllowed(qint64 boundMs, qint64 now) const {
    if (bytes.load() <= 0) return boundMs;
    return std::max({boundMs, 2 * m_longestWait.Value(now), m_requestAllows.load()});
}

bool ReadProgress::Silent(qint64 boundMs, qint64 now) const {
    return m_since.load() >= 0 && MsUntilSilent(boundMs, now) == 0;
}

bool ReadProgress::QuietFor(qint64 boundMs, qint64 now) const {
    qint64 last = m_since.load();
    if (last < 0) return false;
    if (const ShareHeard* share = m_share.load()) last = std::max(last, share->Last());
    return now - last > boundMs;
}

bool ReadProgress::Stuck(qint64 boundMs, qint64 now) const {
    const qint64 since = m_since.load();
    if (since < 0) return false;
    qint64 allowed = QuietAllowed(boundMs, now);
    if (const ShareHeard* share = m_share.load(); share && share->Last() >= 0) {
        const qint64 shareAllows = share->QuietAllowed(boundMs, now);
        if (now - share->Last() <= shareAllows) allowed = std::max(allowed, shareAllows);
    }
    return now - since > allowed;
}

QString ReadProgress::SilentBehind() const {
    const ShareHeard* share = m_share.load();
    return share ? share->SilentOn(this) : QString();
}

qint64 ReadProgress::LastAnswered() const {
    const qint64 opened = m_asked.load();
    return bytes.load() > 0 ? std::max(opened, m_since.load()) : opened;
}

qint64 ReadProgress::MsUntilSilent(qint64 boundMs, qint64 now) const {
    const qint64 since = m_since.load();
    if (since < 0) return boundMs;
    qint64 until = since + QuietAllowed(boundMs, now) + 1 - now;
    // Its share answers while it brings bytes to any of the program's reads; one idle until a
    // read asked is quiet only since that ask.
    if (const ShareHeard* share = m_share.load(); share && share->Last() >= 0)
        until = std::max(until, share->QuietSince() + share->QuietAllowed(boundMs, now) + 1 - now);
    return std::max<qint64>(0, until);
}

namespace {

// The pieces of a whole read. A piece asked for is waited for whole: on a slow share it takes
// about PieceTime at the pace the read has shown, so that a stop is heard, and the caller sees
// bytes coming, several times a second; a local disk brings the largest at once.
constexpr qint64 FirstPiece = 16 * 1024;
constexpr qint64 SmallestPiece = 4 * 1024;
// No more than a share brings in one request: past a stretch its cache answered at once, the
// read cannot know the share's pace, and a piece of two requests would hold it twice as long.
constexpr qint64 LargestPiece = ShareRequestBytes;
// A file read in place is on a local disk, which has no such requests: twice as much, still an
// eighth of a second at 2 MB/s (a slow memory card), halves its calls.
constexpr qint64 LargestLocalPiece = 2 * ShareRequestBytes;
constexpr double PieceTimeNs = 125e6;

qint64 PacedPieceUpTo(qint64 bytes, std::chrono::nanoseconds took, qint64 largest) {
    const double ns = double(took.count());
    const double paced = ns > 0 ? double(bytes) * PieceTimeNs / ns : double(largest);
    const qint64 piece = qint64(std::min(paced, double(largest)));
    return std::max(piece / SmallestPiece * SmallestPiece, SmallestPiece);
}

} // namespace

namespace {

// A read (who) waits on the share it reads from, once known (by its folder, then by the open
// file), from its ask until it ends.
void WaitOn(ShareHeard*& current, ShareHeard* share, const void* who, const ReadProgress* read,
            const QString& path, qint64 asked) {
    if (share == current) return;
    if (current) current->WaitEnds(who);
    current = share;
    if (current) current->Waits(who, read, path, asked);
}

class WaitingOn {
public:
    WaitingOn(const ReadProgress* read, const QString& path, qint64 asked)
        : m_read(read), m_path(path), m_asked(asked) {}
    WaitingOn(const WaitingOn&) = delete;
    WaitingOn& operator=(const WaitingOn&) = delete;
    ~WaitingOn() { On(nullptr); }
    void On(ShareHeard* share) { WaitOn(m_share, share, this, m_read, m_path, m_asked); }

private:
    ShareHeard* m_share = nullptr;
    const ReadProgress* m_read;
    const QString& m_path;
    const qint64 m_asked;
};

} // namespace

qint64 PacedPiece(qint64 bytes, std::chrono::nanoseconds took) {
    return PacedPieceUpTo(bytes, took, LargestPiece);
}

FileResult ReadFileWhole(const QString& path, QByteArray& content, qint64 maxBytes,
                         const std::atomic<bool>* stop, ReadProgress* progress) {
    content.clear();
    // Every read's bytes tell its share answers, whoever asks how this one goes.
    ReadProgress unwatched;
    if (!progress) progress = &unwatched;
    progress->HeardThrough(ShareOfFolderOf(path));
    progress->Began();
    WaitingOn waiting(progress, path, progress->WaitingSince());
    waiting.On(ShareOfFolderOf(path));
    if (const int error = takeFailure(FileOp::Read, path)) return failure(error);
    const bool onShare = aside::ReadsAside(path);
    aside::ReadFile file(onShare);
    struct stat before {};
    if (const int opened = file.OpenAndStat(systemName(path), before); opened < 0)
        return failure(-opened);
    waiting.On(&NoteShareOf(path, quint64(before.st_dev)));
    progress->HeardThrough(&NoteShareOf(path, quint64(before.st_dev)));
    const bool regular = S_ISREG(before.st_mode);
    const qint64 expected = regular ? std::min<qint64>(maxBytes, before.st_size) : 0;
    // One byte more than the size taken: the read that tells the file ends there.
    content.reserve(expected + 1);
    callReadHook(path);
    // The pace is the bytes' since here: the open's wait is none of it.
    const auto asked = std::chrono::steady_clock::now();
    progress->Asked();
    // The bytes of a piece are counted as the system or the read task hands them over, however
    // few: the caller judges the read by them, not by whole pieces.
    // A test's hook that holds a piece as a share would stands before it comes.
    const std::function<void(qint64)> arrived = [&path, progress](qint64 n) {
        countBytesRead(path, n);
        progress->Came(n);
    };
    // A piece at a time up to the size taken, then a byte, which tells that the file ends where
    // its size said (a file whose size says less is read on, a piece at a time).
    qint64 piece = FirstPiece;
    int error = 0;
    while (content.size() < maxBytes) {
        if (stop && stop->load()) {
            error = ECANCELED;
            break;
        }
        const qint64 at = content.size();
        const qint64 want = std::min(maxBytes - at, at < expected ? std::min(expected - at, piece)
                                                    : at == expected ? qint64(1)
                                                                     : piece);
        content.resize(at + want);
        const qint64 n = file.ReadAll(content.data() + at, want, error, arrived);
        content.resize(at + std::max<qint64>(n, 0));
        if (error != 0 || n < want) break;
        // By every byte so far, never by the last piece alone, which a cache may have answered.
        piece = PacedPieceUpTo(content.size(), std::chrono::steady_clock::now() - asked,
                               onShare ? LargestPiece : LargestLocalPiece);
    }
    // A file cut short or rewritten meanwhile (a sync, a camera import, a pulled card) is not
    // the file whose size was taken: fewer bytes than that size, or another size or date after.
    struct stat after {};
    if (error == 0 && regular &&
        (content.size() < expected || file.Stat(after) != 0 ||
         after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
         after.st_mtim.tv_nsec != before.st_mtim.tv_nsec))
        error = ENODATA;
    file.Close();
    if (error != 0) {
        content.clear();
        return failure(error);
    }
    return {};
}

FileHead::FileHead(QString path, ReadProgress* progress)
    : m_path(std::move(path)), m_progress(progress) {}

FileHead::~FileHead() {
    // Closed first: the share is waited on until then.
    m_file.reset();
    WaitOn(m_waitingOn, nullptr, this, m_progress, m_path, 0);
}

FileResult FileHead::Open() {
    // An open that waits (a share gone silent, a test's hold) brings nothing meanwhile; the
    // share's other reads are heard meanwhile, and this one's bytes are theirs to hear.
    if (m_progress) {
        m_progress->HeardThrough(ShareOfFolderOf(m_path));
        m_progress->Began();
    }
    const qint64 asked = m_progress ? m_progress->WaitingSince() : ReadProgress::Now();
    WaitOn(m_waitingOn, ShareOfFolderOf(m_path), this, m_progress, m_path, asked);
    if (const int error = takeFailure(FileOp::Read, m_path)) return failure(error);
    m_file = std::make_unique<aside::ReadFile>(aside::ReadsAside(m_path));
    struct stat before {};
    // A header's few blocks: a file that never answers them holds nothing of the share's other
    // reads.
    const int opened = m_file->OpenAndStat(systemName(m_path), before, true);
    if (opened == 0)
        WaitOn(m_waitingOn, &NoteShareOf(m_path, quint64(before.st_dev)), this, m_progress, m_path,
               asked);
    if (m_progress && opened == 0)
        m_progress->HeardThrough(&NoteShareOf(m_path, quint64(before.st_dev)));
    // A status comes with a failed open only for what no open takes (a socket).
    if (opened == 0 || before.st_mode != 0) m_kind = FileKindOf(before.st_mode);
    if (opened < 0) {
        m_file.reset();
        return failure(-opened);
    }
    if (m_kind != FileKind::Regular) {
        m_file.reset();
        return failure(m_kind == FileKind::Folder ? EISDIR : EINVAL);
    }
    m_size = before.st_size;
    m_mtimeSec = before.st_mtim.tv_sec;
    m_mtimeNsec = before.st_mtim.tv_nsec;
    callReadHook(m_path);
    if (m_progress) m_progress->Asked();
    return {};
}

FileResult FileHead::Read(qint64 offset, qint64 bytes, QByteArray& content) {
    content.clear();
    if (!m_file) return failure(EBADF);
    if (offset < 0 || bytes <= 0 || offset >= m_size) return {};
    content.resize(std::min(bytes, m_size - offset));
    int error = 0;
    struct stat after {};
    const qint64 got =
        m_file->ReadAllAt(content.data(), content.size(), offset, error, &after);
    content.resize(std::max<qint64>(got, 0));
    countBytesRead(m_path, content.size());
    if (m_progress && !content.isEmpty()) m_progress->Came(content.size());
    // A file cut short or rewritten since the open is not the file whose size was taken.
    if (error == 0 && (after.st_size != m_size || after.st_mtim.tv_sec != m_mtimeSec ||
                       after.st_mtim.tv_nsec != m_mtimeNsec))
        error = ENODATA;
    if (error != 0) {
        content.clear();
        return failure(error);
    }
    return {};
}

struct WholeWrite::State {
    QString path; // as the caller gave it: the file to replace, or a spool's folder
    WriteOptions options;
    bool spool = false;
    QByteArray target; // the file replaced, links resolved as the options say
    QByteArray name;   // its name in its folder
    struct stat old {};
    bool replacing = false;
    int dir = -1;
    std::unique_ptr<NewFile> file;
    qint64 written = 0;
    qint64 room = -1;  // left on the disk by a test; -1: what the disk has
    FileResult failed; // the first failure: nothing is written after it
    bool finished = false;
};

WholeWrite::WholeWrite(const QString& path, const WriteOptions& options)
    : m(std::make_unique<State>()) {
    m->path = path;
    m->options = options;
}

WholeWrite WholeWrite::Spool(const QString& folder) {
    WholeWrite spool(folder);
    spool.m->spool = true;
    return spool;
}

WholeWrite::WholeWrite(WholeWrite&&) noexcept = default;

WholeWrite::~WholeWrite() {
    if (!m) return;
    m->file.reset();
    if (m->dir >= 0) ::close(m->dir);
}

FileResult WholeWrite::Open() {
    m->room = takeRoom(m->path);
    m->failed = OpenNewFile();
    return m->failed;
}

FileResult WholeWrite::OpenNewFile() {
    if (m->spool) {
        m->dir = ::open(systemName(m->path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m->dir < 0) return failure(errno);
        m->file = std::make_unique<NewFile>(m->dir, m->path);
        if (const int error = m->file->create()) return failure(error);
        // Named only where the file system has no unnamed files: the name goes at once.
        m->file->unname();
        return {};
    }
    QByteArray target = systemName(m->path);
    struct stat& old = m->old;
    if (m->options.replaceLinks) {
        // A link is replaced like any other item; the file it names stays as it was.
        m->replacing = ::lstat(target.constData(), &old) == 0 && !S_ISLNK(old.st_mode);
    } else {
        // A link is followed, so the file it names gets the content and the link stays.
        if (char* real = ::realpath(target.constData(), nullptr)) {
            target = real;
            std::free(real);
        }
        m->replacing = ::stat(target.constData(), &old) == 0;
    }
    const auto [folder, name] = splitPath(target);
    m->target = target;
    m->name = name;
    if (m->replacing && S_ISDIR(old.st_mode)) return refusedAlone(EISDIR);
    if (m->replacing) {
        const int error =
            attempt(FileOp::Access, m->path, [&] { return ::access(target.constData(), W_OK); });
        // A read-only file in a read-only folder: the folder takes no other file either.
        if (error != 0 && ::access(folder.constData(), W_OK | X_OK) != 0) return failure(errno);
        if (error != 0) return refusedAlone(error);
    }
    m->dir = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m->dir < 0) return failure(errno);
    m->file = std::make_unique<NewFile>(m->dir, m->path);
    if (const int error = m->file->create()) return failure(error);
    if (m->replacing) ::fchmod(m->file->fd(), old.st_mode & 07777);
    return {};
}

void WholeWrite::Write(const char* data, qint64 size) {
    if (!m->failed.ok() || !m->file || m->finished) return;
    const int error =
        writeAll(m->file->fd(), data, size, m->options.progress, &m->room, &m->written);
    if (error != 0) m->failed = failure(error);
}

const FileResult& WholeWrite::Failure() const {
    return m->failed;
}

qint64 WholeWrite::Written() const {
    return m->written;
}

FileResult WholeWrite::Finish() {
    if (!m->file || m->finished) return m->failed.ok() ? failure(EBADF) : m->failed;
    m->finished = true;
    if (!m->failed.ok()) {
        m->file.reset();
        return m->failed;
    }
    const WriteOptions& options = m->options;
    NewFile& file = *m->file;
    // A write called off no longer needs its bytes on the disk nor a name in the folder: a
    // flush on a busy disk can take many seconds, and a name would be seen there meanwhile.
    const auto calledOff = [&] {
        return (options.cancel && options.cancel->load()) ||
               (options.gate && options.gate->WasCalledOff());
    };
    // Where a slow disk or a test holds the write, with all its bytes out.
    int error = takeFailure(FileOp::Write, m->path);
    if (error == 0 && calledOff()) error = ECANCELED;
    // The content must be on the disk before it replaces the old one: a full disk often shows
    // only here.
    if (error == 0) {
        noteCall("fsync");
        if (::fsync(file.fd()) != 0) error = errno;
    }
    // Whatever each write answered, the file holds every byte or it is not put in place.
    struct stat written {};
    if (error == 0 && ::fstat(file.fd(), &written) != 0) error = errno;
    if (error == 0 && written.st_size != m->written) error = EIO;
    if (error == 0 && calledOff()) error = ECANCELED;
    if (m->spool) {
        if (error != 0) m->file.reset();
        m->failed = error != 0 ? failure(error) : FileResult{};
        return m->failed;
    }
    bool atRename = false;
    if (error == 0) error = file.link();
    // The last moment the write can be called off: after it, the rename is issued.
    if (error == 0 && options.cancel && options.cancel->load()) error = ECANCELED;
    if (error == 0 && options.gate && !options.gate->Pass()) error = ECANCELED;
    if (error == 0) {
        error = file.commit(m->name);
        atRename = error != 0;
    }
    m->file.reset();
    // The new file is whole and named in the folder: only the name it goes under refused it.
    if (atRename)
        m->failed = refusedAlone(error);
    else if (error != 0)
        m->failed = failure(error);
    return m->failed;
}

int WholeWrite::ReadBack() const {
    if (!m->spool || !m->finished || !m->failed.ok() || !m->file) {
        errno = EBADF;
        return -1;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m->file->fd());
    return ::open(self.constData(), O_RDONLY | O_CLOEXEC);
}

FileResult WriteFileWhole(const QString& path, const QByteArray& content,
                          const WriteOptions& options) {
    const auto back = qScopeGuard([&] {
        if (options.progress) options.progress->done = true;
    });
    WholeWrite write(path, options);
    if (FileResult opened = write.Open(); !opened) return opened;
    write.Write(content.constData(), content.size());
    return write.Finish();
}

FileResult MakeFolder(const QString& path) {
    const QString clean = absolute(path);
    const auto failedAt = [](int error, const QString& at) {
        FileResult result = failure(error);
        result.at = at;
        return result;
    };
    // From the top down, each missing folder in turn; one made meanwhile by another is fine.
    qsizetype from = 1;
    while (from <= clean.size()) {
        qsizetype end = clean.indexOf(u'/', from);
        if (end < 0) end = clean.size();
        const QString component = clean.left(end);
        const QByteArray name = systemName(component);
        from = end + 1;
        struct stat info {};
        if (::stat(name.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return failedAt(ENOTDIR, component);
            continue;
        }
        if (const int error = takeFailure(FileOp::Folder, path)) return failedAt(error, component);
        if (::mkdir(name.constData(), 0777) != 0) {
            if (errno != EEXIST) return failedAt(errno, component);
            // Made meanwhile, or a link that leads nowhere or round a loop: only a folder will do.
            if (::stat(name.constData(), &info) != 0)
                return failedAt(errno == ENOENT ? ENOTDIR : errno, component);
            if (!S_ISDIR(info.st_mode)) return failedAt(ENOTDIR, component);
        }
    }
    // Nothing to make: a failure chosen for this folder still comes, as the call's own.
    if (const int error = takeFailure(FileOp::Folder, path)) return failedAt(error, clean);
    return {};
}

FileResult MakeNewFolder(const QString& path) {
    const QString clean = absolute(path);
    if (const int error = takeFailure(FileOp::Folder, path)) return failure(error);
    if (::mkdir(systemName(clean).constData(), 0777) != 0) return failure(errno);
    return {};
}

void recordCalls() {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.recording = true;
    p.calls.clear();
}

QStringList takeRecordedCalls() {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.recording = false;
    return std::exchange(p.calls, {});
}

namespace {

// Removes name from the folder at dir when it is a temporary file of ours: a plain file whose
// lock nobody holds, still under that name.
bool RemoveIfAbandoned(int dir, const char* name) {
    if (!IsTemporaryName(name)) return false;
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool removed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(dir, name, fd) &&
                         ::unlinkat(dir, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

int RemoveAbandonedTemporaries(const QString& folder) {
    NoteListing(folder);
    if (takeFailure(FileOp::Sweep, folder)) return 0;
    const int dir = ::open(systemName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    DIR* listing = ::fdopendir(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
    if (!listing) {
        ::close(dir);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing))
        if (RemoveIfAbandoned(dir, entry->d_name)) ++removed;
    ::closedir(listing);
    ::close(dir);
    return removed;
}

int RemoveAbandonedTemporaries(const QString& folder, const QStringList& names) {
    QList<QByteArray> ours;
    for (const QString& name : names)
        if (const QByteArray raw = QFile::encodeName(name); IsTemporaryName(raw.constData()))
            ours << raw;
    if (ours.isEmpty()) return 0;
    const int dir = ::open(systemName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    int removed = 0;
    for (const QByteArray& name : ours)
        if (RemoveIfAbandoned(dir, name.constData())) ++removed;
    ::close(dir);
    return removed;
}

FileResult RemoveFile(const QString& path) {
    if (const int error = takeFailure(FileOp::Remove, path)) return failure(error);
    const QByteArray name = systemName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode)) return failure(EISDIR);
    if (::unlink(name.constData()) != 0) return failure(errno);
    return {};
}

FileResult RenameFile(const QString& from, const QString& to) {
    if (const int error = takeFailure(FileOp::Rename, from)) return failure(error);
    const QByteArray source = systemName(from);
    const QByteArray target = systemName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return {};
    int error = errno;
    // The file system may not know the no-replace flag; then the check comes first.
    const bool noFlag = error == EINVAL || error == ENOSYS;
    if (error == EEXIST || noFlag) {
        struct stat taken {};
        const bool exists = ::lstat(target.constData(), &taken) == 0;
        if (exists && !SameItem(from, to)) return failure(EEXIST);
        if (::rename(source.constData(), target.constData()) == 0) return {};
        error = errno;
    }
    return failure(error);
}

FileResult SetModificationTime(const QString& path, const QDateTime& when) {
    if (const int error = takeFailure(FileOp::SetTime, path)) return failure(error);
    const qint64 ms = when.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = long((ms - seconds * 1000) * 1000000);
    if (::utimensat(AT_FDCWD, systemName(path).constData(), times, 0) != 0) return failure(errno);
    return {};
}

int StatusFailure(const QString& path) {
    std::function<void(const QString&)> hook;
    {
        PendingFailures& p = pending();
        const std::lock_guard<std::mutex> guard(p.lock);
        hook = p.statusHook;
    }
    if (hook) hook(absolute(path));
    return takeFailure(FileOp::Status, path);
}

} // namespace platform
