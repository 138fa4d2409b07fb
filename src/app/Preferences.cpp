// The preferences file: 24 lines of key and value pairs, read by position once at start-up and
// written whole at a few fixed moments.
#include "app/App.h"

#include "app/DamageReasons.h"
#include "app/PreferencesWriter.h"
#include "app/TextLines.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/Modal.h"
#include "platform/System.h"
#include "prefs/PrefsDlg.h"
#include "prefs/SparkleModule.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The file has 24 short lines; anything past this is not ours to read.
constexpr qint64 MaxPreferencesBytes = 64 * 1024;

// A whole number, or none for a line that is no number or has a fraction: a value edited by hand
// that the program never writes is taken as the default, not guessed at.
std::optional<int> wholeNumber(const QString& line) {
    const double value = platform::CDbl(line.trimmed());
    if (!std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
    return platform::ToInt32(value);
}

// line's number when it lies in [low, high], else fallback.
int numberIn(const QString& line, int low, int high, int fallback) {
    const std::optional<int> n = wholeNumber(line);
    return n && *n >= low && *n <= high ? *n : fallback;
}

// Three components, each 0 to 255; a colour with one outside is not the user's: the default.
QColor colourFrom(TextInputLines& in, const QColor& fallback) {
    const int r = numberIn(in.ReadLine(), 0, 255, -1);
    const int g = numberIn(in.ReadLine(), 0, 255, -1);
    const int b = numberIn(in.ReadLine(), 0, 255, -1);
    return r < 0 || g < 0 || b < 0 ? fallback : QColor(r, g, b);
}

void writeColour(TextOutputLines& out, const QColor& c) {
    out.WriteLine(QString::number(c.red()));
    out.WriteLine(QString::number(c.green()));
    out.WriteLine(QString::number(c.blue()));
}

// A line break in a path would shift every later line: such a path is not stored. The source
// line is then left empty (read back as the default folder), the target line says "nil".
QString folderLine(const platform::FolderItem& folder, const QString& none) {
    const QString path = folder.NativePath();
    return path.isEmpty() || path.contains(u'\n') ? none : path;
}

// Only an absolute path names a folder; an empty or relative line gives the default folder.
platform::FolderItem folderFrom(const QString& line, const QString& fallback) {
    return platform::FolderItem(QDir::isAbsolutePath(line) ? line : fallback);
}

// The home folder when the preferences folder lies in it and it is missing: the program makes
// its own folders, never a home the system names and does not have. Empty otherwise.
QString missingHome(const QString& folder) {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !folder.startsWith(QDir::cleanPath(home) + u'/')) return {};
    const QFileInfo info(home);
    return info.exists() || info.isSymLink() ? QString() : home;
}

void warn(const QString& text) {
    platform::MsgBox(text, platform::MsgCautionOk, ZuvadBasic::Warning + " !");
}

// A cause the program has no words for, by the system's number, one blank before it.
QString unknownCause(int number) {
    return ZuvadBasic::UnKnownError.trimmed() + " (" + QString::number(number) + ").";
}

// The causes an error code would say wrongly or only by a number, in the program's words.
std::optional<QString> systemCause(int error) {
    switch (error) {
    case ENOSPC:
        return ZuvadBasic::StrDiskFull;
    case EDQUOT:
        return ZuvadBasic::StrQuotaExceeded;
    case EROFS:
        return ZuvadBasic::StrReadOnlyFileSystem;
    case ELOOP:
        return ZuvadBasic::StrLinkLoop;
    case EISDIR:
        return ZuvadBasic::StrIsAFolder;
    // What the writer is told when the system gave it no thread: a write itself never says it.
    case EAGAIN:
        return ZuvadResize::NoThreadReason() + ".";
    default:
        return std::nullopt;
    }
}

// Why a file could not be read, in the program's words.
QString readCause(int error) {
    if (error == EACCES || error == EPERM) return ZuvadBasic::StrFileAccessDenied;
    return systemCause(error).value_or(unknownCause(error));
}

// The defaults of the settings the file holds, as the start-up sets them.
constexpr double DefaultLength = 109.0;
const QColor DefaultTextColor(0xFF, 0xFF, 0xFF);
const QColor DefaultWindowColor(0x32, 0x19, 0x00);

} // namespace

PreferencesWriter& App::preferencesWriter() {
    if (!m_prefsWriter)
        m_prefsWriter = std::make_unique<PreferencesWriter>(
            [this](const QString& path, const platform::FileResult& result, bool succeededBefore) {
                if (succeededBefore) PrefsErrorTold = 0;
                PreferencesWritten(path, result);
            });
    return *m_prefsWriter;
}

