#include "platform/ItemIdentity.h"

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

bool SameItem(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    // One path is one place, even while nothing is there.
    const auto clean = [](const QString& p) {
        return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    };
    if (clean(a) == clean(b)) return true;
    std::error_code error;
    const std::filesystem::path pa(QFile::encodeName(a).toStdString());
    const std::filesystem::path pb(QFile::encodeName(b).toStdString());
    return std::filesystem::equivalent(pa, pb, error) && !error;
}

bool EntryIsFile(const QString& path, const QString& other) {
    struct stat entry {};
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) return false;
    if (::stat(QFile::encodeName(other).constData(), &file) != 0) return false;
    return entry.st_dev == file.st_dev && entry.st_ino == file.st_ino;
}

} // namespace platform
