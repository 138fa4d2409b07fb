// The application object: the user's settings that are not the main window's, the preferences
// file's location, the printer facts, the machine's address, and the start-up and quit steps.
#pragma once

#include "platform/FolderItem.h"

#include <QObject>
#include <QString>
#include <memory>

class QPageSetupDialog;
class QPrinter;

class App : public QObject {
    Q_OBJECT
public:
    static App& instance();
    static bool exists();
    // Creates the application object; the start routine calls it once.
    static App& NewAppInstance();

    QString PreferencesFileName;
    int PrefVersion = 0;
    double Longueur = 0.0;
    int Unit = 0;
    QString IPAdress;
    bool PrinterExist = false;
    std::shared_ptr<QPrinter> PtrSp;
    int PrintableHeightInPixels = 0;
    int PrintableWidthInPixels = 0;
    int Orientation = 0;
    QString PrefFile;
    int WindowBarHeight = 0;
    double ScalePrint = 0.0;
    int MaxSizeInPixels = 0;
    int PrintStringHeight = 0;
    QString PrintFont;
    platform::FolderItem PrefsFolder;

    void Event_Open();
    bool Event_CancelClose();

    void ReadPreferences();
    bool WritePreferences();
    bool CheckFileError(const platform::FolderItem& f);
    // The report of a failed write of the named file, by the file's last error code.
    QString FileErrorMessage(const QString& name, int code) const;
    void DefaultPrinter();
    void UpdateMenus();
    void SetEncoding();
    void GetNetworkInterface();
    bool DoClose();
    bool CanYLoadOrQuit();
    void Constructor();

    // The window title for a version: "Lumivane  Version X.Y.Z Build(N)".
    static QString WindowTitle(int major, int minor, int patch, int build);

private:
    App() = default;
};
