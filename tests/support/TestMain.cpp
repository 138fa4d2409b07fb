/*
 * Points the user's folders at one temporary folder for the tests' whole process, and reads the
 * process's resident memory from /proc. The memory helpers return -1 when /proc cannot be read;
 * resetPeakResident makes the peak start again from the present size.
 */
#include "support/TestMain.h"

#include <QDir>
#include <QFile>

namespace testsupport {

// The static folder is made once and lives until the process ends; each call sets the variables to
// it again.
QTemporaryDir& isolateUserFolders() {
    static QTemporaryDir home;
    const QString root = home.path();
    for (const char* sub : {"config", "data", "cache", "Pictures", "Desktop", "runtime"})
        QDir(root).mkpath(sub);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_PICTURES_DIR", (root + "/Pictures").toUtf8());
    qputenv("XDG_DESKTOP_DIR", (root + "/Desktop").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    // XDG's runtime folder must be its owner's alone.
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return home;
}

qint64 residentMegabytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages, taken as 4096 bytes each: 25600 pages give 100.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 / (1024 * 1024) : -1;
}

void resetPeakResident() {
    QFile clear("/proc/self/clear_refs");
    // Writing 5 restarts the peak resident size (VmHWM).
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

qint64 peakResidentMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

} // namespace testsupport
