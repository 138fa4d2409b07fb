// A quit that must wait for a write still in the system says which file, once, and answers every
// further Quit and close box; a write called off before its rename is never waited for; and
// nothing of a run happens after its report.
#include "app/App.h"
#include "app/EditNum.h"
#include "app/MainMenuBar.h"
#include "app/QuitWaitNote.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "crop/Selection.h"
#include "dates/WChangeDate.h"
#include "heldinput/QueuedInput.h"
#include "listedit/DialogYesNo.h"
#include "listedit/RenameDlg.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/LateChanges.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/FileOps.h"
#include "platform/KeyString.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/PathLine.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/ChildTest.h"
#include "support/PrintFixtures.h"
#include "support/PrivateCups.h"
#include "support/ProgramFixtures.h"
#include "support/SaveRunFixtures.h"
#include "support/SlowOpen.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace platform;
using namespace testsupport;

Q_DECLARE_METATYPE(platform::FileOp)

namespace {

// Every entry of the folder, hidden ones too, with a digest of its content.
QMap<QString, QByteArray> folderState(const QString& folder) {
    QMap<QString, QByteArray> state;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        state[name] = file.open(QIODevice::ReadOnly)
                          ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                          : QByteArray();
    }
    return state;
}

// Ctrl+Q pressed in the main window, as the user presses it after clicking back into it.
void pressQuit() {
    MW& mw = MW::instance();
    QApplication::setActiveWindow(&mw);
    QTest::keyClick(&mw, Qt::Key_Q, Qt::ControlModifier);
}

// Steps run from a timer in whatever event loop is running, each once its condition holds.
class Steps : public QObject {
public:
    void add(std::function<bool()> ready, std::function<void()> act) {
        m_steps.append({std::move(ready), std::move(act)});
    }
    void start() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_steps.isEmpty() || !m_steps.first().first()) return;
            m_steps.takeFirst().second();
        });
        m_timer.start();
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    QTimer m_timer;
    QList<std::pair<std::function<bool()>, std::function<void()>>> m_steps;
};

// a.jpg and b.jpg in folder, read as the user reads them, a.jpg current and shown.
bool loadAAndB(const QString& folder) {
    return writePicture(QDir(folder).filePath("a.jpg"), "JPEG") &&
           writePicture(QDir(folder).filePath("b.jpg"), "JPEG") && loadFolder(folder) &&
           testsupport::WaitShown();
}

// The dialog of an act on a.jpg answered as the user answers it: rename to zz_renamed, delete,
// a date.
void expectTheActsDialog(const QString& act, ModalScript& script) {
    if (act == "rename")
        script.expectDialog([](QDialog*) {
            RenameDlg::instance().EFNewName->setText("zz_renamed");
            RenameDlg::instance().PBOk->click();
        });
    else if (act == "delete")
        script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
    else if (act == "dates")
        script.expectDialog([](QDialog*) {
            WChangeDate::instance().IciDateModification =
                QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7), Qt::UTC);
            WChangeDate::instance().PBOk->click();
        });
}

// The act on a.jpg, the current picture, as the user starts it.
void actOnTheFirstPicture(const QString& act) {
    MW& mw = MW::instance();
    if (act == "rename") {
        mw.RenameThisRow();
    } else if (act == "delete") {
        mw.DeleteThisRow();
    } else if (act == "dates") {
        mw.ChangesDates();
    } else if (act == "rename all") {
        App::instance()._MenuRenameAll_Action();
    } else {
        Tools::instance().DoBBCatch();
        mw.APt[0]->Set(2, 2);
        mw.APt[1]->Set(20, 16);
        mw.Event_KeyDown(QString(QChar(KeyReturn)));
    }
}

// Ctrl+Q once an act waits in the system, and again once the quit's note names it: the act is
// left to the system.
void quitTwiceOnceHeld(Steps& steps) {
    const auto quit = [] {
        heldinput::QueueKey(&MW::instance(), Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
    };
    steps.add([] { return heldCount() == 1; }, quit);
    steps.add([] { return QuitWaitNote::Shown() != nullptr; }, quit);
}

} // namespace

class TestQuitWaits : public QObject {
    Q_OBJECT
    int m_quits = 0;

