#include "platform/FileOps.h"

#include "platform/ItemIdentity.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

// System
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Failure {
    int error;
    QString path; // empty for any file
};

struct PendingFailures {
    std::mutex lock;
    std::map<FileOp, std::deque<Failure>> errors;
    std::function<void(const QString&)> readHook;
};

QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

PendingFailures& pending() {
    static PendingFailures p;
    return p;
}

// The error a test asked for at this point, or 0 to go on with the real call.
int takeFailure(FileOp op, const QString& path) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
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

FileResult failure(int error) {
    return {error, SystemErrorText(error)};
}

QByteArray systemName(const QString& path) {
    return QFile::encodeName(path);
}

int writeAll(int fd, const QByteArray& content) {
    const char* data = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
}

// A new file beside target, created for this write alone, with the usual permissions.
int createBeside(const QByteArray& target, QByteArray& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp =
            target + ".lumivane-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

void failNext(FileOp op, int error, const QString& path) {
    const QString file = path.isEmpty() ? QString() : absolute(path);
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.errors[op].push_back({error, file});
}

void clearFileFailures() {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.errors.clear();
    p.readHook = nullptr;
}

void setReadHook(std::function<void(const QString& path)> hook) {
    PendingFailures& p = pending();
    const std::lock_guard<std::mutex> guard(p.lock);
    p.readHook = std::move(hook);
}

QString SystemErrorText(int error) {
    char buffer[256];
    // The GNU form: returns the text, in buffer or in static storage.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

FileResult ReadFileWhole(const QString& path, QByteArray& content, qint64 maxBytes) {
    content.clear();
    if (const int error = takeFailure(FileOp::Read, path)) return failure(error);
    const int fd = ::open(systemName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(error);
    }
    const bool regular = S_ISREG(before.st_mode);
    if (regular) content.reserve(std::min<qint64>(maxBytes, before.st_size));
    std::function<void(const QString&)> hook;
    {
        PendingFailures& p = pending();
        const std::lock_guard<std::mutex> guard(p.lock);
        hook = p.readHook;
    }
    if (hook) hook(path);
    constexpr qint64 Chunk = 64 * 1024;
    int error = 0;
    while (content.size() < maxBytes) {
        const qint64 want = std::min(Chunk, maxBytes - content.size());
        const qint64 at = content.size();
        content.resize(at + want);
        const ssize_t n = ::read(fd, content.data() + at, size_t(want));
        if (n < 0 && errno == EINTR) {
            content.resize(at);
            continue;
        }
        content.resize(at + std::max<qint64>(n, 0));
        if (n < 0) error = errno;
        if (n <= 0) break;
    }
    // A file cut short or rewritten meanwhile (a sync, a camera import, a pulled card) is not
    // the file whose size was taken: fewer bytes than that size, or another size or date after.
    struct stat after {};
    if (error == 0 && regular &&
        (content.size() < std::min<qint64>(maxBytes, before.st_size) || ::fstat(fd, &after) != 0 ||
         after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
         after.st_mtim.tv_nsec != before.st_mtim.tv_nsec))
        error = ENODATA;
    ::close(fd);
    if (error != 0) {
        content.clear();
        return failure(error);
    }
    return {};
}

FileResult WriteFileWhole(const QString& path, const QByteArray& content) {
    QByteArray target = systemName(path);
    // A link is followed, so the file it names gets the content and the link stays.
    if (char* real = ::realpath(target.constData(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) return failure(EISDIR);
    if (replacing && ::access(target.constData(), W_OK) != 0) return failure(errno);

    QByteArray temp;
    const int fd = createBeside(target, temp);
    if (fd < 0) return failure(errno);
    if (replacing) ::fchmod(fd, old.st_mode & 07777);

    int error = takeFailure(FileOp::Write, path);
    if (error == 0) error = writeAll(fd, content);
    // The content must be on the disk before it replaces the old one: a full disk often shows
    // only here.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = takeFailure(FileOp::Commit, path);
    if (error == 0 && ::rename(temp.constData(), target.constData()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return failure(error);
    }
    return {};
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

} // namespace platform
