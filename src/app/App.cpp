#include "app/App.h"

#include "app/Boxes.h"
#include "app/BundlePictures.h"
#include "app/EditNum.h"
#include "app/PreferencesWriter.h"
#include "app/QuitWaitNote.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/Modal.h"
#include "platform/System.h"
#include "prefs/SparkleModule.h"
#include "render/Tools.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace {
App* theApp = nullptr;
}

App& App::NewAppInstance() {
    if (!theApp) {
        theApp = new App();
        theApp->Constructor();
    }
    return *theApp;
}

App& App::instance() {
    return NewAppInstance();
}
bool App::exists() {
    return theApp != nullptr;
}

App::~App() = default;

void App::SetPreferencesLocation() {
    PreferencesFileName = "MacPrefsLumivane.txt";
    // The folder is made by the reading, once there are texts to say why it cannot be. With no
    // home folder known there is no place for the preferences: never the file system's root.
    const QString folder = platform::PreferencesFolderPath();
    PrefsFolder = folder.isEmpty() ? platform::FolderItem() : platform::FolderItem(folder + "Corvelle");
    PrefFile = PrefsFolder.isNull() ? QString()
                                    : PreferencesFilePath(PrefsFolder, PreferencesFileName);
}

void App::Constructor() {}

void App::SetEncoding() {
    // Every text of the program is Unicode; UTF-8 is what files and names get.
    ZuvadBasic::TE = "UTF-8";
}

QString App::WindowTitle(int major, int minor, int patch, int build) {
    return QStringLiteral("Lumivane  Version %1.%2.%3 Build(%4)")
        .arg(major)
        .arg(minor)
        .arg(patch)
        .arg(build);
}

void App::Event_Open() {
    MW& mw = MW::instance();

    // 1. Text encoding.
    SetEncoding();

    // 2. Window colour defaults, overwritten by the preferences when present.
    mw.SetBackColor(QColor(0x32, 0x19, 0x00));
    mw.WindowColor = mw.BackColor();
    mw.SetHasBackColor(true);
    mw.TextColor = QColor(0xFF, 0xFF, 0xFF);
    mw.WinHasBackColor = mw.HasBackColor();

    // 3. Placement on the main screen's available area.
    const QRect area = platform::AvailableScreenArea();
    WindowBarHeight = 20;
    mw.setGeometry(20, area.top() + WindowBarHeight, area.width() - 40, area.height() - 30);

    // 4. Preferences location.
    SetPreferencesLocation();

    // 5. Defaults of the persisted settings.
    PrefVersion = 4;
    Longueur = 109.0;
    ZuvadBasic::Langage = 0;
    Unit = 0;
    Orientation = 1;
    mw.InitialFolder = platform::FolderItem(platform::PicturesFolderPath());
    mw.DestinationFolder = platform::FolderItem(platform::DesktopFolderPath());
    PrintStringHeight = 8;
    PrintFont = "Geneva";
    SparkleModule::CheckAtStart = false;

    // 6. English texts first, so that any box of the reading speaks; then the stored values.
    ZuvadBasic::SetLangage();
    ReadPreferences();

    // 7. Every text for the stored language.
    ZuvadBasic::SetLangage();

    // 8-11. Printer geometry and the print constants.
    DefaultPrinter();
    ScalePrint = 25.4 / 72;
    MaxSizeInPixels = std::min(PrintableHeightInPixels, PrintableWidthInPixels) - 5;
    mw.EFMaxSize->MaxValue = 5000;

    // 12. Network identity.
    GetNetworkInterface();

    // 13. Window title.
    const platform::VersionInfo v = platform::Version();
    mw.setWindowTitle(WindowTitle(v.major, v.minor, v.patch, v.build));

    // 14. Layout for the new size.
    mw.Dizere();

    // 15. Make the size field report its value again, so the print length is recomputed now
    // that ScalePrint is known; the value ends where it was.
    mw.EFMaxSize->setText(platform::Str(mw.EFMaxSize->Value + 1));
    mw.EFMaxSize->setText(platform::Str(mw.EFMaxSize->Value - 1));

    // 16. Run state.
    mw.ShowCatch = false;
    mw.ContactSizeChoice = 0;

    // 17. Mascot picture.
    if (Dizere::YodaPicture.isNull()) {
        QImage mascot(128, 128, QImage::Format_ARGB32_Premultiplied);
        mascot.fill(Qt::transparent);
        QPainter g(&mascot);
        g.drawImage(0, 0, Bundle::Picture("Yoda128"));
        g.end();
        // The mask's dark pixels are the mascot's opaque ones.
        const QImage mask = Bundle::Picture("Yoda128Mask");
        if (!mask.isNull()) {
            QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8);
            alpha.invertPixels();
            mascot.setAlphaChannel(alpha.scaled(128, 128));
        }
        Dizere::YodaPicture = mascot;
    }

    // 18. Timers and search words.
    mw.Ticks0 = platform::Ticks();
    mw.TimerYoda->start();
    mw.TimerLaunch->stop();
    ZuvadResize::SearchWord.clear();
    ZuvadResize::ExcludedWord.clear();

    // 19. Update framework.
    SparkleModule::InitSparkle();

    // 20-21. Show the window, its activation follows; only then the launch timer, so that its
    // chooser never comes before the window or over a box of the start-up. The window has its
    // texts before it shows: a window manager may never activate it.
    mw.SelectFolderDone = false;
    mw.FillTexts();
    mw.show();
    mw.activateWindow();
    // A print server that did not answer is told over the window, never before it.
    if (const QString note = std::exchange(PrintSystemNote, {}); !note.isEmpty())
        ZuvadBasic::WarningBox(note);
    mw.TimerLaunch->start();
}

