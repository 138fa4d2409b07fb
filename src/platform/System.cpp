#include "platform/System.h"

#include "platform/FileOps.h"
#include "platform/HeldInput.h"
#include "platform/Memory.h"
#include "platform/Network.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#include <limits>
#include <unistd.h>

namespace platform {
namespace {

QElapsedTimer& startClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

// The user's own QT_NO_GLIB, if any: ours only while the application object chooses its event
// loop, then theirs again, so that the programs opened from the window get what the user set.
struct UserSetting {
    bool set = false;
    QByteArray value;
};

UserSetting& usersNoGlib() {
    static UserSetting setting;
    return setting;
}

void giveBackUsersNoGlib() {
    const UserSetting& user = usersNoGlib();
    if (user.set)
        qputenv("QT_NO_GLIB", user.value);
    else
        qunsetenv("QT_NO_GLIB");
}

QString withSeparator(QString path) {
    path = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (!path.endsWith(QDir::separator())) path += QDir::separator();
    return path;
}

Hooks realHooks() {
    Hooks h;
    h.ticks = [] { return startClock().elapsed() * 60 / 1000; };
    h.physicalMemory = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : qint64(0);
    };
    h.beep = [] { QApplication::beep(); };
    h.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    h.version = [] {
        return VersionInfo{LUMIVANE_VERSION_MAJOR, LUMIVANE_VERSION_MINOR, LUMIVANE_VERSION_PATCH,
                           LUMIVANE_BUILD_NUMBER};
    };
    h.availableScreenArea = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    };
    h.resourcesFolder = [] {
        // Beside the executable in the build tree; the installed data folder otherwise.
        const QString program = QCoreApplication::applicationDirPath();
        const QString beside = program + "/Resources";
        if (QDir(beside).exists()) return beside;
        const QString installed = QDir::cleanPath(program + "/" LUMIVANE_INSTALLED_RESOURCES);
        if (QDir(installed).exists()) return installed;
        const QString env = qEnvironmentVariable("LUMIVANE_RESOURCES");
        if (!env.isEmpty()) return env;
        return QStandardPaths::locate(QStandardPaths::AppDataLocation, "Resources",
                                      QStandardPaths::LocateDirectory);
    };
    h.quit = [] {
        static bool quitting = false;
        if (quitting) return;
        quitting = true;
        QCoreApplication::quit();
    };
    h.printerExists = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
    h.click = PlayWave;
    h.networkAddresses = SystemNetworkAddresses;
    h.networkConnected = SystemNetworkConnected;
    h.keptModificationDate = [](const QDateTime& when) { return when; };
    h.accountHome = [] {
        std::vector<char> buffer(16384);
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
            !found->pw_dir)
            return QString();
        return QFile::decodeName(found->pw_dir);
    };
    return h;
}

} // namespace

// Never destroyed: a worker left in a read may come back to them at the program's very end.
Hooks& hooks() {
    static Hooks& h = *new Hooks(realHooks());
    return h;
}

void resetHooks() {
    hooks() = realHooks();
    clearFileFailures();
}

qint64 Ticks() {
    return hooks().ticks();
}

void Yield() {
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) return;
    const HoldingInput hold;
    // The window system's input stays in Qt's queue, in its order, until the handler has returned;
    // a yield that lets some through takes it and holds the rest itself.
    QCoreApplication::processEvents(YieldsLetThrough() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
}

void PrepareProcess() {
    // Qt reads the setting when the application object makes the main thread's event dispatcher,
    // before it runs the routines added here.
    usersNoGlib() = {qEnvironmentVariableIsSet("QT_NO_GLIB"), qgetenv("QT_NO_GLIB")};
    qputenv("QT_NO_GLIB", "1");
    qAddPreRoutine(giveBackUsersNoGlib);
    UseOneAllocatorArena();
    SettleHome();
}

void SettleHome() {
    if (!qEnvironmentVariableIsEmpty("HOME") || !hooks().accountHome) return;
    const QString home = hooks().accountHome();
    if (QDir::isAbsolutePath(home) && QDir::cleanPath(home) != QDir::rootPath())
        qputenv("HOME", QFile::encodeName(home));
}

void TickWait(qint64 n) {
    const qint64 end = Ticks() + n;
    while (Ticks() < end) {
        Yield();
        QThread::msleep(2);
    }
}

void Beep() {
    hooks().beep();
}
void PlaySound(const QString& waveFile) {
    hooks().click(waveFile);
}
QStringList NetworkAddresses() {
    return hooks().networkAddresses();
}
bool NetworkConnected() {
    return hooks().networkConnected();
}
bool OpenUrl(const QUrl& url) {
    return hooks().openUrl(url);
}
VersionInfo Version() {
    return hooks().version();
}
void Quit() {
    hooks().quit();
}
QRect AvailableScreenArea() {
    return hooks().availableScreenArea();
}

QString PreferencesFolderPath() {
    // With no home folder Qt gives one at the file system's root: no place for them at all.
    if (qEnvironmentVariableIsEmpty("HOME")) return {};
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString PicturesFolderPath() {
    QString p = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (p.isEmpty()) p = QDir::homePath();
    return withSeparator(p);
}

QString DesktopFolderPath() {
    QString p = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (p.isEmpty()) p = QDir::homePath();
    return withSeparator(p);
}

QString ResourcesFolderPath() {
    return withSeparator(hooks().resourcesFolder());
}

QString Str(double value) {
    return QString::number(value, 'g', 15);
}

int ToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value); // truncation toward zero
}

} // namespace platform
