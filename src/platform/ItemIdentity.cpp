#include "platform/ItemIdentity.h"

#include "platform/FileOps.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Standard
#include <filesystem>
#include <system_error>

// System
#include <sys/stat.h>

namespace platform {

namespace {

// One path is one place, even while nothing is there.
bool SamePath(const QString& a, const QString& b) {
    const auto clean = [](const QString& p) {
        return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    };
    return clean(a) == clean(b);
}

} // namespace

bool SameItem(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    if (SamePath(a, b)) return true;
    // Both statuses are asked of the disk: a test holds or fails them as a busy share would.
    if (StatusFailure(a) != 0 || StatusFailure(b) != 0) return false;
    std::error_code error;
    const std::filesystem::path pa(QFile::encodeName(a).toStdString());
    const std::filesystem::path pb(QFile::encodeName(b).toStdString());
    return std::filesystem::equivalent(pa, pb, error) && !error;
}

FileIdentity IdentityOf(const QString& path, bool followLink) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return {};
    return {quint64(info.st_dev), quint64(info.st_ino), true};
}

bool SameItem(const QString& a, const QString& b, const FileIdentity& bIs) {
    if (a.isEmpty() || b.isEmpty()) return false;
    if (SamePath(a, b)) return true;
    if (StatusFailure(a) != 0) return false;
    return IdentityOf(a) == bIs;
}

} // namespace platform
