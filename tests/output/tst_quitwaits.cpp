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
#include "heldinput/QueuedInput.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/FileOps.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/ChildTest.h"
#include "support/ProgramFixtures.h"
#include "support/SaveRunFixtures.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using namespace platform;
using namespace testsupport;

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

} // namespace

class TestQuitWaits : public QObject {
    Q_OBJECT
    int m_quits = 0;

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [] {};
        hooks().quit = [this] { ++m_quits; };
        QVERIFY(testsupport::StartProgram());
    }

    void cleanup() {
        {
            ModalScript quiet;
            clearFileFailures(); // held, and chosen but not taken
            QVERIFY(waitForRunEnd());
            QCoreApplication::processEvents();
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
    // (it waits for its writes unstopped); Ctrl+Q while it is up raises it, the close
    // box after it was closed brings it again; the program quits only once the write landed,
    // and the folder at the run's report is the folder at the end. A write called off before its
    // rename is not waited for: the quit goes at once, and the end does not join its thread.
    void quitWaitsOnlyForAWriteThatLands_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("waits");
        QTest::newRow("rename held, Quit during the run") << "quit" << true;
        QTest::newRow("rename held, Stop then Quit") << "stop, quit" << true;
        QTest::newRow("rename held, the save at quit") << "save at quit" << true;
        QTest::newRow("fsync held and called off, then Quit") << "stop, called off, quit" << false;
    }
    void quitWaitsOnlyForAWriteThatLands() {
        QFETCH(QString, road);
        QFETCH(bool, waits);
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
        script.expectMessage(AnswerOk);                   // the report: b.jpg not saved
        script.expectMessage(AnswerNo); // the quit goes on: b.jpg's edit is still pending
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
        int toldAtFirst = -1, toldOnKey = -1, toldOnCloseBox = -1;
        bool upOnKey = false, goneOnOk = false, backOnCloseBox = false;
        int quitsBeforeLanding = -1;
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
                pressQuit();
                toldOnKey = QuitWaitNote::Told() - toldBefore;
                upOnKey = QuitWaitNote::Shown() != nullptr;
                QTest::mouseClick(QuitWaitNote::Shown()->button(QMessageBox::Ok), Qt::LeftButton);
                goneOnOk = QuitWaitNote::Shown() == nullptr;
                heldinput::SendCloseBox(&MW::instance());
                toldOnCloseBox = QuitWaitNote::Told() - toldBefore;
                backOnCloseBox = QuitWaitNote::Shown() != nullptr;
                quitsBeforeLanding = m_quits - quits;
                releaseHeld();
            });
        }
        steps.start();
        // A quit nobody answers would hold the save at quit for good: let the write go, and the
        // steps not taken fail the test.
        const testsupport::Watchdog watchdog(10000, "let the held write go: the quit never landed",
                                             [] { releaseHeld(); });
        if (saveAtQuit)
            QVERIFY(App::instance().DoClose());
        else
            App::instance()._MenuSave_Action();
        if (!waits) {
            // Called off at the deadline: the run ends with the write still in the system.
            QVERIFY(waitForRunEnd());
            QCOMPARE(heldCount(), 1);
            QVERIFY(!App::instance().DoClose()); // quits at once
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 15000);
        QVERIFY(steps.done());
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(" | ")));
        QVERIFY(!QuitWaitNote::Shown());

        if (waits) {
            QCOMPARE(noteText, "a.jpg" + ZuvadResize::StrQuitAfterWrite);
            QCOMPARE(toldAtFirst, 1);
            QCOMPARE(toldOnKey, 2);
            QVERIFY(upOnKey);
            QVERIFY(goneOnOk);
            QCOMPARE(toldOnCloseBox, 3);
            QVERIFY(backOnCloseBox);
            QCOMPARE(quitsBeforeLanding, 0);
            QCOMPARE(QuitWaitNote::Told() - toldBefore, 3);
            // Turned once, as the report said: a.jpg saved, b.jpg not.
            const QSize written = QImage(source.filePath("a.jpg")).size();
            QVERIFY(written.height() > written.width());
        } else {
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
        }
        // A rename the run waited for is back before its report; a called-off write may not be.
        QCOMPARE(heldAtTheReport, waits ? 0 : 1);
        QTRY_VERIFY(run->Idle());
        QCoreApplication::processEvents();
        QCOMPARE(folderState(source.path()), atTheReport);
        QCOMPARE(script.requests().at(saveAtQuit ? 1 : 0).text,
                 (waits ? "1 checked picture(s) not saved: "
                        : "2 checked picture(s) not saved: a.jpg (stopped), ") +
                     leftByAStop({"b.jpg"}, ahead));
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
};

LUMIVANE_TEST_MAIN(TestQuitWaits)
#include "tst_quitwaits.moc"
