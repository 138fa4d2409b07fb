// The preferences file: 24 lines of key and value pairs, read by position once at start-up and
// written whole at a few fixed moments.
#include "app/App.h"

#include "app/TextLines.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/Modal.h"
#include "platform/System.h"
#include "prefs/SparkleModule.h"

#include <QDir>

#include <cerrno>

namespace {

// The file has 24 short lines; anything past this is not ours to read.
constexpr qint64 MaxPreferencesBytes = 64 * 1024;

int wholeNumber(const QString& line) {
    return platform::ToInt32(platform::CDbl(line.trimmed()));
}

QColor colourFrom(TextInputLines& in) {
    // Components outside 0 to 255 are brought into range rather than wrapped.
    const int r = std::clamp(wholeNumber(in.ReadLine()), 0, 255);
    const int g = std::clamp(wholeNumber(in.ReadLine()), 0, 255);
    const int b = std::clamp(wholeNumber(in.ReadLine()), 0, 255);
    return QColor(r, g, b);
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

void warn(const QString& text) {
    platform::MsgBox(text, platform::MsgCautionOk, ZuvadBasic::Warning + " !");
}

} // namespace

void App::ReadPreferences() {
    MW& mw = MW::instance();
    platform::FolderItem f(PrefFile);
    if (f.LastErrorCode() != 0 || !f.Exists()) {
        WritePreferences();
        return;
    }
    QByteArray content;
    const platform::FileResult read =
        platform::ReadFileWhole(f.NativePath(), content, MaxPreferencesBytes);
    if (!read) {
        // One box, naming the file. It is then written anew; where that is refused too, the
        // user has been told about this file already.
        warn(f.NativePath() + ". " + ZuvadBasic::ReadFileError);
        WritePreferencesFile(f);
        return;
    }
    TextInputLines in;
    in.lines = QString::fromUtf8(content).split('\n');

    in.ReadLine();
    const int v = wholeNumber(in.ReadLine());
    if (v > 0) {
        in.ReadLine();
        Longueur = platform::CDbl(in.ReadLine().trimmed());
        in.ReadLine();
        Unit = wholeNumber(in.ReadLine());
        in.ReadLine();
        ZuvadBasic::Langage = wholeNumber(in.ReadLine());
        in.ReadLine();
        Orientation = wholeNumber(in.ReadLine());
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
        mw.TextColor = colourFrom(in);
        mw.WinHasBackColor = in.ReadLine() == "true";
        mw.WindowColor = colourFrom(in);
    }
    mw.SetBackColor(mw.WindowColor);
    mw.SetHasBackColor(mw.WinHasBackColor);
    mw.SetTextColor();
}

bool App::WritePreferences() {
    platform::FolderItem f(PrefFile);
    if (WritePreferencesFile(f)) return true;
    CheckFileError(f);
    return false;
}

bool App::WritePreferencesFile(platform::FolderItem& f) {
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

    // Written whole or not at all (on the disk before it replaces the old file); a failed write
    // is never taken for success.
    return f.WriteWhole(out.lines.join('\n').append('\n').toUtf8());
}

QString App::PreferencesFilePath(const platform::FolderItem& folder, const QString& name) {
    return folder.NativePath() + QDir::separator() + name;
}

bool App::CheckFileError(const platform::FolderItem& f) {
    const int code = f.LastErrorCode();
    if (code == 0) return true;
    // A file where the preferences folder should be: nothing can be stored until it is moved.
    if (PrefsFolder.Exists() && !PrefsFolder.Directory())
        warn(ZuvadBasic::StrPrefsNotStored + PrefsFolder.NativePath());
    else
        warn(FileErrorMessage(f.Name(), code, f.LastSystemError()));
    return false;
}

QString App::FileErrorMessage(const QString& name, int code, int systemError) const {
    using platform::FolderItem;
    // The system's own reason is in its language, not always the user's: known causes are said
    // in the program's texts, other ones by their number.
    if (systemError == ENOSPC || systemError == EDQUOT)
        return name + ": " + ZuvadBasic::StrDiskFull;
    QString rest;
    switch (code) {
    case FolderItem::DestDoesNotExist:
        rest = ZuvadBasic::StrDestDoesNotExistError;
        break;
    case FolderItem::FileNotFound:
        rest = ZuvadBasic::StrFileNotFound;
        break;
    case FolderItem::AccessDenied:
    case -5000:
        rest = ZuvadBasic::StrAccessDenied + PrefsFolder.AbsolutePath();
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
        rest = ZuvadBasic::UnKnownError + " (" +
               QString::number(systemError != 0 ? systemError : code) + ").";
        break;
    }
    return name + ": " + rest;
}
