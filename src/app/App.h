// The application object: the user's settings that are not the main window's, the preferences
// file's location, the printer facts, the machine's address, and the start-up and quit steps.
#pragma once

#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/Printing.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class PreferencesWriter;
class Traitement;
class QPageSetupDialog;
class QPrinter;

class App : public QObject {
    Q_OBJECT
public:
    static App& instance();
    static bool exists();
    // Creates the application object; the start routine calls it once.
    static App& NewAppInstance();
    ~App() override;

    QString PreferencesFileName;
    int PrefVersion = 0;
    double Longueur = 0.0;
    double Scale = 0.0; // millimetres per screen pixel: Longueur over the stroke's 500 pixels
    int Unit = 0;
    QString IPAdress;
    bool PrinterExist = false;
    std::shared_ptr<QPrinter> PtrSp;
    int PrintableHeightInPixels = 0;
    int PrintableWidthInPixels = 0;
    // Paper offsets from the printable area and paper size, in printer pixels (72 per inch).
    int PageTop = 0;
    int PageLeft = 0;
    int PageHeight = 0;
    int PageWidth = 0;
    int HorizontalResolution = 0;
    int VerticalResolution = 0;
    double HPixelsPerMM = 0.0;
    double VPixelsPerMM = 0.0;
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

    // The preferences folder and file: none when no home folder is known.
    void SetPreferencesLocation();
    void ReadPreferences();
    // Hands the preferences file's new content to its writer and returns at once; a failure is
    // told later, on the window's thread. False when there is no place to write it.
    bool WritePreferences();
    // Waits until the last preferences asked for are written, and tells a failure: at the end of
    // the program nothing is lost.
    void WaitForPreferences();
    // The 24 lines of the preferences file from the settings in force.
    QByteArray PreferencesContent() const;
    // The report of a write of the preferences file, or of the making of its folder (path is
    // then the folder's).
    void PreferencesWritten(const QString& path, const platform::FileResult& result);
    // Tells the report that came during a print job, once the job has ended.
    void TellWaitingPreferencesReport();
    // The system's error last told about the preferences file, 0 once a write succeeded: one
    // cause gives one box, not one at every write.
    int PrefsErrorTold = 0;
    bool CheckFileError(const platform::FolderItem& f);
    // The report of a failed write of the named preferences file, by the file's last error code
    // and the system's error (errno) behind it: a cause the code would misname (a full disk, a
    // read-only file system, a loop of links) is said so; a code of no message of its own gives
    // the system's error number, or the code when there is none. It names the preferences folder.
    QString FileErrorMessage(const QString& name, int code, int systemError = 0) const;
    // The preferences file inside folder, even where folder is not a folder: nothing is ever
    // written beside it.
    static QString PreferencesFilePath(const platform::FolderItem& folder, const QString& name);
    // Asks the print system aside, a few seconds at most; what the start-up tells of it once the
    // window shows is kept in PrintSystemNote.
    void DefaultPrinter();
    // Why the print system could not be asked at start; empty where it answered.
    QString PrintSystemNote;
    // The printer options command: the page setup dialog on PtrSp, then the geometry.
    void PrinterSetUp();
    // What came of a question to the print system is told where it did not answer, and PtrSp
    // then goes to a PDF file, as with no print server; false where the user left the question.
    bool PrintSystemToldOf(platform::Heard heard);
    static QString PrintSystemUnasked(platform::Heard heard);
    // Prints the checked pictures as contact sheets, after the print dialog.
    void PrintPictures();
    void UpdateMenus();
    void SetEncoding();
    void GetNetworkInterface();
    // Opens the help document of the interface language; its web copy when it cannot be opened.
    void DoHelp();

    // --- Menu commands, one per bound menu item; the result goes back to the menu bar.
    bool _MenuOpen_Action();
    bool _MenuSave_Action();
    bool _MenuCrop_Action();
    bool _MenuChangesDates_Action();
    bool _MenuDelete_Action();
    bool _MenuRename_Action();
    bool _MenuRenameAll_Action();
    bool _MenuSelectByName_Action();
    bool _MenuSelectByModif_Action();
    bool _MenuPrevious_Action();
    bool _MenuNext_Action();
    bool _FilePrtOptions_Action();
    bool _EditSelectAll_Action();
    bool _AideHelp_Action();
    bool _AidePreferences_Action();
    bool _AideApropos_Action();
    bool _MenuCheckUpdate_Action();
    bool DoClose();
    bool CanYLoadOrQuit();
    void Constructor();

    // The window title for a version: "Lumivane  Version X.Y.Z Build(N)".
    static QString WindowTitle(int major, int minor, int patch, int build);

private:
    App() = default;
    PreferencesWriter& preferencesWriter();
    std::unique_ptr<PreferencesWriter> m_prefsWriter;
    struct WrittenReport {
        QString path;
        platform::FileResult result;
    };
    // The preferences' last report, kept while a print job runs.
    std::optional<WrittenReport> m_prefsReportWaiting;
    // Preferences writes asked for, so that a command sees one made while it waited.
    int m_prefsWritesAsked = 0;
    // True while the quit itself runs, from the answer to the end of the event loop.
    bool m_quitting = false;
    // Quit was chosen during a save run: the run stops, and its end brings the quit again.
    bool m_quitAfterRun = false;
    // The quit waits for a write still in the system, and the user has been told.
    bool m_toldQuitWaits = false;
    // The save-changes question of a quit, and the save at quit it starts, are under way.
    bool m_askingToQuit = false;
    // The run whose waits for a write the quit tells.
    Traitement* m_watchedRun = nullptr;
    void WatchQuitWaits(Traitement& run);
    // The save at quit was left by a further quit: the program ends without it.
    bool m_leftSaveAtQuit = false;
    // The quit waits for the answer of an act that asked the disk, then asks its question.
    bool m_quitAfterAct = false;
    bool QuitWaitsForAnAct();
    void QuitAfterAct();
    // The quit waits for the acts left by an earlier quit that are still in the system: the
    // process could not end before the system lets go of them.
    bool m_quitAfterLeftActs = false;
    bool QuitWaitsForLeftActs();
    // The user was told which act the quit waits for and quit again: this quit goes on, leaving
    // every act still in the system to it.
    bool m_leavesActs = false;
    // Another quit while the run goes on: it stops; once the user was told which write the quit
    // waits for, it waits no longer and leaves that write to the system.
    void QuitAgain(Traitement& run);
};
