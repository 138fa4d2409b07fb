// The window's thread never waits for the disk: what a listed picture needs comes from the read
// that listed it, and what a user's act asks of a file (its status, a rename, a removal, a date,
// a crop's file) is asked on a worker while the window goes on. A file operation held here
// stands for a busy share that answers one request at a time: held on the window's thread it
// would stop every timer, held on a worker the window keeps answering, names the file it waits
// for, and the act completes once the share answers. Quit leaves a question that never answers.
#include "app/App.h"
#include "app/DamageReasons.h"
#include "app/QuitWaitNote.h"
#include "app/Startup.h"
#include "app/ZuvadResize.h"
#include "crop/Selection.h"
#include "dates/WChangeDate.h"
#include "dates/ZuvadDate.h"
#include "heldinput/QueuedInput.h"
#include "listedit/DialogYesNo.h"
#include "listedit/RenameDlg.h"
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
#include "platform/WorkerThreads.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace platform;

namespace {

MW& mw() {
    return MW::instance();
}

const QStringList Names = {"a.png", "b.png", "c.png"};

// The acts a user makes on the current picture (a.png) or its folder.
enum class Act { Read, Show, Menu, Rename, Delete, Dates, Crop, OpenFolder, Save };

// While one lives, a timer on the window's thread lets a held operation go once it has seen
// the window answer for a while (ticks), noting what the count line said meanwhile. A hold
// taken on the window's thread stops that timer: the watchdog lets it go and the test fails.
class ReleaseOnceAnswering {
public:
    ReleaseOnceAnswering() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (heldCount() < 1) return;
            if (++m_ticksHeld < 12) return;
            said = mw().STNbrPict->text();
            highlighted = mw().ListPict->Selected(mw().LastRow);
            released = true;
            m_timer.stop();
            releaseHeld();
        });
        m_timer.start();
    }
    bool released = false;
    QString said; // the count line just before the release
    bool highlighted = false; // the current row, then

private:
    QTimer m_timer;
    int m_ticksHeld = 0;
};

} // namespace

Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(platform::FileOp)

class TestAskAside : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_target; // a save run's
    QList<QUrl> m_opened;
    int m_quits = 0;

    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }

    void load() {
        m_dir = std::make_unique<QTemporaryDir>();
        for (int k = 0; k < Names.size(); ++k) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(qRgb(40 * (k + 1), 40 * (k + 1), 40 * (k + 1)));
            QVERIFY(picture.save(path(Names[k])));
        }
        ModalScript script;
        script.expectFolder(m_dir->path());
        mw().DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(testsupport::RowNames(), Names);
        QVERIFY(testsupport::WaitShown());
        mw().TimerColor->stop();
        // The read's preferences write is on the disk: the holds below take no write of theirs.
        App::instance().WaitForPreferences();
    }

    QString dateLine(const QString& file) const {
        const QDateTime created = FolderItem(file).CreationDate();
        return ZuvadResize::StrCreationDate + ZuvadDate::GetLongDate(created.date()) +
               ZuvadResize::StrAt + ZuvadDate::LongTime(created);
    }

