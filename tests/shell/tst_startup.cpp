// Start-up order, placement, title, the shared workers it keeps, and the quit road with its
// save-changes question.
#include "app/App.h"
#include "app/EditNum.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "crop/Selection.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "render/Tools.h"
#include "support/ChildTest.h"
#include "support/OrdinaryUser.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>

using namespace platform;

namespace {

// Set in the child at the process limit: how many of the shared pool's threads the system gives
// at the start before it refuses one (-1: all of them).
constexpr char LimitChild[] = "STARTUP_LIMIT_CHILD";

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    int m_quits = 0;

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };
        hooks().version = [] { return VersionInfo{2, 1, 3, 7}; };
        hooks().quit = [this] { ++m_quits; };
        hooks().printerExists = [] { return false; }; // whatever this machine has
        QVERIFY(!MW::exists());
        if (qEnvironmentVariableIsSet(LimitChild)) {
            // Qt lets its idle workers go at once, as it does once the program has waited a while.
            QThreadPool::globalInstance()->setExpiryTimeout(0);
            const int had = qEnvironmentVariableIntValue(LimitChild);
            if (had >= 0) RefuseThreadStarts(1, had);
        }
        ModalScript script; // start-up asks nothing
        Startup::Start();
        ForgetThreadRefusals();
        QVERIFY(script.done());
    }

    // Qt's own picture work on the window's thread (a smooth scale of a large picture) hands
    // pieces to Qt's shared pool and waits for every one. Once the program has started, that
    // pool never asks the system for a thread: at the process limit the work is done, also when
    // the system refused the pool some of its threads at the start. Run in a child of its own:
    // its limit stays with it. The child ends as a test program does, leaving nothing behind.
    void sharedWorkersNeverAskForAThreadAgain_data() {
        QTest::addColumn<int>("had");
        QTest::newRow("every one had") << -1;
        QTest::newRow("one had, then refused") << 1;
    }
    void sharedWorkersNeverAskForAThreadAgain() {
        QFETCH(int, had);
        if (qEnvironmentVariableIsSet(LimitChild)) {
            QImage large(2400, 1600, QImage::Format_RGB32);
            large.fill(qRgb(30, 120, 200));
            const testsupport::AsOrdinaryUser nobody;
            QVERIFY(nobody.ok());
            // Below what the user runs already: no new thread for this process.
            const rlimit none{1, 1};
            QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
            const QImage scaled =
                large.scaled(600, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QCOMPARE(scaled.size(), QSize(600, 400));
            return;
        }
        const testsupport::ChildEnd end = testsupport::RunTestInAChild(
            QString("sharedWorkersNeverAskForAThreadAgain:") + QTest::currentDataTag(), LimitChild,
            QString::number(had));
        QVERIFY2(end.ended, "the window's thread waited for a thread the system refused");
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 0);
    }

    // The window has its texts from the start, before any activation: a window manager may show
    // it without activating it.
    void textsBeforeAnyActivation_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        const struct {
            const char* control;
            const char* shown;
        } texts[] = {
            {"PPUnits", "mm,inch,pixels"},
            {"PPMenuSelection", "Select all,Select none"},
            {"PPMenuSizeChoice", "Contact print size,Original size"},
            {"LabelGB", "Contact Print Size"},
            {"LBSourceDir", "Source folder: none"},
            {"LBTargetDir", "Target folder: none"},
            {"ListPict", "S\tPicture name\t\tO"},
        };
        for (const auto& t : texts)
            QTest::newRow(t.control) << QString(t.control) << QString(t.shown);
    }
    void textsBeforeAnyActivation() {
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QVERIFY2(!QApplication::activeWindow(), "the window was activated before the test");
        const QWidget* widget = MW::instance().findChild<QWidget*>(control);
        QString text;
        if (const auto* popup = qobject_cast<const QComboBox*>(widget)) {
            QStringList items;
            for (int i = 0; i < popup->count(); ++i)
                items << popup->itemText(i);
            text = items.join(',');
        } else if (const auto* list = qobject_cast<const Listbox*>(widget)) {
            text = list->InitialValue();
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        }
        QCOMPARE(text, shown);
    }

    void openingHandlerRanBeforeTheApplications() {
        MW& mw = MW::instance();
        // The application's opening overrides what the window's opening set: the size field's
        // maximum and the target folder would be 500 and none had the order been reversed.
        QCOMPARE(mw.EFMaxSize->MaxValue, 5000.0);
        QCOMPARE(mw.EFMaxSize->MinValue, 0.0);
        QCOMPARE(mw.DestinationFolder.AbsolutePath(), DesktopFolderPath());
        QCOMPARE(mw.InitialFolder.AbsolutePath(), PicturesFolderPath());
        // ...and relies on the rest of it: the field's value and change handling.
        QCOMPARE(mw.EFMaxSize->text(), QString("142"));
        QCOMPARE(mw.EFMaxSize->Value, 142.0);
        QCOMPARE(mw.LengthMM, 142 * (25.4 / 72));
        QCOMPARE(mw.CurrentUnit, 0);
        QCOMPARE(mw.APt[0]->X, 10);
        QCOMPARE(mw.APt[1]->Y, 110);
        QVERIFY(mw.ARect->TopLeft == mw.APt[0]);
        QVERIFY(mw.EnregistreImages != nullptr);
        QCOMPARE(&MW::instance(), &mw);
    }

    void placementFollowsTheAvailableArea() {
        QCOMPARE(MW::instance().geometry(), QRect(20, 42, 1240, 748));
        QCOMPARE(App::instance().WindowBarHeight, 20);
    }

    void titleCarriesVersionAndBuild() {
        QCOMPARE(MW::instance().windowTitle(), QString("Lumivane  Version 2.1.3 Build(7)"));
    }

    void openingStepsLeaveTheirState() {
        App& app = App::instance();
        MW& mw = MW::instance();
        QCOMPARE(ZuvadBasic::TE, QString("UTF-8"));
        QCOMPARE(app.PrefFile,
                 PreferencesFolderPath() + "Corvelle" + QDir::separator() + "MacPrefsLumivane.txt");
        QVERIFY(QDir(PreferencesFolderPath() + "Corvelle").exists());
        app.WaitForPreferences();
        QVERIFY(QFile::exists(app.PrefFile)); // a first start writes the defaults
        QCOMPARE(app.PrefVersion, 4);
        QCOMPARE(app.Longueur, 109.0);
        QCOMPARE(app.Orientation, 1);
        QCOMPARE(app.PrintFont, QString("Geneva"));
        QCOMPARE(ZuvadBasic::Warning, QString("Warning"));
        QCOMPARE(app.ScalePrint, 25.4 / 72);
        // No printer: the portrait fallback page of 559 x 783 less the margin of 5.
        QVERIFY(!app.PrinterExist);
        QCOMPARE(app.MaxSizeInPixels, 554);
        QVERIFY(!mw.ShowCatch);
        QCOMPARE(mw.ContactSizeChoice, 0);
        QVERIFY(!mw.SelectFolderDone);
        QVERIFY(mw.TimerLaunch->isActive());
        QVERIFY(mw.TimerYoda->isActive());
        QCOMPARE(mw.BackColor(), QColor(0x32, 0x19, 0x00));
        QVERIFY(mw.WinHasBackColor);
        QCOMPARE(mw.TextColor, QColor(0xFF, 0xFF, 0xFF));
        QVERIFY(mw.isVisible());
    }

    void quitWithoutChangesAsksNothing() {
        ModalScript script;
        MW::instance().SerieChanged = false;
        const int before = m_quits;
        QVERIFY(!App::instance().DoClose());
        QCOMPARE(m_quits, before + 1);
        QVERIFY(script.done());
        QVERIFY(!Tools::instance().isVisible());
    }

    void quitTable_data() {
        QTest::addColumn<int>("answer");
        // No picture, a changed one, or a changed one whose file has gone.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("changesStay");
        QTest::newRow("Cancel keeps running") << int(AnswerCancel) << "" << true << true;
        QTest::newRow("No quits without saving") << int(AnswerNo) << "" << false << false;
        QTest::newRow("Yes with a save that succeeds quits")
            << int(AnswerYes) << "changed" << false << false;
        // Quitting then would lose the changes the save could not write.
        QTest::newRow("Yes with a failed save keeps running")
            << int(AnswerYes) << "gone" << true << true;
    }
    void quitTable() {
        QFETCH(int, answer);
        QFETCH(QString, picture);
        QFETCH(bool, cancelled);
        QFETCH(bool, changesStay);
        MW& mw = MW::instance();
        QTemporaryDir folder;
        if (!picture.isEmpty()) {
            QImage red(8, 6, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(folder.filePath("a.png")));
            ModalScript load;
            load.expectFolder(folder.path());
            mw.DoSelectSourceFolder();
            QVERIFY(load.done());
            Dizere::Pictures[0].ImageData.Invert = true;
            if (picture == "gone") QVERIFY(QFile::remove(folder.filePath("a.png")));
        }
        mw.SerieChanged = true;
        const int before = m_quits;
        ModalScript script;
        script.expectMessage(answer);
        if (picture == "gone") script.expectMessage(AnswerOk); // the picture not saved
        QCOMPARE(App::instance().DoClose(), cancelled);
        QVERIFY(script.done());
        const ModalRequest& box = script.requests().first();
        QCOMPARE(box.text, QString("Do you want to save your changes ?"));
        QCOMPARE(box.title, QString("Warning!"));
        QCOMPARE(box.code, 51);
        QCOMPARE(m_quits, before + (cancelled ? 0 : 1));
        QCOMPARE(mw.SerieChanged, changesStay);
        // Saved before the quit, back beside its source.
        if (picture == "changed") QVERIFY(QFile::exists(folder.filePath("a.jpg")));
    }

    void cancelledQuitAsksAgainNextTime() {
        MW& mw = MW::instance();
        mw.SerieChanged = true;
        // Quitting closes the main window, whose close request takes the same road again.
        bool secondPassCancelled = true;
        hooks().quit = [&] {
            ++m_quits;
            secondPassCancelled = mw.Event_CancelClose(true);
        };
        ModalScript script;
        script.expectMessage(AnswerCancel).expectMessage(AnswerNo);
        QVERIFY(App::instance().DoClose());
        QVERIFY(!App::instance().DoClose());
        hooks().quit = [this] { ++m_quits; };
        // The second pass asks nothing.
        QVERIFY(script.done());
        QVERIFY(!secondPassCancelled);
    }
};

LUMIVANE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
