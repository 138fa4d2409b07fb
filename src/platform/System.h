// The outside effects the program reaches through the framework: time, yielding, sounds, the
// desktop, version numbers, screen and well-known folders. Every one goes through Hooks so a test
// can watch or steer it.
#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform {

struct VersionInfo {
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;
};

struct Hooks {
    std::function<qint64()> ticks; // sixtieths of a second since start
    std::function<void()> beep;
    std::function<bool(const QUrl&)> openUrl; // folder, document, web or mail address
    std::function<VersionInfo()> version;
    std::function<QRect()> availableScreenArea; // of the main screen, for the window's client area
    std::function<QString()> resourcesFolder;
    std::function<void()> quit;                    // ends the event loop
    std::function<bool()> printerExists;           // the system has a default printer
    std::function<void(const QString&)> click;     // plays a short WAVE file once
    std::function<QStringList()> networkAddresses; // per interface, in the system's order
    std::function<bool()> networkConnected;
    // The modification date a file's file system keeps of the one written: the same date, but a
    // test can stand for one that cannot hold it (2-second steps, no date past 2038).
    std::function<QDateTime(const QDateTime&)> keptModificationDate;
    // The user's home folder as the account database has it; empty when it has none.
    std::function<QString()> accountHome;
    // The bytes of memory the machine has, of which pictures in flight may hold a share.
    std::function<qint64()> physicalMemory;
    // Called at each step of a JPEG decode, on the decoding thread: the scan being read and the
    // rows given out so far. Empty in the program; a test raises a stop flag from it.
    std::function<void(int scan, int rows)> jpegDecodeStep;
    // Called after every band of rows a pixel pass or the JPEG encoder has made, on the thread
    // that made it, with the band's rows. Empty in the program; a test counts how far a stopped
    // pass went.
    std::function<void(int rows)> pixelBand;
    // How long a folder read waits for a picture file that brings nothing, once other files of
    // it have answered and nothing else brings anything: then it names the file as not
    // answering, and ends. Tests
    // hold a file as long as they choose (their programs start with a long bound), and shorten
    // it once the files that answer are in.
    qint64 silentFileMs = 5000;
};

// The hooks in force; tests replace members and put the real ones back with resetHooks(), which
// also forgets the file failures still pending (platform/FileOps.h).
Hooks& hooks();
void resetHooks();

qint64 Ticks();
// Lets the event loop run once: the cooperative yield of every long loop. The window paints and
// the timers run, but the user's clicks and keys (and the close box) wait in Qt's queue until the
// handler that yielded has returned, so none of them acts on its half-made state; then they act
// in their order, unless something other than the user changed what they aimed at
// (platform/HeldInput.h). A modal dialog that the handler opens runs its own loop and takes its
// input; a yield inside that dialog's handlers holds that dialog's input in turn.
void Yield();
// Called once before the application object is made, by the program, the tests and the
// benchmarks alike. Chooses the event loop that hands the held input over as soon as the yielding
// handler returns (Qt's glib loop keeps it until the window system next wakes the program, which
// for a key press may be never), and the allocator's one arena (platform/Memory.h).
void PrepareProcess();
// Where HOME is unset or empty, sets it to the account's home folder, so that every folder Qt
// gives lies there and not at the file system's root; leaves it so when the account has none (or
// the root). PrepareProcess() calls it.
void SettleHome();
// Waits at least n ticks while the event loop goes on.
void TickWait(qint64 n);
void Beep();
// Plays a WAVE file once; nothing when it cannot be played.
void PlaySound(const QString& waveFile);
// The IPv4 address of each network interface other than loopback, "0.0.0.0" for one without.
QStringList NetworkAddresses();
bool NetworkConnected();
bool OpenUrl(const QUrl& url);
VersionInfo Version();
// Ends the event loop once; a second call while quitting does nothing.
void Quit();
QRect AvailableScreenArea();

// Absolute folder paths, each ending with the native separator. The preferences folder is empty
// when no home folder is known.
QString PreferencesFolderPath();
QString PicturesFolderPath();
QString DesktopFolderPath();
QString ResourcesFolderPath();

// A number in the framework's plain format: whole values without a decimal part.
QString Str(double value);

// The one real-to-integer conversion: truncation toward zero after a range check, so a huge or
// non-finite value never becomes undefined behaviour (NaN gives 0, the rest saturates).
int ToInt32(double value);

} // namespace platform