bool App::Event_CancelClose() {
    return DoClose();
}

bool App::DoClose() {
    // Quitting closes the main window, whose close request comes back here: the answer given
    // stands, the user is not asked a second time.
    if (m_quitting) return false;
    Traitement* run = MW::instance().EnregistreImages;
    if (run) WatchQuitWaits(*run);
    // Another quit during the save at quit stops it, as its close box does.
    if (m_askingToQuit && run && run->IsRunning()) {
        QuitAgain(*run);
        return true;
    }
    // Quitting during a run stops it as Stop does; its end tells what was not saved, then the
    // quit goes on with the save question of the edits still pending.
    if (run && run->IsRunning()) {
        if (!std::exchange(m_quitAfterRun, true)) {
            connect(
                run, &Traitement::Ended, this,
                [this] {
                    m_quitAfterRun = false;
                    m_toldQuitWaits = false;
                    QTimer::singleShot(0, this, [this] { DoClose(); });
                },
                Qt::SingleShotConnection);
            run->RequestStop();
            return true;
        }
        QuitAgain(*run);
        return true;
    }
    if (QuitWaitsForAnAct() || QuitWaitsForLeftActs()) return true;
    m_askingToQuit = true;
    const bool quits = CanYLoadOrQuit();
    m_askingToQuit = false;
    // The save at quit waited for a write the note said the quit waits for: the quit goes on.
    const bool promised = std::exchange(m_toldQuitWaits, false);
    if (quits || std::exchange(m_leftSaveAtQuit, false)) {
        if (Tools::exists()) {
            Tools::instance().hide();
            Tools::instance().close();
        }
        // The last preferences asked for reach the disk before the program ends; a folder read
        // going on ends at once, whatever file it waits for.
        WaitForPreferences();
        MW::LeaveFolderRead();
        platform::LeaveQuestionsAside();
        m_quitting = true;
        platform::Quit();
        m_quitting = false;
        m_leavesActs = false;
        return false;
    }
    UpdateMenus();
    // The program goes on: a later quit tells again what it waits for.
    m_leavesActs = false;
    if (promised) QTimer::singleShot(0, this, [this] { DoClose(); });
    return true;
}

void App::WatchQuitWaits(Traitement& run) {
    if (m_watchedRun == &run) return;
    m_watchedRun = &run;
    // A rename under way on a slow or hung share cannot be undone, and the save at quit waits
    // for every write: a quit that waits for one says so, once.
    connect(&run, &Traitement::WaitingForWrite, this, [this](const QString& name) {
        if ((m_quitAfterRun || m_askingToQuit) && !std::exchange(m_toldQuitWaits, true))
            QuitWaitNote::Tell(name);
    });
    // Quit or the close box during the save at quit.
    connect(&run, &Traitement::QuitAsked, this, [this, &run] {
        if (m_askingToQuit) QuitAgain(run);
    });
    // Gone once the write is back, and at the latest with the run. The save at quit goes on
    // with its next picture, whose write may be told in its turn.
    connect(&run, &Traitement::WaitOver, this, [this, &run] {
        QuitWaitNote::Close();
        if (!run.StopRequested()) m_toldQuitWaits = false;
    });
    connect(&run, &Traitement::Ended, this, [] { QuitWaitNote::Close(); });
}

namespace {

// What the quit's note says of the act it waits for, "%1" for the picture's name.
QString QuitNoteSaying(ActsInFlight::Act act) {
    switch (act) {
    case ActsInFlight::Act::Rename: return ZuvadResize::StrQuitAfterRename;
    case ActsInFlight::Act::Delete: return ZuvadResize::StrQuitAfterDelete;
    case ActsInFlight::Act::Dates: return ZuvadResize::StrQuitAfterDates;
    case ActsInFlight::Act::Crop: return ZuvadResize::StrQuitAfterCrop;
    }
    return {};
}

} // namespace

