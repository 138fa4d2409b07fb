#include "platform/FolderItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

FolderItem::FolderItem(const QString& path) {
    if (path.isEmpty()) return;
    QString clean = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    m_path = QDir::toNativeSeparators(clean);
}

bool FolderItem::Exists() const {
    return !isNull() && QFileInfo::exists(m_path);
}

bool FolderItem::Directory() const {
    return !isNull() && QFileInfo(m_path).isDir();
}

QString FolderItem::Name() const {
    if (isNull()) return {};
    const QString name = QFileInfo(m_path).fileName();
    return name.isEmpty() ? m_path : name; // the root has no name of its own
}

QString FolderItem::AbsolutePath() const {
    if (isNull()) return {};
    if (Directory() && !m_path.endsWith(QDir::separator())) return m_path + QDir::separator();
    return m_path;
}

QList<FolderItem> FolderItem::Children() const {
    QList<FolderItem> items;
    if (!Directory()) return items;
    const QDir dir(m_path);
    const auto names = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    items.reserve(names.size());
    for (const QString& name : names)
        items.append(FolderItem(dir.filePath(name)));
    return items;
}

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
    if (QFileInfo(m_path).isRoot()) return {};
    return FolderItem(dir.absolutePath());
}

QDateTime FolderItem::CreationDate() const {
    const QFileInfo info(m_path);
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

QDateTime FolderItem::ModificationDate() const {
    return QFileInfo(m_path).lastModified();
}

bool FolderItem::SetModificationDate(const QDateTime& when) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        m_lastError = Exists() ? AccessDenied : FileNotFound;
        return false;
    }
    const bool ok = file.setFileTime(when, QFileDevice::FileModificationTime);
    m_lastError = ok ? NoError : AccessDenied;
    return ok;
}

bool FolderItem::CreateAsFolder() {
    if (isNull()) {
        m_lastError = InvalidName;
        return false;
    }
    if (Exists()) {
        m_lastError = Directory() ? NoError : FileInUse;
        return Directory();
    }
    const bool ok = QDir().mkpath(m_path);
    m_lastError = ok ? NoError : AccessDenied;
    return ok;
}

bool FolderItem::WriteWhole(const QByteArray& content) {
    if (isNull()) {
        m_lastError = InvalidName;
        return false;
    }
    const QFileInfo info(m_path);
    if (!info.dir().exists()) {
        m_lastError = DestDoesNotExist;
        return false;
    }
    if (info.isDir()) {
        m_lastError = FileInUse;
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError =
            file.error() == QFileDevice::PermissionsError || !QFileInfo(info.path()).isWritable()
                ? AccessDenied
                : OtherError;
        return false;
    }
    if (file.write(content) != content.size() || !file.commit()) {
        m_lastError = OtherError;
        return false;
    }
    m_lastError = NoError;
    return true;
}

bool FolderItem::Delete() {
    const QFileInfo info(m_path);
    if (isNull() || !info.exists() || info.isDir()) {
        m_lastError = isNull() ? InvalidName : FileNotFound;
        return false;
    }
    QFile file(m_path);
    if (!file.remove()) {
        m_lastError = file.error() == QFileDevice::PermissionsError ? AccessDenied : OtherError;
        return false;
    }
    m_lastError = NoError;
    return true;
}

bool FolderItem::Rename(const QString& newName) {
    if (isNull() || !IsSafeName(newName)) {
        m_lastError = InvalidName;
        return false;
    }
    const QFileInfo info(m_path);
    if (!info.exists() || info.isDir()) {
        m_lastError = FileNotFound;
        return false;
    }
    const QString target = QDir(info.absolutePath()).filePath(newName);
    const QFileInfo taken(target);
    // On a file system blind to letter case, the same file may answer to the new name.
    const bool sameFile = taken.exists() && taken.canonicalFilePath() == info.canonicalFilePath();
    if ((taken.exists() || taken.isSymLink()) && !sameFile) {
        m_lastError = InvalidName;
        return false;
    }
    if (newName != info.fileName()) {
        QFile file(m_path);
        if (!file.rename(target)) {
            m_lastError = file.error() == QFileDevice::PermissionsError ||
                                  !QFileInfo(info.absolutePath()).isWritable()
                              ? AccessDenied
                              : OtherError;
            return false;
        }
    }
    m_path = FolderItem(target).m_path;
    m_lastError = NoError;
    return true;
}

} // namespace platform