void App::WaitForPreferences() {
    if (m_prefsWriter) m_prefsWriter->WaitForAll();
}

void App::ReadPreferences() {
    MW& mw = MW::instance();
    // A write still on its way is the file's real content.
    WaitForPreferences();
    if (PrefsFolder.isNull()) {
        warn(ZuvadBasic::StrPrefsNoHome);
        return;
    }
    // The folder is made here, once the texts are there to say why it cannot be. Without it
    // nothing can be read or written: the settings in force stay, and the user is told once.
    if (const QString home = missingHome(PrefsFolder.NativePath()); !home.isEmpty()) {
        warn(ZuvadBasic::StrPrefsHomeMissing + home);
        // Nowhere to write them either: later writes are left out without a word.
        PrefFile.clear();
        return;
    }
    if (!PrefsFolder.isNull() && !PrefsFolder.Directory()) {
        const platform::FileResult made = platform::MakeFolder(PrefsFolder.NativePath());
        if (!made) {
            PreferencesWritten(PrefsFolder.NativePath(), made);
            return;
        }
    }
    platform::FolderItem f(PrefFile);
    if (f.LastErrorCode() != 0 || !f.Exists()) {
        WritePreferences();
        return;
    }
    QByteArray content;
    const platform::FileResult read =
        platform::ReadFileWhole(f.NativePath(), content, MaxPreferencesBytes);
    if (!read) {
        // One box, naming the file and why. It is then written anew; where that is refused for
        // the same reason, the user has been told about this file already.
        warn(f.NativePath() + ". " + ZuvadBasic::ReadFileError + " " + readCause(read.error));
        PrefsErrorTold = read.error;
        WritePreferences();
        return;
    }
    TextInputLines in;
    in.lines = QString::fromUtf8(content).split('\n');

    // Each value is taken only within what the program itself writes; one edited by hand beyond
    // that is the default, and the next write puts the default in the file.
    in.ReadLine();
    const int v = wholeNumber(in.ReadLine()).value_or(0);
    if (v > 0) {
        in.ReadLine();
        const double length = platform::CDbl(in.ReadLine().trimmed());
        Longueur = std::isfinite(length) && length > 0 && length <= PrefsDlg::MaxLength
                       ? length
                       : DefaultLength;
        in.ReadLine();
        Unit = numberIn(in.ReadLine(), 0, 1, 0);
        in.ReadLine();
        ZuvadBasic::Langage = numberIn(in.ReadLine(), 0, 1, 0);
        in.ReadLine();
        Orientation = numberIn(in.ReadLine(), 1, 2, 1);
    }
    if (v > 1) {
        in.ReadLine();
        mw.InitialFolder = folderFrom(in.ReadLine(), platform::PicturesFolderPath());
        in.ReadLine();
        const QString target = in.ReadLine();
        mw.DestinationFolder = target == "nil" ? platform::FolderItem()
                                               : folderFrom(target, platform::DesktopFolderPath());
    }
    if (v > 2) SparkleModule::ReadCheckStartPrefs(in);
    if (v > 3) {
        in.ReadLine();
        mw.TextColor = colourFrom(in, DefaultTextColor);
        mw.WinHasBackColor = in.ReadLine() == "true";
        mw.WindowColor = colourFrom(in, DefaultWindowColor);
    }
    mw.SetBackColor(mw.WindowColor);
    mw.SetHasBackColor(mw.WinHasBackColor);
    mw.SetTextColor();
}

bool App::WritePreferences() {
    if (PrefFile.isEmpty()) return false; // no place for them, and the user was told
    ++m_prefsWritesAsked;
    // The folder may be gone since the start: made again by the writer, before the file.
    preferencesWriter().Write(PrefFile, PreferencesContent(), PrefsFolder.NativePath());
    return true;
}

