/*
 * FolderItem holds one path, made absolute and cleaned, and answers questions about it either from
 * a status snapshot taken once by LookedAt or by asking the disk on each call, and only when
 * StatusFailure reports 0 for the path. Delete, CreateAsFolder, WriteWhole and SetModificationDate
 * first drop that snapshot, so later questions go back to the disk. Each of them, and Rename, ends
 * in succeeded or failed, which record the outcome for the caller: a FolderItem code, the system
 * error number and its text. ErrorCodeFor turns those system error numbers into the codes.
 */
#include "platform/FolderItem.h"

#include "platform/FileOps.h"
#include "platform/System.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace platform {

// writing decides whether ENOENT means a missing destination or a missing file: MakeFolder failing
// with ENOENT for "/a/b" whose "/a" is gone gives DestDoesNotExist, while a read of a missing file
// gives FileNotFound. Any number not listed becomes OtherError.
int FolderItem::ErrorCodeFor(int error, bool writing) {
    switch (error) {
    case 0:
        return NoError;
    case EACCES:
    case EPERM:
    case EROFS:
        return AccessDenied;
    case ENOENT:
        return writing ? DestDoesNotExist : FileNotFound;
    case ENOTDIR:
        return DestDoesNotExist;
    case ENOMEM:
        return NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
        return FileInUse;
    case EEXIST:
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
        return InvalidName;
    default:
        return OtherError;
    }
}

bool FolderItem::succeeded() {
    m_lastError = NoError;
    m_systemError = 0;
    m_reason.clear();
    return true;
}

// Returns false so that each failing branch can end in a single return failed(...).
bool FolderItem::failed(int code, int error) {
    m_lastError = code;
    m_systemError = error;
    m_reason = SystemErrorText(error);
    return false;
}

FolderItem::FolderItem(const QString& path) {
    if (path.isEmpty()) return;
    // QFileInfo resolves a relative path against the working directory before cleanPath removes
    // ".", ".." and doubled separators: "a/../b" in /home/u becomes "/home/u/b". An empty path
    // leaves m_path empty.
    QString clean = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    m_path = QDir::toNativeSeparators(clean);
}

// When StatusFailure reports a failure, the snapshot keeps Status's defaults, and the queries
// below then answer from those defaults rather than asking the disk again.
FolderItem FolderItem::LookedAt() const {
    FolderItem looked = *this;
    if (isNull()) return looked;
    Status status;
    if (StatusFailure(m_path) == 0) {
        const QFileInfo info(m_path);
        status.exists = info.exists();
        status.folder = info.isDir();
        status.link = info.isSymLink();
        if (status.exists) {
            status.birth = info.birthTime();
            status.modified = info.lastModified();
        }
    }
    looked.m_status = status;
    return looked;
}

// Without a snapshot, each call asks the disk live, and any status failure counts as false.
bool FolderItem::Exists() const {
    if (m_status) return m_status->exists;
    return !isNull() && StatusFailure(m_path) == 0 && QFileInfo::exists(m_path);
}

bool FolderItem::Directory() const {
    if (m_status) return m_status->folder;
    return !isNull() && StatusFailure(m_path) == 0 && QFileInfo(m_path).isDir();
}

bool FolderItem::IsLink() const {
    if (m_status) return m_status->link;
    return !isNull() && StatusFailure(m_path) == 0 && QFileInfo(m_path).isSymLink();
}

QString FolderItem::Name() const {
    if (isNull()) return {};
    const QString name = QFileInfo(m_path).fileName();
    return name.isEmpty() ? m_path : name; // the root has no name of its own
}

QString FolderItem::AbsolutePath() const {
    if (isNull()) return {};
    // A folder's path gets a trailing separator ("/home/u" gives "/home/u/"); the root already
    // ends in one, so it is left alone.
    if (Directory() && !m_path.endsWith(QDir::separator())) return m_path + QDir::separator();
    return m_path;
}

QList<FolderItem> FolderItem::Children() const {
    QList<FolderItem> items;
    if (!Directory()) return items;
    // A snapshot may say "folder" long after it was taken, so the path's status is checked again
    // before it is listed.
    if (m_status && StatusFailure(m_path) != 0) return items;
    NoteListing(m_path);
    const QDir dir(m_path);
    // Hidden and system entries are included and the order is whatever the system gives.
    const auto names = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    items.reserve(names.size());
    for (const QString& name : names)
        items.append(FolderItem(dir.filePath(name)));
    return items;
}