    // The act on a.jpg (the current picture), whose operation the share holds, left by a second
    // Quit; the save question that follows (b.jpg's edit) is cancelled, or answered as given:
    // the program goes on with the act still in the system. The caller lets the hold go.
    bool leaveAnAct(const QString& act, FileOp op, const QString& folder,
                    const QList<int>& answers = {AnswerCancel}) {
        record("b.jpg").Invert = true;
        ModalScript script;
        App::instance().WaitForPreferences();
        holdNext(op, act == "crop" ? QString() : QDir(folder).filePath("a.jpg"));
        Steps steps;
        quitTwiceOnceHeld(steps);
        steps.start();
        const int quits = m_quits;
        expectTheActsDialog(act, script);
        for (const int answer : answers) // save the changes before quitting? and what follows
            script.expectMessage(answer);
        actOnTheFirstPicture(act);
        const bool left = QTest::qWaitFor(
            [&] { return steps.done() && script.pending() == 0 && !platform::AskingAside(); },
            15000);
        QCoreApplication::processEvents();
        return left && script.done() && heldCount() == 1 && m_quits == quits &&
               ActsInFlight::LeftCount() == 1;
    }

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [] {};
        hooks().quit = [this] { ++m_quits; };
        // A print asks no print server of the machine's.
        testsupport::PrivateCups::Use("/dev/null/no-server");
        QVERIFY(testsupport::StartProgram());
    }

    void cleanup() {
        {
            ModalScript quiet;
            clearFileFailures(); // held, and chosen but not taken
            QVERIFY(waitForRunEnd());
            QCoreApplication::processEvents();
            // An act left and let go lands within its test.
            QTRY_COMPARE_WITH_TIMEOUT(ActsInFlight::LeftCount(), 0, 10000);
        }
        QuitWaitNote::Close();
        if (auto* deadline = MW::instance().EnregistreImages->findChild<QTimer*>("StopDeadline"))
            deadline->setInterval(1000);
        for (int i = 0; i < Dizere::Pictures.size(); ++i)
            MW::instance().InitChanges(i);
        MW::instance().SerieChanged = false;
        QCoreApplication::processEvents();
        QCOMPARE(testsupport::Watchdog::Live(), 0);
    }

    // Quit while a.jpg's write back is in the system; b.jpg waits its turn. Where the quit must
    // wait (a rename issued), one note names the file, the save at quit's with no further key
    // (it waits for its writes unstopped). Once told, a further quit, by Ctrl+Q or by the close
    // box, the note closed or not, waits no longer: the write is left to the system, the run ends
    // without its report, and the quit goes on (after a run, with the question of b.jpg's edit;
    // in the save at quit, whose question was answered, at once). A write called off before its
    // rename is not waited for: the quit goes at once, and the end does not join its thread.
    void aQuitWaitsForAWriteUntilQuitAgain_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("further");
        QTest::newRow("rename held, Quit during the run, Ctrl+Q") << "quit" << "key";
        QTest::newRow("rename held, Stop then Quit, close box") << "stop, quit" << "close box";
        QTest::newRow("rename held, the save at quit, Ctrl+Q") << "save at quit" << "key";
        QTest::newRow("rename held, the save at quit, note closed, close box")
            << "save at quit" << "note closed, close box";
        QTest::newRow("fsync held and called off, then Quit") << "stop, called off, quit" << "";
    }
    void aQuitWaitsForAWriteUntilQuitAgain() {
        QFETCH(QString, road);
        QFETCH(QString, further);
        const bool waits = !further.isEmpty();
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.jpg"), "JPEG"));
        QVERIFY(writePicture(source.filePath("b.jpg"), "JPEG"));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        Tools::instance().show();
        record("a.jpg").Rotation = 90;
        record("b.jpg").Invert = true;
        const QMap<QString, QByteArray> before = folderState(source.path());
        Traitement* run = mw.EnregistreImages;
        const bool saveAtQuit = road == "save at quit";

        const int quits = m_quits;
        ModalScript script;
        if (saveAtQuit) script.expectMessage(AnswerYes); // save the changes before quitting?
        if (!waits) script.expectMessage(AnswerOk);      // the report: b.jpg not saved
        // After a run the quit goes on: b.jpg's edit is still pending.
        if (!saveAtQuit) script.expectMessage(AnswerNo);
        QMap<QString, QByteArray> atTheReport;
        int heldAtTheReport = -1;
        // Heard within this test only: a run a failed test left ends in cleanup().
        const QObject thisTest;
        connect(run, &Traitement::Ended, &thisTest, [&] {
            atTheReport = folderState(source.path());
            heldAtTheReport = heldCount();
        }, Qt::SingleShotConnection);
        holdNext(waits ? FileOp::Commit : FileOp::Write, source.filePath("a.jpg"));

        const int toldBefore = QuitWaitNote::Told();
        QString noteText;
        int toldAtFirst = -1;
        bool goneOnOk = true;
        int quitsOnFurther = -1, heldOnFurther = -1;
        bool runningOnFurther = true, noteOnFurther = true;
        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(1, workersAhead());
        Steps steps;
        steps.add([&] {
            return heldCount() == 1 && Traitement::RendersStarted() - rendersBefore >= 1 + ahead;
        }, [&] {
            if (road.startsWith("stop")) QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
            if (road == "quit" || road == "stop, quit") App::instance().DoClose();
        });
        if (waits) {
            steps.add([] { return QuitWaitNote::Shown() != nullptr; }, [&] {
                noteText = QuitWaitNote::Shown()->text();
                toldAtFirst = QuitWaitNote::Told() - toldBefore;
                if (further.startsWith("note closed")) {
                    QTest::mouseClick(QuitWaitNote::Shown()->button(QMessageBox::Ok),
                                      Qt::LeftButton);
                    goneOnOk = QuitWaitNote::Shown() == nullptr;
                }
                if (further.endsWith("close box"))
                    heldinput::SendCloseBox(&MW::instance());
                else
                    pressQuit();
                // After a run the quit's question comes from the event loop: the run is over.
                runningOnFurther = run->IsRunning();
                noteOnFurther = QuitWaitNote::Shown() != nullptr;
                heldOnFurther = heldCount();
            });
        }
        steps.start();
        // A quit nobody answers would hold the save at quit for good: let the write go, and the
        // steps not taken fail the test.
        const testsupport::Watchdog watchdog(10000, "let the held write go: the quit never landed",
                                             [] { releaseHeld(); });
        if (saveAtQuit) {
            // The save at quit left, its caller quits.
            QVERIFY(!App::instance().DoClose());
            quitsOnFurther = m_quits - quits;
        } else {
            App::instance()._MenuSave_Action();
        }
        if (!waits) {
            // Called off at the deadline: the run ends with the write still in the system.
            QVERIFY(waitForRunEnd());
            QCOMPARE(heldCount(), 1);
            QVERIFY(!App::instance().DoClose()); // quits at once
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 15000);
        // After a run the quit came from the event loop, the write still held.
        if (waits && !saveAtQuit) {
            quitsOnFurther = m_quits - quits;
            heldOnFurther = std::min(heldOnFurther, heldCount());
        }
        QVERIFY(steps.done());
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        QVERIFY(!QuitWaitNote::Shown());

        if (waits) {
            QCOMPARE(noteText, "a.jpg" + ZuvadResize::StrQuitAfterWrite);
            QCOMPARE(toldAtFirst, 1);
            QVERIFY(goneOnOk);
            QCOMPARE(QuitWaitNote::Told() - toldBefore, 1);
            // The further quit ended the run and the program without the write.
            QVERIFY(!runningOnFurther);
            QVERIFY(!noteOnFurther);
            QCOMPARE(heldOnFurther, 1);
            QCOMPARE(quitsOnFurther, 1);
            QCOMPARE(heldAtTheReport, 1);
            QVERIFY(!run->NotSaved().isEmpty());
            QCOMPARE(run->NotSaved().first(),
                     QString("a.jpg (" + ZuvadResize::StrReasonNoAnswer + ")"));
            // Its end did not wait for it either.
            using WriteWatcher = QFutureWatcher<imaging::JpegWriteResult>;
            testsupport::Watchdog end(5000, "let the held write go: the end joined its thread",
                                      [] { releaseHeld(); }, testsupport::Watchdog::On::OwnThread);
            const bool joined = run->Shutdown();
            const int heldAtTheEnd = heldCount();
            end.Stop();
            QVERIFY(!joined);
            QCOMPARE(heldAtTheEnd, 1);
            const qsizetype watchers = run->findChildren<WriteWatcher*>().size();
            releaseHeld();
            // The rename lands in the system's time, not the program's.
            QTRY_COMPARE(run->findChildren<WriteWatcher*>().size(), watchers - 1);
            const QSize written = QImage(source.filePath("a.jpg")).size();
            QVERIFY(written.height() > written.width());
            QTRY_VERIFY(run->Idle());
            return;
        }
        QCOMPARE(QuitWaitNote::Told(), toldBefore);
        // The end leaves the called-off write to itself: it is still held when the end
        // returns; a join would return only once the watchdog let it go.
        using WriteWatcher = QFutureWatcher<imaging::JpegWriteResult>;
        const qsizetype watchers = run->findChildren<WriteWatcher*>().size();
        testsupport::Watchdog end(5000, "let the held write go: the end joined its thread",
                                  [] { releaseHeld(); }, testsupport::Watchdog::On::OwnThread);
        const bool joined = run->Shutdown();
        const int heldAtTheEnd = heldCount();
        end.Stop();
        releaseHeld();
        QVERIFY(!joined);
        QCOMPARE(heldAtTheEnd, 1);
        // Once back (the run's watch on it gone), it leaves nothing.
        QTRY_COMPARE(run->findChildren<WriteWatcher*>().size(), watchers);
        QCOMPARE(folderState(source.path()), before);
        // A called-off write may not be back before the report.
        QCOMPARE(heldAtTheReport, 1);
        QTRY_VERIFY(run->Idle());
        QCoreApplication::processEvents();
        QCOMPARE(folderState(source.path()), atTheReport);
        QCOMPARE(script.requests().at(0).text,
                 "2 checked picture(s) not saved: a.jpg (stopped), " + leftByAStop({"b.jpg"}, ahead));
    }

    // The program's end beside a write called off in its flush, which never comes back: the
    // process ends, in a process of its own, with the folder as it was. Joined, it would hang
    // until the watchdog kills it.
    void theProcessEndsBesideACalledOffWrite() {
        const QByteArray child = qgetenv("QUITWAITS_END_IN");
        if (!child.isEmpty()) {
            const QString folder = QString::fromLocal8Bit(child);
            QVERIFY(loadFolder(folder));
            record("a.jpg").Rotation = 90;
            ModalScript script;
            script.expectMessage(AnswerOk); // the report: a.jpg not saved
            holdNext(FileOp::Write, QDir(folder).filePath("a.jpg"));
            App::instance()._MenuSave_Action();
            QTRY_COMPARE(heldCount(), 1);
            QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
            QVERIFY(waitForRunEnd());
            QVERIFY(script.done());
            QCOMPARE(heldCount(), 1);
            const int code = Startup::EndProgram(7);
            std::_Exit(code == 7 ? 8 : 9); // returned instead of ending the process
        }
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.jpg"), "JPEG"));
        const QMap<QString, QByteArray> before = folderState(source.path());
        const testsupport::ChildEnd end = testsupport::RunTestInAChild(
            "theProcessEndsBesideACalledOffWrite", "QUITWAITS_END_IN", source.path());
        QVERIFY(end.ended);
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 7);
        QCOMPARE(folderState(source.path()), before);
    }

    // A contact save into a folder whose rename never comes back: the first quit says which
    // file it waits for, a further one ends the program, in a process of its own, with the
    // rename still in the system. Waited for, the end would hang until the watchdog kills it.
    // What the write left in the folder goes at the next read of it.
    void aSecondQuitEndsBesideARenameThatNeverLands() {
        const QByteArray child = qgetenv("QUITWAITS_LEFT_IN");
        const auto sourceIn = [](const QString& folder) { return QDir(folder).filePath("source"); };
        const auto targetIn = [](const QString& folder) { return QDir(folder).filePath("target"); };
        if (!child.isEmpty()) {
            const QString folder = QString::fromLocal8Bit(child);
            QVERIFY(loadFolder(sourceIn(folder)));
            MW& mw = MW::instance();
            mw.ContactSizeChoice = 0;
            ModalScript script;
            script.expectFolder(targetIn(folder));
            holdNext(FileOp::Commit, QDir(targetIn(folder)).filePath("a.jpg"));
            mw.PBSelectTargetFolder_Action();
            QTRY_COMPARE(heldCount(), 1);
            const int quits = m_quits;
            QVERIFY(App::instance().DoClose());
            QTRY_VERIFY(QuitWaitNote::Shown());
            QCOMPARE(m_quits, quits);
            App::instance().DoClose();
            QTRY_COMPARE(m_quits, quits + 1);
            QVERIFY(script.done()); // no report
            QCOMPARE(heldCount(), 1);
            const int code = Startup::EndProgram(7);
            std::_Exit(code == 7 ? 8 : 9); // returned instead of ending the process
        }
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("source") && QDir(folder.path()).mkdir("target"));
        QVERIFY(writePicture(QDir(sourceIn(folder.path())).filePath("a.png")));
        QVERIFY(writePicture(QDir(targetIn(folder.path())).filePath("b.png")));
        const testsupport::ChildEnd end = testsupport::RunTestInAChild(
            "aSecondQuitEndsBesideARenameThatNeverLands", "QUITWAITS_LEFT_IN", folder.path());
        QVERIFY(end.ended);
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 7);
        // The new file, whole, under the program's own temporary name, beside what was there.
        const QString target = targetIn(folder.path());
        const QStringList left = folderState(target).keys();
        QCOMPARE(left.size(), 2);
        QVERIFY2(left.first().startsWith(".lumivane-tmp-"), qPrintable(left.first()));
        const int swept = MW::FolderSweeps();
        QVERIFY(loadFolder(target));
        QTRY_COMPARE(MW::FolderSweeps(), swept + 1);
        QCOMPARE(folderState(target).keys(), QStringList{"b.png"});
    }

    // Stop while the write is in its flush, then the rename issued before the deadline: the
    // deadline cannot call it off, so the run waits for it and its report tells it saved; the
    // folder at the report is the folder at the end.
    void theStopDeadlineWaitsForARenameIssued() {
        QTemporaryDir source, target;
        QVERIFY(writePicture(source.filePath("a.png")));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;
        Traitement* run = mw.EnregistreImages;
        auto* deadline = run->findChild<QTimer*>("StopDeadline");
        QVERIFY(deadline);
        // The deadline comes when the test says, not before the rename is issued.
        deadline->setInterval(600000);

        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk);
        QMap<QString, QByteArray> atTheReport;
        int heldAtTheReport = -1;
        // Heard within this test only: a run a failed test left ends in cleanup().
        const QObject thisTest;
        connect(run, &Traitement::Ended, &thisTest, [&] {
            atTheReport = folderState(target.path());
            heldAtTheReport = heldCount();
        }, Qt::SingleShotConnection);
        const QString a = target.filePath("a.jpg");
        holdNext(FileOp::Write, a);
        holdNext(FileOp::Commit, a);
        QSignalSpy waiting(run, &Traitement::WaitingForWrite);
        mw.PBSelectTargetFolder_Action();
        QTRY_COMPARE(heldCount(), 1);
        QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
        QVERIFY(deadline->isActive());
        releaseHeld();
        QTRY_COMPARE(run->WaitsForWrite(), QString("a.jpg"));
        QTRY_COMPARE(heldCount(), 1);
        QCOMPARE(waiting.count(), 0);
        deadline->setInterval(0);
        QTRY_COMPARE(waiting.count(), 1);
        QCOMPARE(waiting.first().first().toString(), QString("a.jpg"));
        QVERIFY(run->IsRunning());
        releaseHeld();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(heldAtTheReport, 0);
        QCOMPARE(script.requests().last().text, report(1, target.path()));
        QTRY_VERIFY(run->Idle());
        QCoreApplication::processEvents();
        QCOMPARE(folderState(target.path()), atTheReport);
        QCOMPARE(atTheReport.keys(), QStringList{"a.jpg"});
    }

    // A save into a folder whose new file's making, flush or rename does not answer: the count
    // line names the target file while the run waits for it, and counts again once it is back.
    // Stopped, a write called off in its silence is told as not answering, not as stopped.
    void aWriteThatDoesNotAnswerIsNamed_data() {
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<QString>("reported"); // what the report says of a.jpg, empty: saved
        QTest::newRow("create") << FileOp::Create << "a.png (" + ZuvadResize::StrReasonNoAnswer + ")";
        QTest::newRow("flush") << FileOp::Write << "a.png (" + ZuvadResize::StrReasonNoAnswer + ")";
        QTest::newRow("rename") << FileOp::Commit << "";
    }
    void aWriteThatDoesNotAnswerIsNamed() {
        QFETCH(FileOp, op);
        QFETCH(QString, reported);
        QTemporaryDir source, target;
        QVERIFY(writePicture(source.filePath("a.png")));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;
        Tools::instance().show();
        const QString counted = mw.STNbrPict->text();

        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk);
        holdNext(op, QDir(target.path()).filePath("a.jpg"));
        const testsupport::Watchdog watchdog(20000, "let the held write go: never named",
                                             [] { releaseHeld(); });
        mw.PBSelectTargetFolder_Action();
        QTRY_COMPARE(heldCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(mw.STNbrPict->text(), ZuvadResize::StrWaitingFor + "a.jpg", 10000);
        QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
        if (reported.isEmpty()) {
            // A rename issued is waited for: once back, the picture is saved.
            QTRY_COMPARE(mw.EnregistreImages->WaitsForWrite(), QString("a.jpg"));
            releaseHeld();
        }
        QVERIFY(waitForRunEnd());
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        QCOMPARE(mw.STNbrPict->text(), counted);
        QCOMPARE(script.requests().last().text,
                 report(reported.isEmpty() ? 1 : 0, target.path(),
                        reported.isEmpty() ? QString() : "1 checked picture(s) not saved: " + reported));
        releaseHeld();
        QTRY_VERIFY(mw.EnregistreImages->Idle());
    }

    // Quit while an act on the current picture waits for the disk, its edit pending: the quit
    // waits for the act's answer, its note naming the act and the file, then asks its question,
    // and Yes saves the edit where the act left the picture. Quitting at once would save it under
    // its old name while the act moves or removes the file. A crop waits so with nothing else to
    // save too: the quit would lose its new file.
    void theSaveAtQuitFollowsAnActThatWaits_data() {
        QTest::addColumn<QString>("act");
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<bool>("edits");
        QTest::newRow("rename") << "rename" << FileOp::Rename << true;
        QTest::newRow("delete") << "delete" << FileOp::Remove << true;
        QTest::newRow("dates") << "dates" << FileOp::SetTime << true;
        QTest::newRow("crop") << "crop" << FileOp::Commit << true;
        QTest::newRow("crop, nothing else to save") << "crop" << FileOp::Commit << false;
        // Left, the act would keep the process until the system lets go of it, the window gone.
        QTest::newRow("rename, nothing to save") << "rename" << FileOp::Rename << false;
        QTest::newRow("delete, nothing to save") << "delete" << FileOp::Remove << false;
        QTest::newRow("dates, nothing to save") << "dates" << FileOp::SetTime << false;
    }
    void theSaveAtQuitFollowsAnActThatWaits() {
        QFETCH(QString, act);
        QFETCH(FileOp, op);
        QFETCH(bool, edits);
        QTemporaryDir source;
        QVERIFY(loadAAndB(source.path()));
        MW& mw = MW::instance();
        QCOMPARE(Dizere::Pictures.at(mw.GetCellTag(mw.LastRow, 0)).ImageData.NewName,
                 QString("a.jpg"));
        record("a.jpg").Invert = edits;
        record("b.jpg").Invert = edits;
        const QColor inverted = QColor(255 - 200, 255 - 120, 255 - 40);

        const int quits = m_quits;
        int quitsWhileHeld = -1;
        QString noteWhileHeld;
        ModalScript script;
        expectTheActsDialog(act, script);
        if (edits) script.expectMessage(AnswerYes); // save the changes before quitting?
        // The crop's new file is the next whole write: its name comes with the time.
        App::instance().WaitForPreferences();
        holdNext(op, act == "crop" ? QString() : source.filePath("a.jpg"));
        const testsupport::Watchdog watchdog(20000, "let the held act go: the quit never came",
                                             [] { releaseHeld(); });
        Steps steps;
        steps.add([] { return heldCount() == 1; }, [&] {
            heldinput::QueueKey(&mw, Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
        });
        steps.add([] { return QuitWaitNote::Shown() != nullptr; }, [&] {
            noteWhileHeld = QuitWaitNote::Shown()->text();
            quitsWhileHeld = m_quits - quits;
            releaseHeld();
        });
        steps.start();
        actOnTheFirstPicture(act);
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 15000);
        QVERIFY(steps.done());
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        QCOMPARE(quitsWhileHeld, 0);
        const QString saying = act == "rename"   ? ZuvadResize::StrQuitAfterRename
                               : act == "delete" ? ZuvadResize::StrQuitAfterDelete
                               : act == "dates"  ? ZuvadResize::StrQuitAfterDates
                                                 : ZuvadResize::StrQuitAfterCrop;
        QCOMPARE(noteWhileHeld, saying.arg("a.jpg"));
        QVERIFY(!QuitWaitNote::Shown());

        QStringList files = QDir(source.path()).entryList(QDir::Files | QDir::Hidden);
        const QString kept = act == "rename" ? "zz_renamed.jpg" : "a.jpg";
        if (act == "crop") {
            QCOMPARE(files.size(), 3);
            QCOMPARE(mw.NbrImages, 3);
            files.removeIf([](const QString& name) { return name != "a.jpg" && name != "b.jpg"; });
        }
        if (act == "delete") {
            QCOMPARE(files, QStringList{"b.jpg"});
        } else {
            QStringList expected{kept, "b.jpg"};
            expected.sort();
            QCOMPARE(files, expected);
            QVERIFY(!record(kept).IfPictureChanged());
            if (edits) {
                const QColor written = QImage(source.filePath(kept)).pixelColor(5, 5);
                QVERIFY2(std::abs(written.red() - inverted.red()) < 8 &&
                             std::abs(written.blue() - inverted.blue()) < 8,
                         qPrintable(written.name()));
            }
        }
        QVERIFY(!record("b.jpg").IfPictureChanged());
    }

    // A second Quit leaves the act on a.jpg while the system still holds it, and Yes to the save
    // question follows: the save at quit writes no picture whose file the act may still move or
    // remove, and names it, with why; b.jpg is saved. When the act lands, the list follows it, as
    // the act would have made it follow: the renamed picture under its new name (its edit still
    // pending), the deleted one gone, the crop's new picture listed.
    void anActLeftByASecondQuitIsTakenWhenItLands_data() {
        QTest::addColumn<QString>("act");
        QTest::addColumn<FileOp>("op");
        QTest::newRow("rename") << "rename" << FileOp::Rename;
        QTest::newRow("delete") << "delete" << FileOp::Remove;
        QTest::newRow("crop") << "crop" << FileOp::Commit;
    }
    void anActLeftByASecondQuitIsTakenWhenItLands() {
        QFETCH(QString, act);
        QFETCH(FileOp, op);
        QTemporaryDir source;
        QVERIFY(loadAAndB(source.path()));
        MW& mw = MW::instance();
        record("a.jpg").Invert = true;
        record("b.jpg").Invert = true;
        const QMap<QString, QByteArray> before = folderState(source.path());
        Traitement* run = mw.EnregistreImages;

        const int quits = m_quits;
        ModalScript script;
        expectTheActsDialog(act, script);
        script.expectMessage(AnswerYes); // save the changes before quitting?
        // The report: a.jpg not saved. A crop moves no listed file: both are saved, the quit
        // goes on.
        if (act != "crop") script.expectMessage(AnswerOk);
        App::instance().WaitForPreferences();
        holdNext(op, act == "crop" ? QString() : source.filePath("a.jpg"));
        const testsupport::Watchdog watchdog(20000, "let the held act go: the quit never came",
                                             [] { releaseHeld(); });
        Steps steps;
        quitTwiceOnceHeld(steps);
        steps.start();
        actOnTheFirstPicture(act);
        QTRY_VERIFY_WITH_TIMEOUT(steps.done() && script.pending() == 0 && !run->IsRunning(), 15000);
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        QCOMPARE(heldCount(), 1); // the act is still in the system
        const QMap<QString, QByteArray> atTheEnd = folderState(source.path());
        QVERIFY(atTheEnd.value("b.jpg") != before.value("b.jpg"));
        if (act == "crop") {
            QTRY_COMPARE(m_quits, quits + 1);
            QVERIFY(atTheEnd.value("a.jpg") != before.value("a.jpg"));
        } else {
            // Not saved, and never written under its old name.
            QCOMPARE(m_quits, quits);
            QCOMPARE(atTheEnd.value("a.jpg"), before.value("a.jpg"));
            QCOMPARE(script.requests().last().text,
                     "1" + ZuvadResize::StrNotSavedCount + "a.jpg (" +
                         (act == "rename" ? ZuvadResize::StrReasonStillRenamed
                                          : ZuvadResize::StrReasonStillDeleted) +
                         ")");
        }

        releaseHeld();
        if (act == "rename") {
            QTRY_VERIFY(testsupport::RowNames().contains("zz_renamed.jpg"));
            QCOMPARE(testsupport::RowNames(), (QStringList{"b.jpg", "zz_renamed.jpg"}));
            QVERIFY(record("zz_renamed.jpg").Invert);
            QCOMPARE(folderState(source.path()).value("zz_renamed.jpg"), before.value("a.jpg"));
        } else if (act == "delete") {
            QTRY_COMPARE(mw.NbrImages, 1);
            QCOMPARE(testsupport::RowNames(), QStringList{"b.jpg"});
            QCOMPARE(mw.LastRow, 0);
            QVERIFY(!QFile::exists(source.filePath("a.jpg")));
        } else {
            QTRY_COMPARE(mw.NbrImages, 3);
            QCOMPARE(folderState(source.path()).size(), 3);
        }
    }

    // A deletion left by a second Quit, the save question then cancelled, or answered Yes with
    // a.jpg's edit, which the save leaves (its file is still being deleted): the check marks the
    // user had come back at once, as an answered deletion puts them back, and the count line
    // counts the rows checked; when the deletion lands, the deleted picture's mark goes with it.
    void aDeletionLeftByAQuitPutsTheMarksBack_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Yes, a.jpg not saved") << true;
    }
    void aDeletionLeftByAQuitPutsTheMarksBack() {
        QFETCH(bool, save);
        QTemporaryDir source;
        for (const QString& name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(writePicture(source.filePath(name), "JPEG"));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        QVERIFY(testsupport::WaitShown());
        // The user unchecks c.jpg with a click on its box, then makes a.jpg current.
        platform::Listbox* list = mw.ListPict;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(2, 0)).center());
        QCOMPARE(testsupport::CheckedNames(), (QStringList{"a.jpg", "b.jpg"}));
        list->SetSelected(0, true);
        mw.ListPict_Change();
        QCOMPARE(mw.LastRow, 0);
        QVERIFY(testsupport::WaitShown());
        const QString counted = ZuvadResize::StrNbrImages + "/%1" + ZuvadResize::StrSelected;

        const testsupport::Watchdog watchdog(20000, "let the held deletion go: never left",
                                             [] { releaseHeld(); });
        if (save) record("a.jpg").Invert = true;
        QVERIFY(leaveAnAct("delete", FileOp::Remove, source.path(),
                           save ? QList<int>{AnswerYes, AnswerOk} : QList<int>{AnswerCancel}));
        QTRY_VERIFY(!MW::instance().EnregistreImages->IsRunning());
        QCOMPARE(testsupport::CheckedNames(), (QStringList{"a.jpg", "b.jpg"}));
        QVERIFY(record("a.jpg").Selected && record("b.jpg").Selected && !record("c.jpg").Selected);
        QCOMPARE(mw.STNbrPict->text(), "3" + counted.arg(2));

        releaseHeld();
        QTRY_COMPARE(mw.NbrImages, 2);
        QVERIFY(!QFile::exists(source.filePath("a.jpg")));
        QCOMPARE(testsupport::RowNames(), (QStringList{"b.jpg", "c.jpg"}));
        QCOMPARE(testsupport::CheckedNames(), QStringList{"b.jpg"});
        QCOMPARE(mw.STNbrPict->text(), "2" + counted.arg(1));
    }

    // An act left by a second Quit whose question was cancelled may still be in the system when
    // the user quits again with nothing to save: the process could not end before the system
    // lets go of it. The quit says so, as for a write, and goes on once the act has landed, or
    // at once on a further quit, leaving the act to the system.
    void aQuitTellsTheActItWaitsFor_data() {
        QTest::addColumn<QString>("act");
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<bool>("quitAgain");
        QTest::newRow("a deletion, it lands") << "delete" << FileOp::Remove << false;
        QTest::newRow("a deletion, quit again") << "delete" << FileOp::Remove << true;
        QTest::newRow("a rename, it lands") << "rename" << FileOp::Rename << false;
    }
    void aQuitTellsTheActItWaitsFor() {
        QFETCH(QString, act);
        QFETCH(FileOp, op);
        QFETCH(bool, quitAgain);
        QTemporaryDir source;
        QVERIFY(loadAAndB(source.path()));
        MW& mw = MW::instance();
        const testsupport::Watchdog watchdog(20000, "let the held act go: never left",
                                             [] { releaseHeld(); });
        QVERIFY(leaveAnAct(act, op, source.path()));
        for (int i = 0; i < Dizere::Pictures.size(); ++i)
            mw.InitChanges(i);
        mw.SerieChanged = false;

        const int quits = m_quits;
        pressQuit();
        QTRY_VERIFY(QuitWaitNote::Shown());
        QCOMPARE(QuitWaitNote::Shown()->text(), (act == "delete" ? ZuvadResize::StrQuitAfterDelete
                                                                 : ZuvadResize::StrQuitAfterRename)
                                                    .arg("a.jpg"));
        QCoreApplication::processEvents();
        QCOMPARE(m_quits, quits);
        if (quitAgain) {
            pressQuit();
            QCOMPARE(m_quits, quits + 1);
            QVERIFY(!QuitWaitNote::Shown());
            QCOMPARE(heldCount(), 1); // left to the system
            releaseHeld();
        } else {
            releaseHeld();
            QTRY_COMPARE(m_quits, quits + 1);
            QVERIFY(!QuitWaitNote::Shown());
        }
        QTRY_COMPARE(ActsInFlight::LeftCount(), 0);
        QCOMPARE(testsupport::RowNames(),
                 act == "delete" ? QStringList{"b.jpg"} : (QStringList{"b.jpg", "zz_renamed.jpg"}));
    }

    // While an act on a picture's file is still in flight (left by a second Quit, the share
    // holding it), another act on that file is refused before it changes anything, and the user
    // is told which act holds it, in the user's language: a deletion would report a success
    // while the file stays under its new name, a rename would open on a name already gone.
    void anActOnAFileWhoseActIsInFlightIsRefused_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("delete while renamed")
            << "rename" << FileOp::Rename << "delete" << 0 << "a.jpg is still being renamed.";
        QTest::newRow("rename while renamed, French") << "rename" << FileOp::Rename << "rename" << 1
                                                      << "a.jpg est encore en cours de renommage.";
        QTest::newRow("rename all while deleted")
            << "delete" << FileOp::Remove << "rename all" << 0 << "a.jpg is still being deleted.";
        QTest::newRow("dates while deleted")
            << "delete" << FileOp::Remove << "dates" << 0 << "a.jpg is still being deleted.";
        QTest::newRow("crop while dated, French")
            << "dates" << FileOp::SetTime << "crop" << 1
            << "Les dates de a.jpg sont encore en cours de modification.";
        QTest::newRow("delete while cropped") << "crop" << FileOp::Commit << "delete" << 0
                                              << "The crop of a.jpg is still being written.";
    }
    void anActOnAFileWhoseActIsInFlightIsRefused() {
        QFETCH(QString, left);
        QFETCH(FileOp, op);
        QFETCH(QString, second);
        QFETCH(int, language);
        QFETCH(QString, told);
        const InLanguage speaking(language);
        QTemporaryDir source;
        QVERIFY(loadAAndB(source.path()));
        MW& mw = MW::instance();
        const testsupport::Watchdog watchdog(20000, "let the held act go: never left",
                                             [] { releaseHeld(); });
        QVERIFY(leaveAnAct(left, op, source.path()));
        // Rename all walks a.jpg's row alone.
        record("b.jpg").Selected = false;
        mw.ListPict->SetCellCheck(1, 0, false);
        QCOMPARE(mw.GetCellTag(mw.LastRow, 0), mw.GetCellTag(0, 0));
        QVERIFY(testsupport::WaitShown());
        const QMap<QString, QByteArray> before = folderState(source.path());
        const QStringList rows = testsupport::RowNames();

        ModalScript script;
        script.expectMessage(AnswerOk);
        actOnTheFirstPicture(second);
        QVERIFY(testsupport::WaitShown());
        QTRY_VERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, told);
        QCOMPARE(folderState(source.path()), before);
        QCOMPARE(testsupport::RowNames(), rows);
        QCOMPARE(heldCount(), 1);

        releaseHeld();
        QTRY_COMPARE(ActsInFlight::LeftCount(), 0);
    }

    // A delete of a.jpg that a second Quit left to the system (the save question cancelled)
    // lands while another act holds a picture: the rename, Rename all's or the dates' dialog up,
    // or a print job waiting on a picture's read. Its answer waits for the list to be free.
    // Forced under the act, as any change that would land there, the act finds its picture again
    // by its file. Either way, no edit is written onto another file, the list names only files
    // that are there, and the save at quit writes each picture's edit onto its own file.
    void aLeftDeleteLandsOnlyOnAFreeList_data() {
        QTest::addColumn<QString>("act");
        QTest::addColumn<bool>("forced");
        for (const char* act : {"rename", "rename all", "dates", "print, waiting on c.jpg",
                                "print, waiting on d.jpg"}) {
            QTest::addRow("%s, once the list is free", act) << QString(act) << false;
            QTest::addRow("%s, forced under it", act) << QString(act) << true;
        }
    }
    void aLeftDeleteLandsOnlyOnAFreeList() {
        QFETCH(QString, act);
        QFETCH(bool, forced);
        QTemporaryDir source;
        // Four sizes: a picture written from another's record shows it.
        const QStringList names{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
        for (int k = 0; k < names.size(); ++k)
            QVERIFY(writePicture(source.filePath(names[k]), "JPEG", QSize(40 + 20 * k, 30)));
        const QString a = source.filePath("a.jpg");
        const QString c = source.filePath("c.jpg");
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        QVERIFY(testsupport::WaitShown());
        if (act == "rename all") record("c.jpg").FlipHor = true;
        record("d.jpg").FlipHor = true;
        const QMap<QString, QByteArray> before = folderState(source.path());
        const QDateTime cDated = QFileInfo(c).lastModified();
        const QDateTime dDated = QFileInfo(source.filePath("d.jpg")).lastModified();
        const testsupport::Watchdog watchdog(30000, "let the held delete go: the test stalled",
                                             [] { releaseHeld(); });
        const int quits = m_quits;
        {
            ModalScript script;
            script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
            script.expectMessage(AnswerCancel); // save the changes before quitting?
            App::instance().WaitForPreferences();
            holdNext(FileOp::Remove, a);
            Steps steps;
            quitTwiceOnceHeld(steps);
            steps.start();
            mw.DeleteThisRow();
            QTRY_VERIFY_WITH_TIMEOUT(steps.done() && script.pending() == 0, 15000);
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        }
        QCOMPARE(m_quits, quits);
        QCOMPARE(heldCount(), 1);
        QCOMPARE(ActsInFlight::LeftCount(), 1);
        mw.SetSelected(true);
        mw.NumberOfSelected();
        const auto makeCurrent = [&mw](const QString& name) {
            const int row = int(testsupport::RowNames().indexOf(name));
            mw.ListPict->SetSelected(mw.LastRow, false);
            mw.LastRow = row;
            mw.ListPict->SetSelected(row, true);
            mw.ShowPicture(mw.GetCellTag(row, 0));
            return row >= 0 && testsupport::WaitShown();
        };

        // The deletion goes on in the system and its answer comes back while the act holds its
        // picture; forced, it lands there.
        bool answered = false;
        QStringList rowsMeanwhile;
        const auto deletionLandsMeanwhile = [&] {
            releaseHeld();
            answered = QTest::qWaitFor(
                [&] {
                    return !QFile::exists(a) &&
                           (LateChanges::Waiting() > 0 || ActsInFlight::LeftCount() == 0);
                },
                10000);
            if (forced) mw.DeletedLate(a);
            rowsMeanwhile = testsupport::RowNames();
        };

        QStringList expected{"b.jpg", "c.jpg", "d.jpg"};
        QString secondAsked;
        const QDateTime wanted(QDate(2011, 3, 4), QTime(5, 6, 7), Qt::UTC);
        QList<QSize> printed;
        if (act == "rename") {
            QVERIFY(makeCurrent("c.jpg"));
            ModalScript script;
            script.expectDialog([&](QDialog*) {
                deletionLandsMeanwhile();
                RenameDlg::instance().EFNewName->setText("zz_new");
                RenameDlg::instance().PBOk->click();
            });
            mw.RenameThisRow();
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
            expected = QStringList{"b.jpg", "d.jpg", "zz_new.jpg"};
        } else if (act == "rename all") {
            QVERIFY(makeCurrent("b.jpg"));
            ModalScript script;
            script.expectDialog([&](QDialog*) {
                deletionLandsMeanwhile();
                RenameDlg::instance().EFNewName->setText("zz_two");
                RenameDlg::instance().PBOk->click();
            });
            script.expectDialog([&](QDialog*) {
                secondAsked = RenameDlg::instance().ActualName;
                RenameDlg::instance().PBCancel->click();
            });
            mw.RenameAllRows();
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
            QCOMPARE(secondAsked, QString("c"));
            expected = QStringList{"c.jpg", "d.jpg", "zz_two.jpg"};
        } else if (act == "dates") {
            QVERIFY(makeCurrent("c.jpg"));
            ModalScript script;
            script.expectDialog([&](QDialog*) {
                deletionLandsMeanwhile();
                WChangeDate::instance().IciDateModification = wanted;
                WChangeDate::instance().PBOk->click();
            });
            mw.ChangesDates();
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        } else {
            // To a PDF file (no print server is there: see initTestCase).
            const KeptPrinter kept;
            const ChosenPrintableArea area(559, 300);
            App::instance().PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
            const QString pdf = source.filePath("sheet.pdf");
            // The job waits on that picture's read, the pictures before it taken.
            const QString awaited = act.section(' ', -1);
            testsupport::SlowOpen read(source.filePath(awaited));
            const int taken = int(names.indexOf(awaited));
            Steps steps;
            steps.add(
                [&] {
                    return mw.Printing && read.Waiting() > 0 && mw.ProgressBar1->value() >= taken;
                },
                [&] {
                    deletionLandsMeanwhile();
                    read.LetGo();
                });
            steps.start();
            ModalScript script;
            ExpectPdfPrint(script, pdf);
            mw.PBPrint_Action();
            QVERIFY(steps.done());
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
            printed = testsupport::PdfImageSizes(pdf);
            QFile::remove(pdf);
        }
        QVERIFY(answered);
        // Meanwhile the list stood as the act found it; forced, it had moved under it.
        QCOMPARE(rowsMeanwhile.contains("a.jpg"), !forced);
        QTRY_COMPARE(ActsInFlight::LeftCount(), 0);
        QCOMPARE(testsupport::RowNames(), expected);
        for (const QString& name : expected)
            QVERIFY2(QFile::exists(source.filePath(name)), qPrintable(name));
        QCOMPARE(mw.NbrImages, 3);
        if (act == "rename") {
            QCOMPARE(record("zz_new.jpg").Width, 80);
            QVERIFY(!record("zz_new.jpg").FlipHor);
            QVERIFY(record("d.jpg").FlipHor);
            QCOMPARE(record("d.jpg").Width, 100);
        } else if (act == "rename all") {
            QCOMPARE(record("zz_two.jpg").Width, 60);
            QVERIFY(record("c.jpg").FlipHor);
        } else if (act == "dates") {
            // The information line is the dated picture's, and only its file took the date.
            QVERIFY(testsupport::WaitShown());
            QVERIFY2(mw.LabelPictInfos->toolTip().startsWith("[" + platform::ShownPath(c) + "]\n"),
                     qPrintable(mw.LabelPictInfos->toolTip()));
            QCOMPARE(QFileInfo(c).lastModified().toSecsSinceEpoch(), wanted.toSecsSinceEpoch());
            QVERIFY(cDated != QFileInfo(c).lastModified());
            QCOMPARE(QFileInfo(source.filePath("d.jpg")).lastModified(), dDated);
        } else {
            // Every checked picture printed, each from its own file, in the list's order.
            QCOMPARE(printed.size(), 4);
            for (int k = 1; k < printed.size(); ++k)
                QVERIFY(printed[k].width() * printed[k - 1].height() >
                        printed[k - 1].width() * printed[k].height());
        }

        // The save at quit writes each edit onto its own picture's file.
        {
            ModalScript script;
            script.expectMessage(AnswerYes); // save the changes before quitting?
            App::instance().DoClose();
            QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 15000);
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        }
        const QMap<QString, QByteArray> after = folderState(source.path());
        QCOMPARE(after.keys(), expected);
        // Written at the save's size: its own picture's shape, 100 by 30.
        const auto shape = [&source](const QString& name) {
            const QSize size = QImage(source.filePath(name)).size();
            return size.isEmpty() ? 0.0 : double(size.width()) / size.height();
        };
        QVERIFY(qAbs(shape("d.jpg") - 100.0 / 30) < 0.02);
        QVERIFY(after.value("d.jpg") != before.value("d.jpg"));
        if (act == "rename") {
            QCOMPARE(after.value("zz_new.jpg"), before.value("c.jpg"));
            QCOMPARE(after.value("b.jpg"), before.value("b.jpg"));
        } else if (act == "rename all") {
            QCOMPARE(after.value("zz_two.jpg"), before.value("b.jpg"));
            QVERIFY(qAbs(shape("c.jpg") - 80.0 / 30) < 0.02);
            QVERIFY(after.value("c.jpg") != before.value("c.jpg"));
        } else {
            QCOMPARE(after.value("b.jpg"), before.value("b.jpg"));
            QCOMPARE(after.value("c.jpg"), before.value("c.jpg"));
        }
    }

    // Yes to the save question while a crop's rename holds its folder (a hung share): the save
    // at quit's first step, the clean-up of that folder, waits behind it, and the count line
    // names the folder it waits for, as a write that does not answer is named; then it counts
    // again.
    void theSaveAtQuitNamesTheFolderItWaitsFor() {
        QTemporaryDir top;
        QVERIFY(QDir(top.path()).mkdir("share"));
        const QString folder = QDir(top.path()).filePath("share");
        QVERIFY(writePicture(QDir(folder).filePath("a.jpg"), "JPEG"));
        QVERIFY(writePicture(QDir(folder).filePath("b.jpg"), "JPEG"));
        // The read's own clean-up of the folder is over before the save's is held.
        const int swept = MW::FolderSweeps();
        QVERIFY(loadFolder(folder));
        QTRY_COMPARE(MW::FolderSweeps(), swept + 1);
        MW& mw = MW::instance();
        QVERIFY(testsupport::WaitShown());
        record("b.jpg").Invert = true;
        Traitement* run = mw.EnregistreImages;

        const int quits = m_quits;
        ModalScript script;
        script.expectMessage(AnswerYes); // save the changes before quitting?
        App::instance().WaitForPreferences();
        holdNext(FileOp::Commit, QString()); // the crop's new file
        holdNext(FileOp::Sweep, folder);     // the folder, held by that rename
        const testsupport::Watchdog watchdog(20000, "let the held act go: the wait never named",
                                             [] { releaseHeld(); });
        QString named;
        Steps steps;
        quitTwiceOnceHeld(steps);
        steps.add([&] { return run->IsRunning() && heldCount() == 2 &&
                               mw.STNbrPict->text().startsWith(ZuvadResize::StrWaitingFor); },
                  [&] {
                      named = mw.STNbrPict->text();
                      releaseHeld();
                  });
        steps.start();
        Tools::instance().DoBBCatch();
        mw.APt[0]->Set(2, 2);
        mw.APt[1]->Set(20, 16);
        mw.Event_KeyDown(QString(QChar(KeyReturn)));
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 15000);
        QVERIFY(steps.done());
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        QCOMPARE(named, ZuvadResize::StrWaitingFor + "share");
        QVERIFY(!mw.STNbrPict->text().startsWith(ZuvadResize::StrWaitingFor));
        QVERIFY(!record("b.jpg").IfPictureChanged());
        QTRY_COMPARE(mw.NbrImages, 3);
    }

    // A folder's read removes the temporary files an earlier end left in it, and only those:
    // files named as the program names them that nobody holds locked. One another write still
    // holds, a folder of such a name, and names of another pattern stay.
    void aReadSweepsOnlyOurOwnLeftovers() {
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.png")));
        const QDir dir(source.path());
        QVERIFY(writeText(dir.filePath(".lumivane-tmp-0123abcd")));
        QVERIFY(writeText(dir.filePath(".lumivane-tmp-89abcdef")));
        QVERIFY(dir.mkdir(".lumivane-tmp-01234567"));
        QVERIFY(writeText(dir.filePath(".lumivane-tmp-0123abcx")));
        QVERIFY(writeText(dir.filePath("lumivane-tmp-0123abcd")));
        // Being written: its writer holds its lock until the rename.
        const int held = ::open(QFile::encodeName(dir.filePath(".lumivane-tmp-89abcdef")).constData(),
                                O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX), 0);

        const int swept = MW::FolderSweeps();
        QVERIFY(loadFolder(source.path()));
        QTRY_COMPARE(MW::FolderSweeps(), swept + 1);
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{".lumivane-tmp-01234567", ".lumivane-tmp-0123abcx",
                              ".lumivane-tmp-89abcdef", "a.png", "lumivane-tmp-0123abcd"}));
    }
};

LUMIVANE_TEST_MAIN(TestQuitWaits)
#include "tst_quitwaits.moc"
