// The save run: what it writes into a target folder and under which names, the overwrite
// question, Stop, a failed write, and the save of the changes back into the source folder.
#include "app/App.h"
#include "app/BundlePictures.h"
#include "app/EditNum.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgAskOverWrite.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/SaveRow.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Memory.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "render/FullSizeRender.h"
#include "render/Tools.h"
#include "support/ChildTest.h"
#include "support/DecodeGate.h"
#include "support/OrdinaryUser.h"
#include "support/ProgramFixtures.h"
#include "support/SaveRunFixtures.h"
#include "support/TestMain.h"
#include "support/UntrustedFiles.h"
#include "support/Watchdog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace platform;
using namespace testsupport;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSize pictureSize(const QString& path) {
    QImageReader reader(path);
    return reader.format() == "jpeg" ? reader.size() : QSize();
}

void checkOnly(const QStringList& names) {
    for (Image& entry : Dizere::Pictures)
        entry.ImageData.Selected = names.contains(entry.ImageData.NewName);
    MW::instance().NumberOfSelected();
}

// What the user does in the overwrite question: Y or N, with x when the box gets checked.
std::function<void(QDialog*)> answer(const QString& how, QStringList* questions) {
    return [how, questions](QDialog* d) {
        auto* dlg = static_cast<DlgAskOverWrite*>(d);
        // Every question starts with the box unchecked.
        questions->append(dlg->STQuesion->text() +
                          (dlg->CBStopAsking->isChecked() ? " [checked]" : ""));
        dlg->CBStopAsking->setChecked(how.contains('x'));
        (how.startsWith('Y') ? dlg->PBYes : dlg->PBNo)->click();
    };
}

// The child's end beside a read that never answered: the read is let go only at the very end,
// after the statics' destruction. Made before main, so it ends last: it lets the read go and
// waits until the render has given back its room in the memory budget.
std::atomic<bool> g_readLeftToTheEnd{false};
struct LetTheLeftReadGoLast {
    ~LetTheLeftReadGoLast() {
        if (!g_readLeftToTheEnd) return;
        releaseHeld();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((heldCount() > 0 || ChargedBytes() > 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (heldCount() > 0 || ChargedBytes() > 0) std::_Exit(3); // it never went on
    }
} g_letTheLeftReadGoLast;

// The look at whether the chosen folder is the source answers late, as on a busy share: it is
// let go once the window's colour timer has ticked while the window waited for it. A watchdog
// lets it go should the window never tick.
class SlowTargetCheck {
public:
    explicit SlowTargetCheck(const QString& folder) {
        holdNext(FileOp::Status, folder);
        // Connected after the window's own handler: the tick has acted when this runs.
        QObject::connect(MW::instance().TimerColor, &QTimer::timeout, &m_context, [] {
            if (heldCount() > 0) releaseHeld();
        });
    }
    ~SlowTargetCheck() { m_watchdog.Stop(); }
    bool Fired() const { return m_watchdog.Fired(); }

private:
    QObject m_context;
    testsupport::Watchdog m_watchdog{30000, "let go the target folder's check",
                                     [] { clearFileFailures(); },
                                     testsupport::Watchdog::On::OwnThread};
};

} // namespace

class TestSaveRun : public QObject {
    Q_OBJECT
    int m_beeps = 0;

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [this] { ++m_beeps; };
        hooks().openUrl = [](const QUrl&) { return true; };
        // The shipped pictures, so that the palette's indicator shows which one it holds.
        QVERIFY(testsupport::UseShippedResources());
        QVERIFY(testsupport::StartProgram());
    }

    // A failure or hold a test chose and did not take ends with it. The child whose read is
    // left to the program's very end keeps its hold.
    void cleanup() {
        if (!g_readLeftToTheEnd) clearFileFailures();
    }