// A safe name is exactly one path component: not empty, not "." or "..", and holding no separator
// and no NUL.
bool FolderItem::IsSafeName(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains(QDir::separator()) && !name.contains(QChar(0));
}

FolderItem FolderItem::Child(const QString& name) const {
    if (isNull() || !IsSafeName(name)) return {};
    return FolderItem(QDir(m_path).filePath(name));
}

FolderItem FolderItem::Parent() const {
    if (isNull()) return {};
    QDir dir = QFileInfo(m_path).dir();
    // The root has no parent and yields an empty item.
    if (QFileInfo(m_path).isRoot()) return {};
    return FolderItem(dir.absolutePath());
}

QDateTime FolderItem::CreationDate() const {
    const QDateTime birth = BirthTime();
    // Where the system keeps no birth time, the modification date stands in for it.
    return birth.isValid() ? birth : ModificationDate();
}

QDateTime FolderItem::BirthTime() const {
    if (m_status) return m_status->birth;
    if (StatusFailure(m_path) != 0) return {};
    return QFileInfo(m_path).birthTime();
}

bool FolderItem::CanSetCreationDate() {
    return false; // Linux keeps the birth time to itself
}

QDateTime FolderItem::ModificationDate() const {
    if (m_status) return m_status->modified;
    if (StatusFailure(m_path) != 0) return {};
    return QFileInfo(m_path).lastModified();
}

bool FolderItem::SetModificationDate(const QDateTime& when) {
    m_status.reset();
    if (isNull() || !when.isValid()) return failed(InvalidName, EINVAL);
    // The date as it was read, to the millisecond, is the file's own: there is nothing to write,
    // so writing it back succeeds even where the times could not be set (a file of another user,
    // a read-only card) and leaves the file exactly as it was, nanoseconds included.
    struct stat own {};
    if (::stat(QFile::encodeName(m_path).constData(), &own) == 0 &&
        qint64(own.st_mtim.tv_sec) * 1000 + own.st_mtim.tv_nsec / 1000000 ==
            when.toMSecsSinceEpoch())
        return succeeded();
    // Only the times change, as touch does: nothing is opened for writing, so the owner of a
    // read-only file can re-date it.
    const FileResult result = SetModificationTime(m_path, hooks().keptModificationDate(when));
    return result ? succeeded() : failed(ErrorCodeFor(result.error), result.error);
}

bool FolderItem::CreateAsFolder() {
    m_status.reset();
    if (isNull()) return failed(InvalidName, EINVAL);
    // After the reset, Exists asks the disk. A folder already there counts as made, while a file
    // already there fails with FileInUse.
    if (Exists()) return Directory() ? succeeded() : failed(FileInUse, EEXIST);
    const FileResult result = MakeFolder(m_path);
    return result ? succeeded() : failed(ErrorCodeFor(result.error, true), result.error);
}

bool FolderItem::WriteWhole(const QByteArray& content) {
    m_status.reset();
    if (isNull()) return failed(InvalidName, EINVAL);
    const QFileInfo info(m_path);
    // The parent folder must already exist; writing over a folder is refused with EISDIR.
    if (!info.dir().exists()) return failed(DestDoesNotExist, ENOENT);
    if (info.isDir()) return failed(FileInUse, EISDIR);
    const FileResult result = WriteFileWhole(m_path, content);
    return result ? succeeded() : failed(ErrorCodeFor(result.error, true), result.error);
}

bool FolderItem::Delete() {
    m_status.reset();
    if (isNull()) return failed(InvalidName, EINVAL);
    const QFileInfo info(m_path);
    // Only files are deleted: a folder is reported as not found.
    if (!info.exists() || info.isDir()) return failed(FileNotFound, ENOENT);
    const FileResult result = RemoveFile(m_path);
    return result ? succeeded() : failed(ErrorCodeFor(result.error), result.error);
}

bool FolderItem::Rename(const QString& newName) {
    if (isNull() || !IsSafeName(newName)) return failed(InvalidName, EINVAL);
    const QFileInfo info(m_path);
    if (!info.exists() || info.isDir()) return failed(FileNotFound, ENOENT);
    const QString target = QDir(info.absolutePath()).filePath(newName);
    // Renaming to the current name makes no system call and still succeeds.
    if (newName != info.fileName()) {
        const FileResult result = RenameFile(m_path, target);
        if (!result) return failed(ErrorCodeFor(result.error), result.error);
    }
    // The new path goes through the constructor so that it stays absolute, cleaned and in native
    // separators.
    m_path = FolderItem(target).m_path;
    return succeeded();
}

} // namespace platform