private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().openUrl = [this](const QUrl& url) {
            m_opened << url;
            return true;
        };
        hooks().quit = [this] { ++m_quits; };
        QVERIFY(testsupport::UseShippedResources());
        ModalScript script;
        Startup::Start();
        mw().TimerLaunch->stop();
    }

    void cleanup() {
        clearFileFailures();
        QCOMPARE(testsupport::Watchdog::Live(), 0);
    }

    // The read lists every picture and shows the first without a look at the others' status:
    // a status held on a listed picture holds nothing.
    void aListedPictureIsNotAskedItsStatus() {
        m_dir = std::make_unique<QTemporaryDir>();
        for (const QString& name : Names) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(path(name)));
        }
        QVERIFY(QDir(m_dir->path()).mkdir("folder.png")); // no picture file, and not told
        holdNext(FileOp::Status, path("b.png"));
        holdNext(FileOp::Status, path("c.png"));
        testsupport::Watchdog watchdog(30000, "let go a status held on the window's thread",
                                       [] { clearFileFailures(); },
                                       testsupport::Watchdog::On::OwnThread);
        ModalScript script;
        script.expectFolder(m_dir->path());
        mw().DoSelectSourceFolder();
        QVERIFY(testsupport::WaitShown());
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(testsupport::RowNames(), Names);
        QCOMPARE(heldCount(), 0);
        QCOMPARE(Dizere::Pictures.at(mw().GetCellTag(0, 0)).SrcImageFolder, path("a.png"));
        QVERIFY(mw().LabelPictInfos->toolTip().contains(dateLine(path("a.png"))));
    }

    void anActAsksTheDiskAside_data() {
        QTest::addColumn<Act>("act");
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<QString>("on"); // the file held: a name in the folder, "." the folder
        QTest::addColumn<bool>("named"); // the window waits for it and names it meanwhile

        QTest::newRow("read the folder") << Act::Read << FileOp::Status << "." << true;
        QTest::newRow("show") << Act::Show << FileOp::Status << "b.png" << false;
        QTest::newRow("context menu") << Act::Menu << FileOp::Status << "a.png" << true;
        QTest::newRow("rename") << Act::Rename << FileOp::Rename << "a.png" << true;
        QTest::newRow("delete") << Act::Delete << FileOp::Remove << "a.png" << true;
        QTest::newRow("dates") << Act::Dates << FileOp::SetTime << "a.png" << true;
        QTest::newRow("crop commit") << Act::Crop << FileOp::Write << "" << true;
        QTest::newRow("open the folder") << Act::OpenFolder << FileOp::Status << "." << true;
        QTest::newRow("save into a folder") << Act::Save << FileOp::Status << "a.jpg" << false;
    }

    void anActAsksTheDiskAside() {
        QFETCH(Act, act);
        QFETCH(FileOp, op);
        QFETCH(QString, on);
        QFETCH(bool, named);
        load();
        const QString held = on.isEmpty()    ? QString()
                             : on == "."     ? m_dir->path()
                             : act == Act::Save ? QDir(m_target.path()).filePath(on)
                                             : path(on);
        const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
        const QDateTime date(QDate(2011, 3, 4), QTime(5, 6, 7), Qt::UTC);
        const int opened = int(m_opened.size());
        QString menuDate;

        holdNext(op, held);
        testsupport::Watchdog watchdog(30000, "let go an operation held on the window's thread",
                                       [] { clearFileFailures(); },
                                       testsupport::Watchdog::On::OwnThread);
        const ReleaseOnceAnswering releaser;
        ModalScript script;
        switch (act) {
        case Act::Read:
            script.expectFolder(m_dir->path());
            mw().DoSelectSourceFolder();
            break;
        case Act::Show:
            mw().ShowPicture(mw().GetCellTag(1, 0));
            break;
        case Act::Menu: {
            QMenu menu;
            mw().ListPict_ConstructContextualMenu(&menu, 5, 5);
            for (const QAction* item : menu.actions())
                if (item->text().startsWith(ZuvadResize::StrCreationDate)) menuDate = item->text();
            break;
        }
        case Act::Rename:
            script.expectDialog([](QDialog*) {
                RenameDlg::instance().EFNewName->setText("renamed");
                RenameDlg::instance().PBOk->click();
            });
            mw().RenameThisRow();
            break;
        case Act::Delete:
            script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
            mw().DeleteThisRow();
            break;
        case Act::Dates:
            script.expectDialog([date](QDialog*) {
                WChangeDate::instance().IciDateModification = date;
                WChangeDate::instance().PBOk->click();
            });
            mw().ChangesDates();
            break;
        case Act::Crop:
            Tools::instance().DoBBCatch();
            mw().APt[0]->Set(10, 10);
            mw().APt[1]->Set(50, 40);
            QVERIFY(mw().Event_KeyDown(QString(QChar(KeyReturn))));
            break;
        case Act::OpenFolder:
            mw().LBSourceDir_MouseDown(1, 1);
            break;
        case Act::Save:
            script.expectFolder(m_target.path()).expectMessage(AnswerOk);
            mw().PBSelectTargetFolder_Action();
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(releaser.released || watchdog.Fired(), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(!mw().EnregistreImages->IsRunning(), 40000);
        QVERIFY(testsupport::WaitShown());
        watchdog.Stop();
        QVERIFY2(!watchdog.Fired(), "the window's thread waited for the disk");
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        if (named)
            QCOMPARE(releaser.said, ZuvadResize::StrWaitingFor + FolderItem(held.isEmpty()
                                                                         ? path("a.png")
                                                                         : held).Name());
        // Once answered, the count line counts again.
        QCOMPARE(mw().STNbrPict->text().startsWith(ZuvadResize::StrWaitingFor), false);
        // The current row kept its highlight while the act on its picture waited.
        if (act == Act::Rename || act == Act::Delete || act == Act::Dates || act == Act::Crop)
            QVERIFY(releaser.highlighted);

        const QStringList after = QDir(m_dir->path()).entryList(QDir::Files);
        switch (act) {
        case Act::Read:
            QCOMPARE(testsupport::RowNames(), Names);
            break;
        case Act::Show:
            QVERIFY(mw().LabelPictInfos->toolTip().contains(dateLine(path("b.png"))));
            break;
        case Act::Menu:
            QCOMPARE(menuDate, dateLine(path("a.png")));
            break;
        case Act::Rename:
            QVERIFY(after.contains("renamed.png"));
            QVERIFY(testsupport::RowNames().contains("renamed.png"));
            break;
        case Act::Delete:
            QVERIFY(!after.contains("a.png"));
            QCOMPARE(testsupport::RowNames(), Names.mid(1));
            break;
        case Act::Dates:
            QCOMPARE(FolderItem(path("a.png")).ModificationDate(), date);
            QVERIFY(mw().LabelPictInfos->toolTip().contains(dateLine(path("a.png"))));
            break;
        case Act::Crop:
            QCOMPARE(after.size(), before.size() + 1);
            QCOMPARE(mw().NbrImages, int(Names.size()) + 1);
            break;
        case Act::OpenFolder:
            QCOMPARE(m_opened.size(), opened + 1);
            QCOMPARE(m_opened.last(), QUrl::fromLocalFile(m_dir->path()));
            break;
        case Act::Save:
            QCOMPARE(QDir(m_target.path()).entryList(QDir::Files),
                     (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
            QVERIFY(script.requests().last().text.startsWith("3 "));
            break;
        }
    }

    // The system gives an act's question no thread (the user's process limit): the act says so at
    // once, with the system's reason, and changes nothing; the same act asked again is done.
    void anActRefusedAThreadSaysSo_data() {
        QTest::addColumn<Act>("act");
        QTest::addColumn<int>("after"); // the thread starts that go before the one refused
        QTest::addColumn<QString>("told"); // the box, %1 the refusal with its reason

        const QString refusal = "%1.";
        QTest::newRow("read the folder: its listing") << Act::Read << 0 << "%2: cannot be read: %1.";
        QTest::newRow("rename: the look") << Act::Rename << 0 << refusal;
        QTest::newRow("rename") << Act::Rename << 1 << refusal;
        QTest::newRow("delete") << Act::Delete << 0
                                << "This picture file could not be deleted:\na.png\n%1";
        QTest::newRow("dates: the look") << Act::Dates << 0 << refusal;
        QTest::newRow("dates") << Act::Dates << 1
                               << "The modification date could not be written to this "
                                  "file:\n%3\n%1.";
        // The picture is rendered for the crop first, twice: then the commit's write is refused.
        QTest::newRow("crop commit") << Act::Crop << 2 << "Write error.\n%1.";
        QTest::newRow("open the folder") << Act::OpenFolder << 0 << refusal;
        QTest::newRow("save: the target checked") << Act::Save << 0
                                                  << "The save could not start.\n%1.";
    }

    void anActRefusedAThreadSaysSo() {
        QFETCH(Act, act);
        QFETCH(int, after);
        QFETCH(QString, told);
        load();
        const QTemporaryDir target;
        const auto forget = qScopeGuard([] { ForgetThreadRefusals(); });
        // A temporary left behind counts too.
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        const QDateTime dated = FolderItem(path("a.png")).ModificationDate();
        const int opened = int(m_opened.size());
        const QDateTime date(QDate(2011, 3, 4), QTime(5, 6, 7), Qt::UTC);
        // Answered at once: a wait for a thread that never comes fails here, not at ctest's end.
        testsupport::Watchdog watchdog(30000, "leave a question whose thread was refused",
                                       [] { LeaveQuestionsAside(); });

        // What the act asks first, then the act: once refused, once done.
        const auto expect = [&](ModalScript& script, bool done) {
            if (act == Act::Read) script.expectFolder(m_dir->path());
            if (act == Act::Save) script.expectFolder(target.path());
            if (act == Act::Rename && (after > 0 || done))
                script.expectDialog([](QDialog*) {
                    RenameDlg::instance().EFNewName->setText("renamed");
                    RenameDlg::instance().PBOk->click();
                });
            if (act == Act::Dates && (after > 0 || done))
                script.expectDialog([date](QDialog*) {
                    WChangeDate::instance().IciDateModification = date;
                    WChangeDate::instance().PBOk->click();
                });
            if (act == Act::Delete)
                script.expectDialog(
                    [](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
            // The refusal, or the save's report.
            if (!done || act == Act::Save) script.expectMessage(AnswerOk);
        };
        const auto prepare = [&] {
            if (act != Act::Crop) return;
            Tools::instance().DoBBCatch();
            mw().APt[0]->Set(10, 10);
            mw().APt[1]->Set(50, 40);
        };
        const auto run = [&] {
            switch (act) {
            case Act::Read:
                mw().DoSelectSourceFolder();
                break;
            case Act::Rename:
                mw().RenameThisRow();
                break;
            case Act::Delete:
                mw().DeleteThisRow();
                break;
            case Act::Dates:
                mw().ChangesDates();
                break;
            case Act::Crop:
                QVERIFY(mw().Event_KeyDown(QString(QChar(KeyReturn))));
                break;
            case Act::OpenFolder:
                mw().LBSourceDir_MouseDown(1, 1);
                break;
            case Act::Save:
                mw().PBSelectTargetFolder_Action();
                break;
            default:
                QFAIL("an act not tried here");
            }
        };
        {
            ModalScript script;
            expect(script, false);
            prepare();
            RefuseThreadStarts(1, after);
            run();
            QTRY_COMPARE(script.pending(), 0); // a crop waits for its picture's render first
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
            const ModalRequest& box = script.requests().last();
            QCOMPARE(box.text, QString(told)
                                   .replace("%1", ZuvadResize::NoThreadReason())
                                   .replace("%2", ShownName(FolderItem(m_dir->path()).Name()))
                                   .replace("%3", ShownPath(path("a.png"))));
            QCOMPARE(box.code, int(MsgCautionOk));
        }
        QVERIFY(!watchdog.Fired());
        QVERIFY(!mw().EnregistreImages->IsRunning());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(testsupport::RowNames(), Names);
        QCOMPARE(mw().NbrImages, int(Names.size()));
        QCOMPARE(FolderItem(path("a.png")).ModificationDate(), dated);
        QCOMPARE(m_opened.size(), opened);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(mw().LBSourceDir->text(),
                 ZuvadResize::StrSourceDir + ShownName(FolderItem(m_dir->path()).Name()));
        QVERIFY(!mw().STNbrPict->text().startsWith(ZuvadResize::StrWaitingFor));

        // With a thread, the same act is done.
        ForgetThreadRefusals();
        ModalScript again;
        expect(again, true);
        prepare();
        run();
        QTRY_VERIFY_WITH_TIMEOUT(!mw().EnregistreImages->IsRunning(), 40000);
        QTRY_COMPARE(again.pending(), 0);
        QVERIFY2(again.done(), qPrintable(again.unexpected().join(", ")));
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        switch (act) {
        case Act::Read:
            QCOMPARE(testsupport::RowNames(), Names);
            break;
        case Act::Rename:
            QVERIFY(QFile::exists(path("renamed.png")));
            break;
        case Act::Delete:
            QVERIFY(!QFile::exists(path("a.png")));
            break;
        case Act::Dates:
            QCOMPARE(FolderItem(path("a.png")).ModificationDate(), date);
            break;
        case Act::Crop:
            // Committed once its picture's render lands.
            QTRY_COMPARE(mw().NbrImages, int(Names.size()) + 1);
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), files.size() + 1);
            break;
        case Act::OpenFolder:
            QCOMPARE(m_opened.size(), opened + 1);
            break;
        case Act::Save:
            QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), Names.size());
            break;
        default:
            break;
        }
    }

    // Stop while a save run looks at its target on a share that never answers: the run ends at
    // once, the picture named as stopped, and nothing waits for the look.
    void stopLeavesATargetLookThatNeverAnswers() {
        load();
        const QTemporaryDir target;
        holdNext(FileOp::Status, QDir(target.path()).filePath("a.jpg"));
        testsupport::Watchdog watchdog(30000, "let go a status held on the window's thread",
                                       [] { clearFileFailures(); },
                                       testsupport::Watchdog::On::OwnThread);
        QTimer stop;
        stop.setInterval(20);
        int ticksHeld = 0;
        connect(&stop, &QTimer::timeout, [&] {
            if (heldCount() < 1 || ++ticksHeld != 12) return;
            Tools::instance().PBChanged->click();
        });
        stop.start();
        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw().PBSelectTargetFolder_Action();
        QTRY_VERIFY_WITH_TIMEOUT(ticksHeld >= 12 || watchdog.Fired(), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(!mw().EnregistreImages->IsRunning(), 40000);
        QVERIFY(!watchdog.Fired());
        QCOMPARE(heldCount(), 1); // the look is still in the system
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(script.requests().last().text.contains("a.png (" + ZuvadResize::StrReasonStopped +
                                                       ")"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
        releaseHeld();
        watchdog.Stop();
    }

    // Questions a share never answers (the pointer back on the source line again and again)
    // hold a handful of workers, never one each: the others wait for one and are answered once
    // the share lets go, and one whose asker left before it began never acts.
    void questionsThatNeverAnswerHoldAHandfulOfWorkers() {
        struct Share {
            std::mutex lock;
            std::condition_variable opened;
            bool open = false;
            int running = 0;
            int most = 0;
            std::atomic<bool> acted = false;
            int Running() {
                const std::lock_guard guard(lock);
                return running;
            }
            void LetGo() {
                {
                    const std::lock_guard guard(lock);
                    open = true;
                }
                opened.notify_all();
            }
        };
        const auto share = std::make_shared<Share>();
        const auto letGoAnyway = qScopeGuard([share] { share->LetGo(); });
        const int ceiling = std::max(2, QThread::idealThreadCount());
        const QObject context;
        int answered = 0;
        for (int i = 0; i < 3 * ceiling; ++i)
            AskAsideThen<bool>(
                const_cast<QObject*>(&context),
                [share] {
                    std::unique_lock guard(share->lock);
                    share->most = std::max(share->most, ++share->running);
                    share->opened.wait(guard, [&share] { return share->open; });
                    --share->running;
                    return true;
                },
                [&answered](const bool&) { ++answered; });
        QTRY_COMPARE(share->Running(), ceiling);

        QTimer::singleShot(200, &context, [] { LeaveQuestionsAside(); });
        {
            // A leave that never comes: the share lets go, the question is answered, and the
            // test fails instead of waiting for ctest's timeout.
            testsupport::Watchdog watchdog(30000, "let the share go under a question never left",
                                           [share] { share->LetGo(); },
                                           testsupport::Watchdog::On::OwnThread);
            QVERIFY(!AskAside<bool>("never begun", [share] { return share->acted = true; }));
            watchdog.Stop();
            QVERIFY(!watchdog.Fired());
        }
        share->LetGo();
        QTRY_COMPARE_WITH_TIMEOUT(answered, 3 * ceiling, 20000);
        QCOMPARE(share->most, ceiling);
        QTRY_COMPARE(share->Running(), 0);
        QVERIFY(!share->acted);
    }

    // A removal the share never answers, with nothing to save: Quit says which act it waits for
    // (the process could not end before the system lets go of it, with no window); a further
    // Quit acts at once, the act is left as it stands (its row stays, no box), and nothing waits
    // for the operation, which may come back later.
    void quitLeavesAnActThatNeverAnswers() {
        load();
        holdNext(FileOp::Remove, path("a.png"));
        testsupport::Watchdog watchdog(30000, "let go a removal held on the window's thread",
                                       [] { clearFileFailures(); },
                                       testsupport::Watchdog::On::OwnThread);
        QTimer quit;
        quit.setInterval(20);
        int ticksHeld = 0;
        const int quits = m_quits;
        QString note;
        int quitsAtTheNote = -1;
        connect(&quit, &QTimer::timeout, [&] {
            if (heldCount() < 1 || ++ticksHeld < 12) return;
            if (ticksHeld == 12)
                heldinput::QueueKey(&mw(), Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
            if (!note.isEmpty() || !QuitWaitNote::Shown()) return;
            note = QuitWaitNote::Shown()->text();
            quitsAtTheNote = m_quits - quits;
            heldinput::QueueKey(&mw(), Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
        });
        quit.start();
        ModalScript script;
        script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
        mw().DeleteThisRow();
        QVERIFY(!watchdog.Fired());
        QTRY_COMPARE(m_quits, quits + 1);
        QCOMPARE(note, ZuvadResize::StrQuitAfterDelete.arg("a.png"));
        QCOMPARE(quitsAtTheNote, 0);
        QVERIFY(!QuitWaitNote::Shown());
        QCOMPARE(heldCount(), 1); // still in the system, never waited for
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(testsupport::RowNames(), Names);
        releaseHeld();
        watchdog.Stop();
        QTRY_VERIFY(!QFile::exists(path("a.png")));
    }
};

LUMIVANE_TEST_MAIN(TestAskAside)
#include "tst_askaside.moc"