QByteArray App::PreferencesContent() const {
    const MW& mw = MW::instance();
    TextOutputLines out;
    out.WriteLine("PrefsVersion");
    out.WriteLine(QString::number(PrefVersion));
    out.WriteLine("Ref Length");
    out.WriteLine(platform::Format(Longueur, "###.00000"));
    out.WriteLine("Units");
    out.WriteLine(QString::number(Unit));
    out.WriteLine("Langage");
    out.WriteLine(QString::number(ZuvadBasic::Langage));
    out.WriteLine("Orientation");
    out.WriteLine(QString::number(Orientation));
    out.WriteLine("Dossier source");
    out.WriteLine(folderLine(mw.InitialFolder, QString()));
    out.WriteLine("Dossier cible");
    out.WriteLine(folderLine(mw.DestinationFolder, "nil"));
    SparkleModule::WriteCheckStartPrefs(out);
    out.WriteLine("Window colors");
    writeColour(out, mw.TextColor);
    out.WriteLine(mw.WinHasBackColor ? "true" : "false");
    writeColour(out, mw.WindowColor);
    return out.lines.join('\n').append('\n').toUtf8();
}

void App::PreferencesWritten(const QString& path, const platform::FileResult& result) {
    // A box in the middle of a print job would hold the job under it: the report waits for the
    // job's end, as the job's own boxes do. Only the last one counts, as from the writer.
    if (MW::exists() && MW::instance().Printing) {
        m_prefsReportWaiting = WrittenReport{path, result};
        return;
    }
    if (result) {
        PrefsErrorTold = 0;
        return;
    }
    // Told once, until a write succeeds again: a refused file must not bring a box at every
    // folder chosen.
    if (result.error == PrefsErrorTold) return;
    PrefsErrorTold = result.error;
    const QString folder = PrefsFolder.NativePath();
    if (path == folder) {
        // The folder could not be made: it is named, with the reason and the place of the cause,
        // which may lie above it: the item in the way, the folder where making one was refused.
        const QString at = result.at.isEmpty() ? folder : result.at;
        if (result.error == ENOTDIR || result.error == EEXIST) {
            warn(ZuvadBasic::StrPrefsNotStored + at);
            return;
        }
        QString cause;
        if (result.error == EACCES || result.error == EPERM)
            cause = ZuvadBasic::StrAccessDenied + platform::FolderItem(at).Parent().AbsolutePath();
        else
            cause = systemCause(result.error).value_or(unknownCause(result.error));
        warn(ZuvadBasic::StrPrefsFolderNotMade + folder + "\n" + cause);
        return;
    }
    if (PrefsFolder.Exists() && !PrefsFolder.Directory()) {
        // A file where the preferences folder should be: nothing can be stored until it is moved.
        warn(ZuvadBasic::StrPrefsNotStored + folder);
        return;
    }
    warn(FileErrorMessage(platform::FolderItem(path).Name(),
                          platform::FolderItem::ErrorCodeFor(result.error, true), result.error));
}

void App::TellWaitingPreferencesReport() {
    if (const std::optional<WrittenReport> report = std::exchange(m_prefsReportWaiting, {}))
        PreferencesWritten(report->path, report->result);
}

QString App::PreferencesFilePath(const platform::FolderItem& folder, const QString& name) {
    return folder.NativePath() + QDir::separator() + name;
}

bool App::CheckFileError(const platform::FolderItem& f) {
    const int code = f.LastErrorCode();
    if (code == 0) return true;
    warn(FileErrorMessage(f.Name(), code, f.LastSystemError()));
    return false;
}

QString App::FileErrorMessage(const QString& name, int code, int systemError) const {
    using platform::FolderItem;
    // The system's own reason is in its language, not always the user's: known causes are said
    // in the program's texts, other ones by their number.
    const QString folder = PrefsFolder.AbsolutePath();
    QString rest;
    bool namesFolder = false;
    if (const std::optional<QString> cause = systemCause(systemError)) {
        rest = *cause;
    } else {
        switch (code) {
        case FolderItem::DestDoesNotExist:
            rest = ZuvadBasic::StrDestDoesNotExistError;
            break;
        case FolderItem::FileNotFound:
            rest = ZuvadBasic::StrFileNotFound;
            break;
        case FolderItem::AccessDenied:
        case -5000:
            rest = ZuvadBasic::StrAccessDenied + folder;
            namesFolder = true;
            break;
        case FolderItem::NotEnoughMemory:
            rest = ZuvadBasic::StrNotEnoughMemory;
            break;
        case FolderItem::FileInUse:
            rest = ZuvadBasic::StrFileInUse;
            break;
        case FolderItem::InvalidName:
            rest = ZuvadBasic::StrInvalidName;
            break;
        default:
            rest = unknownCause(systemError != 0 ? systemError : code);
            break;
        }
    }
    // The file's name alone does not say where it lies.
    if (!namesFolder && !folder.isEmpty()) rest += "\n" + ZuvadBasic::StrPrefsFolder + folder;
    return name + ": " + rest;
}