    void savedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("sourceFolder");
        QTest::addColumn<QString>("saved");
        const QString m = "#11/12/2026#00:18:24#";
        QTest::newRow("unchanged") << "Beach.png" << false << false << "Beach.jpg";
        QTest::newRow("changed gets the marker")
            << "Beach.png" << true << false << "Beach#11 12 2026#00-18-24#.jpg";
        QTest::newRow("an earlier marker replaced") << "Beach#01 02 2020#10-11-12#.jpg" << true
                                                    << false << "Beach#11 12 2026#00-18-24#.jpg";
        QTest::newRow("last dot only") << "Sea.View.tiff" << false << false << "Sea.View.jpg";
        QTest::newRow("source folder: no marker") << "Beach.png" << true << true << "Beach.jpg";
        QTest::newRow("source folder: a JPEG keeps its own name")
            << "IMG_0042.JPG" << true << true << "IMG_0042.JPG";
        QTest::newRow("target folder: always .jpg")
            << "IMG_0042.JPG" << false << false << "IMG_0042.jpg";
        QTest::newRow("colon in the name") << "a:b.png" << false << false << "a-b.jpg";
        QTest::newRow("no extension keeps its name") << "photo" << false << false << "photo.jpg";
        // 255 bytes: 80 three-byte characters and "abcdefghijk.png"; with the marker the name is
        // shortened by whole characters to fit the file system's 255 bytes.
        const QString cjk80 = QString(80, QChar(0x6F22));
        QTest::newRow("the longest name keeps its marker")
            << cjk80 + "abcdefghijk.png" << true << false
            << QString(76, QChar(0x6F22)) + "#11 12 2026#00-18-24#.jpg";
        QTest::newRow("the longest name, unchanged")
            << cjk80 + "abcdefghijk.png" << false << false << cjk80 + "abcdefghijk.jpg";
        Q_UNUSED(m);
    }
    void savedNames() {
        QFETCH(QString, name);
        QFETCH(bool, changed);
        QFETCH(bool, sourceFolder);
        QFETCH(QString, saved);
        QCOMPARE(output::SavedFileName(name, changed, sourceFolder, "#11/12/2026#00:18:24#"),
                 saved);
    }

    // How many checked pictures were not written, the first five by name, then how many more.
    void notSavedReport_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("line");
        const QStringList six = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};
        QTest::newRow("all written") << 0 << QStringList() << QString();
        QTest::newRow("one") << 0 << QStringList{"a.png"}
                             << "1 checked picture(s) not saved: a.png";
        QTest::newRow("five, all named")
            << 0 << six.mid(0, 5)
            << "5 checked picture(s) not saved: a.png, b.png, c.png, d.png, e.png";
        QTest::newRow("six, one more")
            << 0 << six
            << "6 checked picture(s) not saved: a.png, b.png, c.png, d.png, e.png and 1 more";
        QTest::newRow("French")
            << 1 << six + QStringList{"g.png"}
            << QString::fromUtf8("7 image(s) cochée(s) non sauvegardée(s) : a.png, b.png, c.png, "
                                 "d.png, e.png et 2 autre(s)");
    }
    void notSavedReport() {
        QFETCH(int, language);
        QFETCH(QStringList, names);
        QFETCH(QString, line);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        const QString got = output::NotSavedReport(names);
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
        QCOMPARE(got, line);
    }

    void targetRunWritesTheCheckedPictures_data() {
        QTest::addColumn<int>("sizeChoice");
        QTest::addColumn<bool>("slowCheck"); // the window's timers run before the run starts
        QTest::newRow("contact size") << 0 << false;
        QTest::newRow("full size") << 1 << false;
        QTest::newRow("full size, the target folder slow to answer") << 1 << true;
    }
    void targetRunWritesTheCheckedPictures() {
        QFETCH(int, sizeChoice);
        QFETCH(bool, slowCheck);
        QTemporaryDir source, target;
        QVERIFY(writePicture(source.filePath("a.png"), "PNG", QSize(40, 30)));
        QVERIFY(writePicture(source.filePath("b.jpg"), "JPEG", QSize(30, 40)));
        QVERIFY(writePicture(source.filePath("c.png"), "PNG"));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        checkOnly({"a.png", "b.jpg"});
        record("b.jpg").Invert = true;
        mw.ContactSizeChoice = sizeChoice;
        mw.EFMaxSize->Value = 50;
        const QString caption = Tools::instance().PBChanged->text();

        std::optional<SlowTargetCheck> slow;
        if (slowCheck) slow.emplace(target.path());
        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        if (slow) QVERIFY(!slow->Fired());
        QVERIFY(mw.EnregistreImages->IsRunning());
        QCOMPARE(Tools::instance().PBChanged->text(), QString("Stop"));
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        const QStringList files = QDir(target.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0), QString("a.jpg"));
        QVERIFY2(QRegularExpression(R"(^b#\d\d \d\d \d{4}#\d\d-\d\d-\d\d#\.jpg$)")
                     .match(files.at(1))
                     .hasMatch(),
                 qPrintable(files.at(1)));
        const QSize a = pictureSize(target.filePath(files.at(0)));
        const QSize b = pictureSize(target.filePath(files.at(1)));
        if (sizeChoice == 0) {
            QCOMPARE(a, QSize(50, 37));
            QCOMPARE(b, QSize(37, 50));
        } else {
            QCOMPARE(a, render::FullSize({40, 30}, record("a.png").OriginalRwSh, mw.MaxCanvasSize));
            QCOMPARE(b, render::FullSize({30, 40}, record("b.jpg").OriginalRwSh, mw.MaxCanvasSize));
        }
        QCOMPARE(script.requests().at(1).text, report(2, target.path()));
        QCOMPARE(script.requests().at(1).code, int(MsgNote));
        QCOMPARE(script.requests().at(1).title, QString("Information"));
        QCOMPARE(mw.NbrWritten, 2);
        QCOMPARE(mw.DestinationFolder.AbsolutePath(), FolderItem(target.path()).AbsolutePath());
        QCOMPARE(mw.LBTargetDir->text(), "Target folder: " + QDir(target.path()).dirName());
        // The end puts the window back as the run found it.
        QVERIFY(!mw.EnregistreImages->IsRunning());
        QVERIFY(!mw.STNbrSaved->isVisible());
        QCOMPARE(mw.STNbrSaved->text(), QString(" "));
        QVERIFY(!mw.ProgressBar1->isVisible());
        QCOMPARE(Tools::instance().PBChanged->text(), caption);
        QVERIFY(!mw.SaveCase);
    }

    void overwriteQuestion_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("notSaved");
        QTest::newRow("Yes asks again") << QStringList{"Y", "Y", "Y"} << "abc" << 3 << "";
        QTest::newRow("No skips and asks again") << QStringList{"N", "Y", "N"} << "b" << 1
                                                 << "2 checked picture(s) not saved: a.png, c.png";
        QTest::newRow("Yes with the box replaces the rest unasked")
            << QStringList{"Yx"} << "abc" << 3 << "";
        QTest::newRow("No with the box ends the run")
            << QStringList{"Y", "Nx"} << "a" << 1
            << "2 checked picture(s) not saved: b.png, c.png (not reached)";
    }
    void overwriteQuestion() {
        QFETCH(QStringList, answers);
        QFETCH(QString, replaced);
        QFETCH(int, written);
        QFETCH(QString, notSaved);
        QTemporaryDir source, target;
        for (const char* name : {"a", "b", "c"}) {
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(8, 6)));
            QVERIFY(writeText(target.filePath(QString(name) + ".jpg")));
        }
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        QStringList questions;
        ModalScript script;
        script.expectFolder(target.path());
        for (const QString& how : answers)
            script.expectDialog(answer(how, &questions));
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(questions.first(), QString("The file a.jpg already exist.\nDo you want to "
                                            "overwrite it ?"));
        for (const QString& q : questions)
            QVERIFY2(!q.endsWith("[checked]"), qPrintable(q));
        for (const char* name : {"a", "b", "c"}) {
            const QString file = target.filePath(QString(name) + ".jpg");
            QCOMPARE(contents(file) != "old", replaced.contains(QLatin1String(name)));
        }
        QCOMPARE(script.requests().last().text, report(written, target.path(), notSaved));
        // A report that only informs is a note; one that names pictures left out, a warning.
        QCOMPARE(script.requests().last().code, notSaved.isEmpty() ? int(MsgNote) : int(MsgCautionOk));
        QCOMPARE(script.requests().last().title,
                 notSaved.isEmpty() ? QString("Information") : QString("Warning !"));
    }

    // The run names files and folders as the window shows every name, on one line in its order:
    // the target folder's line, the overwrite question and the report with the pictures it did
    // not save.
    void namesShowOnOneLineInTheirOrder() {
        QTemporaryDir source, top;
        const QString targetName = "Out\tשלום\n1";
        QVERIFY(QDir(top.path()).mkdir(targetName));
        const QDir target(top.filePath(targetName));
        const QStringList names{"a\tb.png", "c\rd.png", "שלום 2.png"};
        for (const QString& name : names) {
            QVERIFY(writePicture(source.filePath(name), "PNG", QSize(8, 6)));
            QVERIFY(writeText(target.filePath(QFileInfo(name).completeBaseName() + ".jpg")));
        }
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        QStringList questions;
        ModalScript script;
        script.expectFolder(target.path());
        for (int i = 0; i < 3; ++i)
            script.expectDialog(answer("N", &questions));
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        const QString folder = "\u2068Out\u2409שלום\u240A1\u2069";
        QCOMPARE(mw.LBTargetDir->text(), "Target folder: " + folder);
        QCOMPARE(questions,
                 (QStringList{"The file a\u2409b.jpg already exist.\nDo you want to overwrite it ?",
                              "The file c\u240Dd.jpg already exist.\nDo you want to overwrite it ?",
                              "The file \u2068שלום 2\u2069.jpg already exist.\nDo you want to "
                              "overwrite it ?"}));
        QCOMPARE(script.requests().last().text,
                 "0 Files are saved in folder: \n" + QDir(top.path()).absolutePath() + "/" +
                     folder +
                     "/\n3 checked picture(s) not saved: a\u2409b.png, c\u240Dd.png, "
                     "\u2068שלום 2\u2069.png");
    }

    // The rows after the one asked about are rendered ahead meanwhile; what the user changes
    // during the question still reaches the rows not yet written: the print size, and a row's
    // own transforms.
    void changesDuringTheRunReachTheRowsNotYetWritten() {
        QTemporaryDir source, target;
        for (const char* name : {"a", "b", "c", "d"})
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(40, 30)));
        QVERIFY(writeText(target.filePath("a.jpg")));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        const int rendersBefore = Traitement::RendersStarted();
        // a, and as many of the rows after it as there are workers beside a's.
        const int rendered = 1 + std::min(3, std::max(1, QThread::idealThreadCount()) - 1);
        bool renderedAhead = false;
        ModalScript script;
        script.expectFolder(target.path());
        script.expectDialog([&](QDialog* d) {
            // The rows after a are rendered ahead at the old values, and done, before any change.
            QTRY_VERIFY(Traitement::RendersStarted() - rendersBefore >= rendered &&
                        mw.EnregistreImages->Idle());
            renderedAhead = true;
            mw.EFMaxSize->Value = 20;
            record("c.png").Invert = true;
            static_cast<DlgAskOverWrite*>(d)->PBYes->click();
        });
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QVERIFY(renderedAhead);
        QCOMPARE(pictureSize(target.filePath("a.jpg")), QSize(10, 7)); // rendered before the box
        QCOMPARE(pictureSize(target.filePath("b.jpg")), QSize(20, 14));
        QCOMPARE(pictureSize(target.filePath("d.jpg")), QSize(20, 14));
        const QStringList inverted = QDir(target.path()).entryList({"c#*.jpg"}, QDir::Files);
        QCOMPARE(inverted.size(), 1);
        const QImage c(target.filePath(inverted.first()));
        QCOMPARE(c.size(), QSize(20, 14));
        const QColor centre = c.pixelColor(10, 7);
        QVERIFY2(qAbs(centre.red() - 55) < 12 && qAbs(centre.blue() - 215) < 12,
                 qPrintable(centre.name()));
        QCOMPARE(script.requests().last().text, report(4, target.path()));
    }

    // The program ends while the run has left a picture whose read never answered; the read
    // comes back only after the program's statics are gone, and the render goes on from it as
    // any render does (the file seams, the folders read aside, the memory budget's ledger). The
    // process ends as it should. Run in a child of its own, which this test watches.
    void theProgramEndsBesideAReadLeftUnanswered() {
        const QByteArray child = qgetenv("SAVERUN_END_IN");
        if (!child.isEmpty()) {
            const QDir folder(QString::fromLocal8Bit(child));
            QVERIFY(loadFolder(folder.filePath("source")));
            QVERIFY(testsupport::WaitShown());
            holdNext(FileOp::Read, folder.filePath("source/a.png"));
            ModalScript script;
            script.expectFolder(folder.filePath("target"));
            script.expectMessage(AnswerOk); // a.png does not answer
            MW::instance().PBSelectTargetFolder_Action();
            QTRY_COMPARE(heldCount(), 1);
            QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
            QVERIFY(waitForRunEnd());
            QVERIFY(script.done());
            g_readLeftToTheEnd = true;
            return;
        }
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("source") && QDir(folder.path()).mkdir("target"));
        QVERIFY(writePicture(folder.filePath("source/a.png")));
        const testsupport::ChildEnd end = testsupport::RunTestInAChild(
            "theProgramEndsBesideAReadLeftUnanswered", "SAVERUN_END_IN", folder.path());
        QVERIFY(end.ended);
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 0);
    }

    // Stop is honoured between pictures: the one being asked about is still written.
    void stopBetweenPictures() {
        QTemporaryDir source, target;
        for (const char* name : {"a", "b", "c"})
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(8, 6)));
        QVERIFY(writeText(target.filePath("a.jpg")));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        QString buttonDuringRun;
        bool secondRunRefused = false;
        const int beeps = m_beeps;
        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(2, workersAhead());
        ModalScript script;
        script.expectFolder(target.path());
        script.expectDialog([&](QDialog* d) {
            QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
            buttonDuringRun = Tools::instance().PBChanged->text();
            Tools::instance().PBChanged->click();
            // Neither a second run nor the save of the changes starts over this one.
            mw.PBSelectTargetFolder_Action();
            secondRunRefused = !mw.LastSaveInSourceFolder();
            static_cast<DlgAskOverWrite*>(d)->PBYes->click();
        });
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(buttonDuringRun, QString("Stop"));
        QVERIFY(secondRunRefused);
        QCOMPARE(m_beeps, beeps + 2);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"a.jpg"});
        QVERIFY(contents(target.filePath("a.jpg")) != "old");
        // The pictures the stop left are named: stopped where their renders had begun ahead,
        // else not reached.
        QCOMPARE(script.requests().last().text,
                 report(1, target.path(),
                        "2 checked picture(s) not saved: " +
                            leftByAStop({"b.png", "c.png"}, ahead)));
        QVERIFY(!mw.EnregistreImages->IsRunning());
        QVERIFY(!mw.SaveCase);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.MyCanvas->isVisible());
    }

    // Stop while every worker is in a picture's decode: the picture in progress and those
    // rendered ahead were begun, and are named as stopped; the others as not reached.
    void aStopNamesWhatTheRunHadBegun() {
        QTemporaryDir source, target;
        const int workers = 1 + workersAhead();
        QStringList names;
        for (int i = 0; i < workers + 2; ++i) {
            names << QString("p%1.jpg").arg(i, 2, 10, QChar('0'));
            QVERIFY(writePicture(source.filePath(names.last()), "JPEG"));
        }
        QVERIFY(loadFolder(source.path()));
        QVERIFY(testsupport::WaitShown());
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        const int rendersBefore = Traitement::RendersStarted();
        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        {
            DecodeGate gate;
            mw.PBSelectTargetFolder_Action();
            QVERIFY(rendersBegun(rendersBefore, workers));
            QTRY_COMPARE(gate.Reached(), workers);
            Tools::instance().PBChanged->click();
        }
        QVERIFY(waitForRunEnd());
        QTRY_VERIFY(mw.EnregistreImages->Idle());
        hooks().jpegDecodeStep = nullptr;
        QVERIFY(script.done());

        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(mw.EnregistreImages->NotSaved().join(", "),
                 names.first() + " (stopped), " + leftByAStop(names.mid(1), workers - 1));
    }

    // A crop committed during a run is refused, as rename and delete are: no file, no row.
    void cropRefusedDuringARun() {
        QTemporaryDir source, target;
        for (const char* name : {"a", "b"})
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(80, 60)));
        QVERIFY(writeText(target.filePath("a.jpg")));
        QVERIFY(loadFolder(source.path()));
        QVERIFY(testsupport::WaitShown()); // the crop is cut out of the picture on the canvas
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;
        const QStringList rows = testsupport::RowNames();

        const int beeps = m_beeps;
        ModalScript script;
        script.expectFolder(target.path());
        script.expectDialog([&](QDialog* d) {
            // The user cuts a part of the picture shown while the run waits for an answer.
            Tools& palette = Tools::instance();
            palette.DoBBCatch();
            palette.DoAction();
            static_cast<DlgAskOverWrite*>(d)->PBYes->click();
        });
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(m_beeps, beeps + 1);
        QCOMPARE(QDir(source.path()).entryList(QDir::Files), (QStringList{"a.png", "b.png"}));
        QCOMPARE(testsupport::RowNames(), rows);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(script.requests().last().text, report(2, target.path()));
        QVERIFY(!mw.ShowCatch);
    }

    // Pictures gone since the folder was read are not saved, and the report says which and why.
    void reportNamesThePicturesNotSaved() {
        QTemporaryDir source, target;
        const QStringList names = {"a", "b", "c", "d", "e", "f", "g", "h"};
        for (const QString& name : names)
            QVERIFY(writePicture(source.filePath(name + ".png"), "PNG", QSize(8, 6)));
        QVERIFY(loadFolder(source.path()));
        for (const QString& name : names.mid(1))
            QVERIFY(QFile::remove(source.filePath(name + ".png")));
        MW& mw = MW::instance();
        checkOnly({"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png"});
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        const QString gone = SystemErrorText(ENOENT);
        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 report(1, target.path(),
                        "6 checked picture(s) not saved: b.png (" + gone + "), c.png (" + gone +
                            "), d.png (" + gone + "), e.png (" + gone + "), f.png (" + gone +
                            ") and 1 more"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"a.jpg"});
    }

    // A write refused for that file alone (a folder holds its name) is that picture's fault: it
    // is named with the system's reason, nothing is left half written, and the run goes on.
    void writeFailureOfOneFileIsThatPictures() {
        QTemporaryDir source, target;
        for (const char* name : {"a", "b"})
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(8, 6)));
        QVERIFY(QDir(target.path()).mkdir("a.jpg"));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        QStringList questions;
        ModalScript script;
        script.expectFolder(target.path())
            .expectDialog(answer("Y", &questions))
            .expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(script.requests().at(2).text,
                 report(1, target.path(),
                        "1 checked picture(s) not saved: a.png (" + SystemErrorText(EISDIR) + ")"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.jpg"});
    }

    // The system refuses the run a thread (the user's process limit reached). Refused for the
    // preferences and for the run's first work, the run says it could not start, and why; refused
    // for a picture's render or for the look at its target, the run ends as a failure, saying
    // why. Nothing is written, the window is as before, nothing is left waiting, and the next run
    // saves.
    void aRefusedThreadIsTold_data() {
        QTest::addColumn<int>("language");
        // Thread starts the run gets before the refusals: the first the target check's.
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("slowCheck"); // the window's timers run before the run starts
        // Nothing rendered ahead: the thread after a picture's render is its target's look.
        QTest::addColumn<bool>("oneByOne");
        const QString french = "La sauvegarde n'a pas pu commencer.\n"
                               "Le système n'a pas donné de nouveau fil d'exécution au "
                               "programme (%1).";
        const QString failed = "Catch All files could'nt be written.\n"
                               "The system gave the program no new thread (%1).";
        QTest::newRow("at the start") << 0 << 1 << 2 << "The save could not start.\n"
                                      "The system gave the program no new thread (%1)." << false
                                      << false;
        QTest::newRow("au début") << 1 << 1 << 2 << french << false << false;
        QTest::newRow("au début, le dossier lent à répondre") << 1 << 1 << 2 << french << true
                                                              << false;
        QTest::newRow("for a render") << 0 << 3 << 1 << failed << false << false;
        QTest::newRow("for the look at its target") << 0 << 4 << 1 << failed << false << true;
    }
    void aRefusedThreadIsTold() {
        QFETCH(int, language);
        QFETCH(int, after);
        QFETCH(int, refused);
        QFETCH(QString, told);
        QFETCH(bool, slowCheck);
        QFETCH(bool, oneByOne);
        QTemporaryDir source, target;
        for (const char* name : {"a", "b"})
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(8, 6)));
        QVERIFY(loadFolder(source.path()));
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        const auto english = qScopeGuard([] {
            ForgetThreadRefusals();
            MW::instance().EnregistreImages->SetMemoryBudget(0);
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;
        if (oneByOne) mw.EnregistreImages->SetMemoryBudget(1);
        // The colour timer gives the caption the language chosen: the run keeps the one it finds
        // at its start and puts that back at its end, where the timer left it.
        QTRY_COMPARE(Tools::instance().PBChanged->text(), ZuvadResize::StrUnchangedSerie);
        const QString caption = Tools::instance().PBChanged->text();
        // The preferences writer is idle: the run's start asks it for a thread first.
        App::instance().WaitForPreferences();

        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        if (refused > 1) script.expectMessage(AnswerOk); // the preferences not written
        std::optional<SlowTargetCheck> slow;
        if (slowCheck) slow.emplace(target.path());
        RefuseThreadStarts(refused, after);
        mw.PBSelectTargetFolder_Action();
        if (slow) QVERIFY(!slow->Fired());
        QVERIFY(waitForRunEnd());
        QTRY_VERIFY(script.done());
        QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join('\n')));
        const ModalRequest& box = script.requests().at(1);
        QCOMPARE(box.text, told.arg(ThreadRefusedReason()));
        QCOMPARE(box.code, int(MsgCautionOk));
        if (refused > 1)
            QVERIFY2(script.requests().at(2).text.contains(ThreadRefusedReason()),
                     qPrintable(script.requests().at(2).text));
        App::instance().WaitForPreferences();
        QVERIFY(!mw.EnregistreImages->IsRunning());
        QVERIFY(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!mw.ProgressBar1->isVisible());
        QVERIFY(!mw.STNbrSaved->isVisible());
        QCOMPARE(Tools::instance().PBChanged->text(), caption);

        ModalScript again;
        again.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(again.done());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), (QStringList{"a.jpg", "b.jpg"}));
    }

    // The same with the system's own refusal: an ordinary user at the process limit asks for a
    // save. The run says it could not start, the preferences say they were not written, and the
    // program ends when asked. Run in a child of its own: its limit stays with it. The worker
    // that answered the folder read's questions stays at hand for the save's (else it goes
    // once idle for two seconds, and that question is refused before the run begins).
    void aRunAtTheProcessLimitIsToldAndTheProgramEnds() {
        const QByteArray child = qgetenv("SAVERUN_NPROC_IN");
        if (!child.isEmpty()) {
            platform::KeepIdleQuestionWorkers(true);
            const QDir folder(QString::fromLocal8Bit(child));
            QVERIFY(loadFolder(folder.filePath("source")));
            QVERIFY(testsupport::WaitShown());
            App::instance().WaitForPreferences();
            MW& mw = MW::instance();
            mw.ContactSizeChoice = 0;
            mw.EFMaxSize->Value = 10;
            ModalScript script;
            script.expectFolder(folder.filePath("target"));
            script.expectMessage(AnswerOk).expectMessage(AnswerOk);
            const testsupport::AsOrdinaryUser nobody;
            QVERIFY(nobody.ok());
            // Below what the user runs already: no new thread for this process.
            const rlimit none{1, 1};
            QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
            mw.PBSelectTargetFolder_Action();
            QVERIFY(waitForRunEnd());
            QTRY_VERIFY_WITH_TIMEOUT(script.done(), 10000);
            QCOMPARE(script.requests().at(1).text,
                     "The save could not start.\nThe system gave the program no new thread (" +
                         ThreadRefusedReason() + ").");
            QVERIFY2(script.requests().at(2).text.contains(ThreadRefusedReason()),
                     qPrintable(script.requests().at(2).text));
            QVERIFY(QDir(folder.filePath("target")).isEmpty());
            std::_Exit(Startup::EndProgram(7));
        }
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("source") && QDir(folder.path()).mkdir("target"));
        QVERIFY(writePicture(folder.filePath("source/a.png")));
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                         QFileDevice::ExeOther));
        const testsupport::ChildEnd end = testsupport::RunTestInAChild(
            "aRunAtTheProcessLimitIsToldAndTheProgramEnds", "SAVERUN_NPROC_IN", folder.path());
        QVERIFY(end.ended);
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 7);
    }

    // A picture the JPEG encoder cannot take, a side longer than it allows, is not saved and
    // named with its reason; the pictures around it are saved. The longest side it takes is.
    void tooLargeForJpegIsThatPicturesFault_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("saved");
        QTest::newRow("70000 wide") << 70000 << false;
        QTest::newRow("one past the limit") << 65501 << false;
        QTest::newRow("at the limit") << 65500 << true;
    }
    void tooLargeForJpegIsThatPicturesFault() {
        QFETCH(int, width);
        QFETCH(bool, saved);
        QTemporaryDir source, target;
        QVERIFY(writePicture(source.filePath("a.png"), "PNG", QSize(8, 6)));
        QVERIFY(writePicture(source.filePath("b_pano.png"), "PNG", QSize(width, 3)));
        QVERIFY(writePicture(source.filePath("c.png"), "PNG", QSize(8, 6)));
        QVERIFY(loadFolder(source.path()));
        QCOMPARE(MW::instance().NbrImages, 3);
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 1;

        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        if (saved) {
            QCOMPARE(script.requests().at(1).text, report(3, target.path()));
            QCOMPARE(QImage(target.filePath("b_pano.jpg")).size(), QSize(width, 3));
        } else {
            QCOMPARE(script.requests().at(1).text,
                     report(2, target.path(),
                            "1 checked picture(s) not saved: b_pano.png (too large for JPEG: at "
                            "most 65,500 pixels a side)"));
        }
        QStringList files{"a.jpg", "c.jpg"};
        if (saved) files.insert(1, "b_pano.jpg");
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), files);
    }

    // A fault of the target ends the run, told with the system's reason: a full disk, a refusal,
    // the folder gone, the new file not put in place.
    void writeFailureSaysWhy_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("error");
        QTest::newRow("no space left") << int(FileOp::Write) << ENOSPC;
        QTest::newRow("permission denied") << int(FileOp::Write) << EACCES;
        QTest::newRow("folder gone") << int(FileOp::Write) << ENOENT;
        QTest::newRow("read-only file system") << int(FileOp::Write) << EROFS;
        QTest::newRow("not put in place") << int(FileOp::Commit) << EIO;
    }
    void writeFailureSaysWhy() {
        QFETCH(int, op);
        QFETCH(int, error);
        QTemporaryDir source, target;
        for (const char* name : {"a", "b"})
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(8, 6)));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        // After the start's preferences write is done: the next write is a picture's.
        App::instance().WaitForPreferences();
        failNext(FileOp(op), error);
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(1).text, "Write error. (a.jpg)\n" + SystemErrorText(error));
        QCOMPARE(script.requests().at(1).title, QString("Information"));
        QCOMPARE(script.requests().at(2).text,
                 report(0, target.path(),
                        "2 checked picture(s) not saved: a.png, b.png (not reached)"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A refusal of the one target file is that picture's: it is named with its reason and the
    // pictures after it are written. A folder that takes no new file ends the run with the write
    // error. The read-only rows are the system's own refusals, seen as an ordinary user.
    void refusalOfOneFileIsThatPictures_data() {
        QTest::addColumn<QString>("readOnly"); // "p2.jpg", the folder or nothing
        QTest::addColumn<int>("op");           // a failure chosen on p2.jpg, -1 for none
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("box");      // the write error, when the run ends on it
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("notSaved");
        const QString denied = SystemErrorText(EACCES);
        const QString notPermitted = SystemErrorText(EPERM);
        const QStringList others{"p1.jpg", "p3.jpg", "p4.jpg"};
        QTest::newRow("read-only file")
            << "p2.jpg" << -1 << EACCES << "" << others
            << "1 checked picture(s) not saved: p2.png (" + denied + ")";
        QTest::newRow("immutable file")
            << "" << int(FileOp::Access) << EPERM << "" << others
            << "1 checked picture(s) not saved: p2.png (" + notPermitted + ")";
        QTest::newRow("read-only folder")
            << "folder" << -1 << EACCES << "Write error. (p1.jpg)\n" + denied << QStringList()
            << "4 checked picture(s) not saved: p1.png, p2.png (not reached), p3.png (not reached), "
               "p4.png (not reached)";
        QTest::newRow("folder refuses the new file")
            << "" << int(FileOp::Create) << EPERM << "Write error. (p2.jpg)\n" + notPermitted
            << QStringList{"p1.jpg"}
            << "3 checked picture(s) not saved: p2.png, p3.png (not reached), p4.png (not reached)";
    }
    void refusalOfOneFileIsThatPictures() {
        QFETCH(QString, readOnly);
        QFETCH(int, op);
        QFETCH(int, error);
        QFETCH(QString, box);
        QFETCH(QStringList, written);
        QFETCH(QString, notSaved);
        QTemporaryDir source, target;
        for (const char* name : {"p1", "p2", "p3", "p4"})
            QVERIFY(writePicture(source.filePath(QString(name) + ".png"), "PNG", QSize(8, 6)));
        const QString p2 = target.filePath("p2.jpg");
        QVERIFY(writeText(p2));
        // Readable by the ordinary user; the target writable by that user, but what is read-only.
        QVERIFY(::chmod(QFile::encodeName(source.path()).constData(), 0755) == 0);
        for (const QString& name : QDir(source.path()).entryList(QDir::Files))
            QVERIFY(::chmod(QFile::encodeName(source.filePath(name)).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(p2).constData(), readOnly == "p2.jpg" ? 0444 : 0666) ==
                0);
        const QByteArray folder = QFile::encodeName(target.path());
        QVERIFY(::chmod(folder.constData(), readOnly == "folder" ? 0555 : 0777) == 0);
        const auto writable = qScopeGuard([&] { ::chmod(folder.constData(), 0755); });
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        QStringList questions;
        ModalScript script;
        script.expectFolder(target.path());
        if (readOnly != "folder") script.expectDialog(answer("Y", &questions));
        if (!box.isEmpty()) script.expectMessage(AnswerOk);
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        // After the start's preferences write is done: every write from here is a picture's.
        App::instance().WaitForPreferences();
        if (op >= 0) failNext(FileOp(op), error, p2);
        {
            const testsupport::AsOrdinaryUser user;
            QVERIFY(user.ok());
            QVERIFY(waitForRunEnd());
        }
        QVERIFY(script.done());
        if (!box.isEmpty()) QCOMPARE(script.requests().at(script.requests().size() - 2).text, box);
        QCOMPARE(script.requests().last().text, report(written.size(), target.path(), notSaved));
        QStringList files = written;
        if (!files.contains("p2.jpg")) files.append("p2.jpg");
        files.sort();
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(contents(p2), QByteArray("old"));
    }

    // The same rule back in the source folder: a read-only picture (as copied from a card or a
    // disc) is named and keeps its changes, the others are saved; a folder that takes no new
    // file ends the save with the write error.
    void saveBackOfAReadOnlyPicture_data() {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("read-only picture") << false;
        QTest::newRow("read-only picture, read-only folder") << true;
    }
    void saveBackOfAReadOnlyPicture() {
        QFETCH(bool, folderReadOnly);
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.jpg"), "JPEG", QSize(8, 6)));
        QVERIFY(writePicture(source.filePath("b.jpg"), "JPEG", QSize(8, 6)));
        const QByteArray a = contents(source.filePath("a.jpg"));
        const QByteArray b = contents(source.filePath("b.jpg"));
        QVERIFY(::chmod(QFile::encodeName(source.filePath("a.jpg")).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(source.filePath("b.jpg")).constData(), 0666) == 0);
        const QByteArray folder = QFile::encodeName(source.path());
        QVERIFY(::chmod(folder.constData(), folderReadOnly ? 0555 : 0777) == 0);
        const auto writable = qScopeGuard([&] { ::chmod(folder.constData(), 0755); });
        QVERIFY(loadFolder(source.path()));
        record("a.jpg").Sepia = true;
        record("b.jpg").Sepia = true;

        ModalScript script;
        if (folderReadOnly) script.expectMessage(AnswerOk);
        script.expectMessage(AnswerOk);
        App::instance()._MenuSave_Action();
        App::instance().WaitForPreferences(); // every write from here is a picture's
        {
            const testsupport::AsOrdinaryUser user;
            QVERIFY(user.ok());
            QVERIFY(waitForRunEnd());
        }
        QVERIFY(script.done());
        const QString denied = SystemErrorText(EACCES);
        if (folderReadOnly) {
            QCOMPARE(script.requests().at(0).text, "Write error. (a.jpg)\n" + denied);
            QCOMPARE(script.requests().at(1).text,
                     QString("2 checked picture(s) not saved: a.jpg, b.jpg (not reached)"));
        } else {
            QCOMPARE(script.requests().at(0).text,
                     "1 checked picture(s) not saved: a.jpg (" + denied + ")");
        }
        QCOMPARE(contents(source.filePath("a.jpg")), a);
        QVERIFY(record("a.jpg").IfPictureChanged());
        QCOMPARE(contents(source.filePath("b.jpg")) == b, folderReadOnly);
        QCOMPARE(record("b.jpg").IfPictureChanged(), folderReadOnly);
    }

    // A save of the changes (File > Save) that fails on a full disk: the file and its changes
    // stay, what was not saved is named, and the user's marks are as before.
    void failedSaveBackLeavesEverythingAsBefore() {
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.jpg"), "JPEG", QSize(8, 6)));
        QVERIFY(writePicture(source.filePath("b.png"), "PNG", QSize(8, 6)));
        QVERIFY(writePicture(source.filePath("c.jpg"), "JPEG", QSize(8, 6)));
        QVERIFY(loadFolder(source.path()));
        const QByteArray a = contents(source.filePath("a.jpg"));
        MW& mw = MW::instance();
        checkOnly({"c.jpg"});
        record("a.jpg").Sepia = true;
        record("b.png").Sepia = true;

        ModalScript script;
        script.expectMessage(AnswerOk).expectMessage(AnswerOk);
        App::instance()._MenuSave_Action();
        App::instance().WaitForPreferences(); // the next write is a picture's
        failNext(FileOp::Write, ENOSPC);
        QVERIFY(waitForRunEnd());
        QVERIFY(!mw.EnregistreImages->Succeeded());
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(0).text, "Write error. (a.jpg)\n" + SystemErrorText(ENOSPC));
        QCOMPARE(script.requests().at(1).text,
                 QString("2 checked picture(s) not saved: a.jpg, b.png (not reached)"));
        QCOMPARE(contents(source.filePath("a.jpg")), a);
        QVERIFY(!QFile::exists(source.filePath("b.jpg")));
        QVERIFY(record("a.jpg").IfPictureChanged() && record("b.png").IfPictureChanged());
        QCOMPARE(testsupport::CheckedNames(), QStringList{"c.jpg"});
        QVERIFY(!mw.SaveCase);
    }

    // A picture whose scan runs into its end marker long before its header's size is damaged: it
    // is never saved as if whole, and the report says why. Its file is whole: its data is corrupt.
    void lyingPictureIsNotSaved() {
        QTemporaryDir source, target;
        const QByteArray lying = testsupport::JpegClaiming({2000, 1600});
        QFile file(source.filePath("lying.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lying) == lying.size());
        file.close();
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 100;

        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QVERIFY(!QFile::exists(target.filePath("lying.jpg")));
        QCOMPARE(script.requests().last().text,
                 report(0, target.path(),
                        "1 checked picture(s) not saved: lying.jpg (damaged: the data is "
                        "corrupt)"));
    }

    // A folder of files that lie about their size or hold more scans than the decoder takes: all
    // are listed from their headers; the ones that decode whole are saved at either size, and the
    // report names the one the decoder refused and the one whose data ends early, with why.
    void untrustedFolderIsSavedAtEitherSize_data() {
        QTest::addColumn<int>("sizeChoice");
        QTest::newRow("contact size") << 0;
        QTest::newRow("full size") << 1;
    }
    void untrustedFolderIsSavedAtEitherSize() {
        QFETCH(int, sizeChoice);
        QTemporaryDir source, target;
        // Claims under the pixel limit are listed from their headers; the decoder bounds each:
        // the JPEG of more scans than libjpeg-turbo decodes is refused with its reason.
        const QList<std::pair<QString, QByteArray>> files = {
            {"e-scans.jpg", testsupport::ProgressiveJpeg({32, 32}, 3, 3)},
            {"f-small-liar.gif", testsupport::GifClaiming({4000, 4000})},
            {"g-scans.jpg", testsupport::ProgressiveJpeg({640, 480}, 3, 2)},
        };
        for (const auto& [name, bytes] : files) {
            QFile file(source.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        QCOMPARE(testsupport::RowNames(),
                 (QStringList{"e-scans.jpg", "f-small-liar.gif", "g-scans.jpg"}));
        mw.ContactSizeChoice = sizeChoice;
        mw.EFMaxSize->Value = 100;

        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 report(1, target.path(),
                        "2 checked picture(s) not saved: e-scans.jpg (Progressive JPEG image has "
                        "more than 500 scans), f-small-liar.gif (damaged: the data ends early)"));
        QVERIFY(!QFile::exists(target.filePath("f-small-liar.jpg")));
        const QSize scans = pictureSize(target.filePath("g-scans.jpg"));
        if (sizeChoice == 0)
            QCOMPARE(scans, QSize(100, 74));
        else // never smaller than the file, nor than the canvas budget
            QVERIFY(scans.width() >= 640 && scans.height() >= 480);
    }

    // A save gives back the memory of its finished rows: after a run the program holds about
    // what it held before.
    void memoryIsGivenBackAfterTheRun() {
        QTemporaryDir source, target;
        QImage photo(2400, 1600, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y) % 256));
        for (int i = 0; i < 16; ++i)
            QVERIFY(photo.save(source.filePath(QString("p%1.jpg").arg(i, 2, 10, QChar('0'))),
                               "JPEG", 95));
        photo = QImage();
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 1;
        const auto run = [&](const QString& folder) {
            ModalScript script;
            script.expectFolder(folder).expectMessage(AnswerOk);
            mw.PBSelectTargetFolder_Action();
            return waitForRunEnd() && script.done();
        };
        const qint64 before = testsupport::residentMegabytes();
        QVERIFY(run(target.path()));
        // The memory goes back once the last worker has let go of it, which may be a moment
        // after the run's end.
        qint64 after = 0;
        QTRY_VERIFY2((after = testsupport::residentMegabytes()) - before < 16,
                     qPrintable(QString("%1 MB more").arg(after - before)));
        qInfo("resident before %lld MB, after %lld MB", before, after);
    }

    void targetButtonRefusesTheSourceFolder() {
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.png"), "PNG", QSize(8, 6)));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        const FolderItem before = mw.DestinationFolder;
        {
            ModalScript script;
            script.expectFolder(source.path()).expectMessage(AnswerOk);
            mw.PBSelectTargetFolder_Action();
            QVERIFY(script.done());
            QCOMPARE(script.requests().at(1).text,
                     QString("Source and target folders should be different"));
        }
        {
            ModalScript script;
            script.expectFolder(QString()); // cancelled
            mw.PBSelectTargetFolder_Action();
            QVERIFY(script.done());
        }
        QVERIFY(!mw.EnregistreImages->IsRunning());
        QCOMPARE(mw.DestinationFolder, before);
    }

    // The source folder by another path is refused, and the source stays as it was; a folder
    // whose name differs by letter case alone is another folder.
    void targetButtonKnowsTheSourceByAnyPath_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a link to it") << "link" << true;
        QTest::newRow("a detour through a subfolder") << "detour" << true;
        QTest::newRow("a link to a link to it") << "link2" << true;
        QTest::newRow("another case, another folder") << "case" << false;
    }
    void targetButtonKnowsTheSourceByAnyPath() {
        QFETCH(QString, how);
        QFETCH(bool, refused);
        QTemporaryDir root;
        const QString source = root.filePath("Pics");
        QVERIFY(QDir().mkpath(source + "/sub"));
        QVERIFY(writePicture(source + "/a.jpg", "JPEG", QSize(8, 6)));
        QVERIFY(loadFolder(source));
        const QByteArray before = contents(source + "/a.jpg");
        QString chosen;
        if (how == "link" || how == "link2") {
            chosen = root.filePath("link");
            QVERIFY(QFile::link(source, chosen));
            if (how == "link2") {
                QVERIFY(QFile::link(chosen, root.filePath("link2")));
                chosen = root.filePath("link2");
            }
        }
        if (how == "detour") chosen = source + "/sub/..";
        if (how == "case") {
            chosen = root.filePath("pics");
            QVERIFY(QDir().mkpath(chosen));
        }
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 1;

        ModalScript script;
        script.expectFolder(chosen).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        const QString said = script.requests().at(1).text;
        QCOMPARE(said == "Source and target folders should be different", refused);
        QCOMPARE(QDir(source).entryList(QDir::Files), QStringList{"a.jpg"});
        QCOMPARE(contents(source + "/a.jpg"), before);
        if (!refused) QCOMPARE(QDir(chosen).entryList(QDir::Files), QStringList{"a.jpg"});
    }

    // The changed pictures go back into the source folder at full size: their own file
    // replaced, or a new .jpg beside another kind; the records then describe what was written.
    void saveBackIntoTheSourceFolder() {
        QTemporaryDir source, target;
        QVERIFY(writePicture(source.filePath("a.jpg"), "JPEG", QSize(40, 30)));
        QVERIFY(writePicture(source.filePath("b.png"), "PNG", QSize(40, 30)));
        QVERIFY(writePicture(source.filePath("c.jpg"), "JPEG", QSize(40, 30)));
        QVERIFY(loadFolder(source.path()));
        const QByteArray bPng = contents(source.filePath("b.png"));
        const QByteArray cJpg = contents(source.filePath("c.jpg"));
        MW& mw = MW::instance();
        checkOnly({"c.jpg"});
        mw.StoreSelected();
        record("a.jpg").Rotation = 90;
        record("a.jpg").ClippingDefined = true;
        record("b.png").BlackAndWhite = true;
        const FolderItem destination(target.path());
        mw.DestinationFolder = destination;
        mw.ContactSizeChoice = 0;
        mw.EFMaxSize->Value = 10;

        ModalScript script; // no question, no report
        mw.GetListModified(false);
        QVERIFY(mw.LastSaveInSourceFolder());
        QVERIFY(script.done());

        const QSize full = render::FullSize({40, 30}, 40.0 / 30.0, mw.MaxCanvasSize);
        const QSize a = pictureSize(source.filePath("a.jpg"));
        QCOMPARE(a, full.transposed()); // turned, at full size although contact size was chosen
        const Photographie& ra = record("a.jpg");
        QCOMPARE(QSize(ra.Width, ra.Height), a);
        QCOMPARE(ra.OriginalRwSh, double(a.width()) / a.height());
        QVERIFY(!ra.IfPictureChanged());
        QVERIFY(!ra.ClippingDefined);
        // b.png stays on the disk and in the list as it was, its changes done in b.jpg, which
        // joins the list as a checked picture of its own.
        QCOMPARE(pictureSize(source.filePath("b.jpg")), full);
        QCOMPARE(contents(source.filePath("b.png")), bPng);
        const Photographie& rb = record("b.png");
        QVERIFY(!rb.IfPictureChanged());
        QCOMPARE(QSize(rb.Width, rb.Height), QSize(40, 30));
        QCOMPARE(rb.OriginalRwSh, 40.0 / 30.0);
        const Photographie& newB = record("b.jpg");
        QCOMPARE(QSize(newB.Width, newB.Height), full);
        QVERIFY(!newB.IfPictureChanged());
        QCOMPARE(testsupport::RowNames(), (QStringList{"a.jpg", "b.jpg", "b.png", "c.jpg"}));
        QCOMPARE(mw.NbrImages, 4);
        QCOMPARE(contents(source.filePath("c.jpg")), cJpg);
        // The kept marks are back, and so is the run state the start put aside.
        QCOMPARE(testsupport::CheckedNames(), (QStringList{"b.jpg", "c.jpg"}));
        QCOMPARE(mw.NbrSelectedPictures, 2);
        QCOMPARE(mw.DestinationFolder, destination);
        QCOMPARE(mw.ContactSizeChoice, 0);
        QVERIFY(!mw.SaveCase);
        QVERIFY(!mw.EnregistreImages->IsRunning());
    }

    // The Save command's run holds the full size while it goes on; the size popup keeps the
    // user's choice through an activation meanwhile, and the end shows the current picture and
    // its sliders as its record now is.
    void saveCommandKeepsTheSizeChoiceShown() {
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.png"), "PNG", QSize(40, 30)));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 0;
        mw.Init();
        QCOMPARE(mw.PPMenuSizeChoice->currentIndex(), 0);
        Tools& palette = Tools::instance();
        QVERIFY(testsupport::WaitShown());
        palette.SliderRotation->setValue(90); // the user turns the picture shown
        QCOMPARE(record("a.png").Rotation, 90);

        ModalScript script; // no question, no report
        mw.StoreSelected();
        mw.GetListModified(false);
        mw.SaveInSourceFolder();
        QVERIFY(mw.EnregistreImages->IsRunning());
        mw.Init();
        QCOMPARE(mw.PPMenuSizeChoice->currentIndex(), 0);
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(mw.ContactSizeChoice, 0);
        QVERIFY(!record("a.png").IfPictureChanged());
        QCOMPARE(palette.SliderRotation->value(), 0);
        QCOMPARE(pictureSize(source.filePath("a.jpg")),
                 render::FullSize({40, 30}, 40.0 / 30.0, mw.MaxCanvasSize).transposed());
    }

    // Another file that has the saved name is no picture's own: the overwrite question is asked.
    // No keeps it, the changes stay pending and the end says what was not saved; Yes replaces
    // it, and a listed picture of that name then describes what was written.
    void saveBackAsksBeforeReplacingAnotherFile_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("listed");
        QTest::newRow("No, another file") << "N" << false;
        QTest::newRow("Yes, another file") << "Y" << false;
        QTest::newRow("Yes, a listed picture") << "Y" << true;
        QTest::newRow("No with the box checked") << "Nx" << false;
    }
    void saveBackAsksBeforeReplacingAnotherFile() {
        QFETCH(QString, how);
        QFETCH(bool, listed);
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("b.png"), "PNG", QSize(8, 6)));
        if (listed)
            QVERIFY(writePicture(source.filePath("b.jpg"), "JPEG", QSize(4, 4)));
        else
            QVERIFY(writeText(source.filePath("b.jpg"), "someone else's"));
        QVERIFY(writePicture(source.filePath("c.jpg"), "JPEG", QSize(8, 6)));
        {
            ModalScript script;
            script.expectFolder(source.path());
            if (!listed) script.expectMessage(AnswerOk); // the text named b.jpg, left out
            MW::instance().DoSelectSourceFolder();
            QVERIFY(script.done());
        }
        const QByteArray other = contents(source.filePath("b.jpg"));
        MW& mw = MW::instance();
        checkOnly({"c.jpg"});
        record("b.png").Invert = true;
        record("c.jpg").Invert = true;
        const QStringList rows = testsupport::RowNames();

        // As the user meets it: the save-changes question, then the overwrite question.
        QStringList questions;
        ModalScript script;
        script.expectMessage(AnswerYes).expectDialog(answer(how, &questions));
        if (how.startsWith('N')) script.expectMessage(AnswerOk);
        QCOMPARE(App::instance().CanYLoadOrQuit(), how == "Y");
        QVERIFY(script.done());
        QCOMPARE(questions, QStringList{"The file b.jpg already exist.\nDo you want to "
                                        "overwrite it ?"});
        if (how == "N") {
            QCOMPARE(script.requests().last().text,
                     QString("1 checked picture(s) not saved: b.png"));
            QCOMPARE(contents(source.filePath("b.jpg")), other);
            QVERIFY(record("b.png").IfPictureChanged());
            QVERIFY(!record("c.jpg").IfPictureChanged());
            QCOMPARE(testsupport::RowNames(), rows);
        } else if (how == "Nx") {
            // The box with No ends the run: c.jpg is not reached.
            QCOMPARE(script.requests().last().text,
                     QString("2 checked picture(s) not saved: b.png, c.jpg (not reached)"));
            QVERIFY(record("c.jpg").IfPictureChanged());
        } else {
            QCOMPARE(pictureSize(source.filePath("b.jpg")),
                     render::FullSize({8, 6}, 8.0 / 6.0, mw.MaxCanvasSize));
            QVERIFY(!record("b.png").IfPictureChanged());
            QCOMPARE(testsupport::RowNames(), (QStringList{"b.jpg", "b.png", "c.jpg"}));
            const Photographie& rb = record("b.jpg");
            QCOMPARE(QSize(rb.Width, rb.Height), pictureSize(source.filePath("b.jpg")));
        }
        // After a save that failed, the user's marks are as before, and the palette still says
        // that the picture shown has changes waiting.
        if (how != "Y") QCOMPARE(testsupport::CheckedNames(), QStringList{"c.jpg"});
        QCOMPARE(Bundle::ButtonPicture(Tools::instance().BBModified),
                 QString(how.startsWith('N') ? "IconeTouch20x20" : "IconeUntouch20x20"));
        QVERIFY(!mw.SaveCase);
    }
};

LUMIVANE_TEST_MAIN(TestSaveRun)
#include "tst_saverun.moc"