bool App::QuitWaitsForAnAct() {
    // An act waits for the disk (a rename, a removal, a date, a crop's file): the edits the quit
    // saves follow its answer, or the save would write under a name the act is changing. With
    // nothing to save it is waited for too: the process could not end before the system lets go
    // of it, and the window would be gone meanwhile; a crop's new file the quit would lose. A
    // question that changes nothing is left, unless there are edits to save. A folder read is
    // left by the quit in any case.
    if (!platform::AskingAside() || MW::ReadingFolder()) return false;
    const std::optional<ActsInFlight::Waited> act = ActsInFlight::WaitedFor();
    MW& mw = MW::instance();
    if (!act && !mw.SerieChanged && !mw.IfSerieChanged()) return false;
    if (std::exchange(m_quitAfterAct, true)) {
        // Quit again: the act is left, and the quit goes on once its wait has unwound. Its
        // answer is still taken when it comes (ActsInFlight).
        m_leavesActs = true;
        platform::LeaveQuestionsAside();
        return true;
    }
    if (act)
        QuitWaitNote::Tell(act->name, QuitNoteSaying(act->act));
    else
        QuitWaitNote::Tell(platform::QuestionWaitedFor());
    QuitAfterAct();
    return true;
}

bool App::QuitWaitsForLeftActs() {
    // Left by an earlier quit whose question the user then cancelled: the system may still hold
    // the act, and the process with it once the window is gone. The note says so, as for a
    // write, and the quit goes on once the act has landed, or at once on a further quit.
    if (m_leavesActs) return false;
    const std::optional<ActsInFlight::Waited> act = ActsInFlight::FirstLeft();
    if (!act) return false;
    if (std::exchange(m_quitAfterLeftActs, true)) {
        m_quitAfterLeftActs = false;
        m_leavesActs = true;
        QuitWaitNote::Close();
        return false;
    }
    QuitWaitNote::Tell(act->name, QuitNoteSaying(act->act));
    auto* watch = new QTimer(this);
    watch->setInterval(50);
    connect(watch, &QTimer::timeout, this, [this, watch] {
        if (!m_quitAfterLeftActs) {
            watch->deleteLater();
            return;
        }
        // One landed, another still in the system: the note names that one.
        if (const std::optional<ActsInFlight::Waited> next = ActsInFlight::FirstLeft()) {
            if (QuitWaitNote::Shown()) QuitWaitNote::Tell(next->name, QuitNoteSaying(next->act));
            return;
        }
        watch->deleteLater();
        platform::AfterQuestionsAndBoxes(this, [this] {
            if (!std::exchange(m_quitAfterLeftActs, false)) return;
            QuitWaitNote::Close();
            DoClose();
        });
    });
    watch->start();
    return true;
}

void App::QuitAfterAct() {
    // The act asked the disk again, or brought a box with its answer: that comes first.
    platform::AfterQuestionsAndBoxes(this, [this] {
        if (!std::exchange(m_quitAfterAct, false)) return;
        QuitWaitNote::Close();
        DoClose();
    });
}

void App::QuitAgain(Traitement& run) {
    // Told which write it waits for, the quit waits no longer: the note said a further quit
    // leaves that write to the system. The save at quit's caller then ends the program; after a
    // run the quit goes on as at the run's end.
    if (m_toldQuitWaits && !run.WaitsForWrite().isEmpty()) {
        if (m_askingToQuit) m_leftSaveAtQuit = true;
        run.Leave();
        return;
    }
    run.RequestStop();
}

bool App::CanYLoadOrQuit() {
    MW& mw = MW::instance();
    // Looked for again when the flag reads false: the colour timer's last tick may be older than
    // the last change, or the palette hidden; a change must never go unasked.
    if (!mw.SerieChanged && !mw.IfSerieChanged()) return true;
    const int answer = platform::MsgBox(ZuvadBasic::LastWarningBeforeLiving,
                                        platform::MsgCautionYesNoCancel, ZuvadBasic::Warning + "!");
    if (answer == ZuvadBasic::YesPressed) {
        // The user's marks come back at the run's end, so a failed save leaves them as they were.
        mw.StoreSelected();
        mw.GetListModified(false);
        // Going on only once the changes are on disk: a failed save keeps them pending.
        if (!mw.LastSaveInSourceFolder()) return false;
        mw.SerieChanged = false;
        return true;
    }
    if (answer == ZuvadBasic::NoPressed) {
        mw.SerieChanged = false;
        return true;
    }
    return false;
}
