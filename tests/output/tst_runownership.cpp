// A save run is safe from what the user does while it runs: a sort, a refused command, a quit, an
// edit of the picture being written, a link in the target folder.
#include "app/App.h"
#include "app/EditNum.h"
#include "app/QuitWaitNote.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "heldinput/QueuedInput.h"
#include "imaging/PixelRows.h"
#include "listedit/DlgAskOverWrite.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/RowCost.h"
#include "output/Traitement.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Memory.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/FullSizeRender.h"
#include "render/Tools.h"
#include "render/Transforms.h"
#include "support/DecodeGate.h"
#include "support/ProgramFixtures.h"
#include "support/SaveRowFixtures.h"
#include "support/SaveRunFixtures.h"
#include "support/SlowShare.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <mutex>
#include <set>
#include <unistd.h>

using namespace platform;
using namespace testsupport;

Q_DECLARE_METATYPE(Photographie)

namespace {

// What the run charges for a listed picture saved at full size.
qint64 fullSizeCost(const QString& path) {
    output::SaveRowInput one;
    one.record = record(platform::FolderItem(path).Name());
    one.path = path;
    one.maxCanvasSize = MW::instance().MaxCanvasSize;
    one.fullSize = true;
    return output::RowCost(one);
}

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

// Answers the overwrite question: Yes or No, the stop-asking box checked or not, after doing
// what the user does while it shows.
std::function<void(QDialog*)> answer(bool yes, bool stopAsking, std::function<void()> meanwhile) {
    return [=](QDialog* d) {
        if (meanwhile) meanwhile();
        auto* dlg = static_cast<DlgAskOverWrite*>(d);
        dlg->CBStopAsking->setChecked(stopAsking);
        (yes ? dlg->PBYes : dlg->PBNo)->click();
    };
}

// Saves at a contact size of 10 pixels: small files, quickly made.
void smallContactSize() {
    MW& mw = MW::instance();
    mw.ContactSizeChoice = 0;
    mw.EFMaxSize->Value = 10;
}

// The index of the picture of the file at path; -1 when none is listed.
int pictureOf(const QString& path) {
    for (int i = 0; i < Dizere::Pictures.size(); ++i)
        if (Dizere::Pictures[i].SrcImageFolder == path) return i;
    return -1;
}

// Pictures of these names (and extension) in folder, then the folder read as the user reads it.
bool listPictures(const QTemporaryDir& folder, const QStringList& baseNames,
                  const QString& extension = ".png") {
    for (const QString& name : baseNames)
        if (!writePicture(folder.filePath(name + extension), extension == ".jpg" ? "JPEG" : "PNG"))
            return false;
    return loadFolder(folder.path());
}

// Detail everywhere and no symmetry: every transform and every order of two differ.
QImage detailed(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / size.width(), y * 255 / size.height(),
                                (x < size.width() / 3 && y < size.height() / 2) ? 230 : 20));
    return image;
}

int indexOf(const QString& name) {
    for (int i = 0; i < Dizere::Pictures.size(); ++i)
        if (Dizere::Pictures[i].ImageData.NewName == name) return i;
    return -1;
}

// A palette command, clicked as the user clicks it.
void click(const QString& command) {
    Tools& palette = Tools::instance();
    QAbstractButton* button = command == "mirror"     ? palette.BBFlipHor
                              : command == "turn"     ? palette.BBRotateRight
                              : command == "sepia"    ? palette.BBSepia
                              : command == "negative" ? palette.BBInvert
                              : command == "lighter"  ? palette.BBLighter
                              : command == "gray"     ? palette.BBGray
                              : command == "reset"    ? palette.BBOriginal
                                                      : nullptr;
    QVERIFY2(button, qPrintable(command));
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList names(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString("p%1").arg(i, 2, 10, QChar('0'));
    return list;
}

// Answers the real boxes as the user does, from a timer in whatever event loop shows them: the
// button pressed with the mouse, then what the user does next. A box not expected is left open
// and named, so the test fails on it.
class RealBoxes : public QObject {
public:
    RealBoxes() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &RealBoxes::look);
        m_timer.start();
    }
    ~RealBoxes() override {
        m_timer.stop();
        // A box left open must not hold the rest of the tests.
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }
    void answer(QDialogButtonBox::StandardButton button, std::function<void()> then = {}) {
        m_answers.append({button, std::move(then)});
    }
    const QStringList& texts() const { return m_texts; }
    const QStringList& unanswered() const { return m_unanswered; }

private:
    void look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last || !dialog->isVisible()) return;
        m_last = dialog;
        QStringList parts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty()) parts << label->text();
        const QString text = parts.join('\n');
        m_texts << text;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (m_answers.isEmpty() || !buttons) {
            m_unanswered << text;
            return;
        }
        const auto [which, then] = m_answers.takeFirst();
        QPushButton* button = buttons->button(which);
        if (!button) {
            m_unanswered << text;
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        if (then) then();
    }

    QTimer m_timer;
    QPointer<QDialog> m_last;
    QList<std::pair<QDialogButtonBox::StandardButton, std::function<void()>>> m_answers;
    QStringList m_texts;
    QStringList m_unanswered;
};

} // namespace

class TestRunOwnership : public QObject {
    Q_OBJECT
    int m_beeps = 0;
    int m_quits = 0;
    // A real box that nobody answers (a test failed with its script gone, or a box the test
    // did not foresee) would hold the program until ctest's timeout: after a few seconds it is
    // closed, and the test fails naming it.
    QTimer m_watchdog;
    QPointer<QWidget> m_box;
    QElapsedTimer m_boxShown;
    QString m_unansweredBox;

    void watchBoxes() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != m_box) {
            m_box = modal;
            m_boxShown.start();
            return;
        }
        if (!modal || m_boxShown.elapsed() < 5000) return;
        QStringList texts;
        for (const QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        m_unansweredBox = texts.join(' ');
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [this] { ++m_beeps; };
        hooks().quit = [this] { ++m_quits; };
        hooks().openUrl = [](const QUrl&) { return true; };
        m_watchdog.setInterval(100);
        connect(&m_watchdog, &QTimer::timeout, this, [this] { watchBoxes(); });
        m_watchdog.start();
        QVERIFY(testsupport::StartProgram());
    }

    void cleanup() {
        {
            // What a failed test left running ends without boxes that nobody would answer.
            ModalScript quiet;
            clearFileFailures(); // held, and chosen but not taken
            QVERIFY(waitForRunEnd());
        }
        QVERIFY2(m_unansweredBox.isEmpty(),
                 qPrintable("a box nobody answered: " + std::exchange(m_unansweredBox, {})));
        for (int i = 0; i < Dizere::Pictures.size(); ++i)
            MW::instance().InitChanges(i);
        MW::instance().SerieChanged = false;
        // A quit a test's close box left for after its run acts now, not inside the next test's
        // folder read, which it would leave.
        QCoreApplication::processEvents();
        QCOMPARE(testsupport::Watchdog::Live(), 0);
    }

    // The name heading clicked while the run asks about its first picture: the list turns
    // round, and the run still writes each picture it took once, and asks about nothing it wrote.
    void sortDuringARunWritesEachPictureOnce() {
        QTemporaryDir source, target;
        const QStringList all = names(12);
        for (const QString& name : all)
            QVERIFY(writePicture(source.filePath(name + ".png")));
        QVERIFY(writeText(target.filePath("p00.jpg")));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        smallContactSize();

        ModalScript script;
        script.expectFolder(target.path());
        script.expectDialog(answer(true, true, [&] { mw.ListPict_SortColumn(1); }));
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(testsupport::RowNames().first(), QString("p11.png"));
        QStringList written;
        for (const QString& name : all)
            written << name + ".jpg";
        QCOMPARE(QDir(target.path()).entryList(QDir::Files, QDir::Name), written);
        QVERIFY(digest(target.filePath("p00.jpg")) !=
                QCryptographicHash::hash("old", QCryptographicHash::Md5));
        QCOMPARE(script.requests().last().text, report(12, target.path()));
    }

    // A command the run refuses leaves the marks, the records and the folder as they were.
    void refusedCommandsChangeNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("File > Save") << "save";
        QTest::newRow("File > Open") << "open";
        QTest::newRow("source-folder button") << "source";
        QTest::newRow("target-folder button") << "target";
    }
    void refusedCommandsChangeNothing() {
        QFETCH(QString, command);
        QTemporaryDir source, target;
        QVERIFY(writeText(target.filePath("a.jpg")));
        QVERIFY(listPictures(source, {"a", "b", "c", "d"}));
        MW& mw = MW::instance();
        smallContactSize();
        record("c.png").Sepia = true;
        record("d.png").Selected = false;
        mw.ListPict->SetCellCheck(record("d.png").Tag, 0, false);
        mw.NumberOfSelected();
        mw.SerieChanged = true;
        const QStringList checked = testsupport::CheckedNames();

        const int beeps = m_beeps;
        QStringList checkedMeanwhile;
        ModalScript script;
        script.expectFolder(target.path());
        script.expectDialog(answer(true, false, [&] {
            if (command == "save") App::instance()._MenuSave_Action();
            if (command == "open") App::instance()._MenuOpen_Action();
            if (command == "source") mw.PBSelectSourceFolder_Action();
            if (command == "target") mw.PBSelectTargetFolder_Action();
            checkedMeanwhile = testsupport::CheckedNames();
        }));
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(m_beeps, beeps + 1);
        QCOMPARE(checkedMeanwhile, checked);
        QCOMPARE(testsupport::CheckedNames(), checked);
        QVERIFY(record("c.png").Sepia);
        QCOMPARE(mw.NbrSelectedPictures, 3);
        QCOMPARE(script.requests().last().text, report(3, target.path()));
    }

    // Quit during a run stops it as Stop does: the picture in progress is written, the report
    // names the rest, then the quit goes on with its question for the edits still pending.
    void quitDuringARunStopsItFirst_data() {
        QTest::addColumn<bool>("pendingEdit");
        QTest::newRow("nothing pending: quits") << false;
        QTest::newRow("an edit pending: asked, Cancel stays") << true;
    }
    void quitDuringARunStopsItFirst() {
        QFETCH(bool, pendingEdit);
        QTemporaryDir source, target;
        QVERIFY(writeText(target.filePath("a.jpg")));
        QVERIFY(listPictures(source, {"a", "b", "c"}));
        MW& mw = MW::instance();
        smallContactSize();
        if (pendingEdit) record("c.png").Invert = true;

        const int quits = m_quits;
        bool quitCancelled = false;
        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(2, workersAhead());
        ModalScript script;
        script.expectFolder(target.path());
        script.expectDialog(answer(true, false, [&] {
            QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
            quitCancelled = App::instance().DoClose();
        }));
        script.expectMessage(AnswerOk);
        if (pendingEdit) script.expectMessage(AnswerCancel);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QTRY_VERIFY(script.done());
        QTRY_COMPARE(m_quits, quits + (pendingEdit ? 0 : 1));

        QVERIFY(quitCancelled);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"a.jpg"});
        const QString notSaved =
            "2 checked picture(s) not saved: " + leftByAStop({"b.png", "c.png"}, ahead);
        QCOMPARE(script.requests().at(2).text, report(1, target.path(), notSaved));
        if (pendingEdit) QVERIFY(record("c.png").Invert);
    }

    // Sepia put on while the run asks about the gray picture it made: what the user sees is what
    // is written, and what was written is no longer pending.
    void aChangeMadeDuringTheQuestionIsWritten() {
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("Beach.png")));
        QVERIFY(loadFolder(source.path()));
        // Another Beach.jpg, not listed, which the save back asks about before replacing it.
        QVERIFY(writeText(source.filePath("Beach.jpg")));
        record("Beach.png").BlackAndWhite = true;
        MW::instance().ContactSizeChoice = 0;

        // What the window shows during the save, the size choice included, is the user's: a
        // print made meanwhile is made at the contact size it says.
        int sizeDuringTheRun = -1;
        ModalScript script;
        script.expectDialog(answer(true, false, [&] {
            record("Beach.png").Sepia = true;
            sizeDuringTheRun = MW::instance().ContactSizeChoice;
        }));
        App::instance()._MenuSave_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        const QImage written(source.filePath("Beach.jpg"));
        QVERIFY(!written.isNull());
        const QColor centre = written.pixelColor(written.rect().center());
        QVERIFY2(centre.red() > centre.blue() + 20, qPrintable(centre.name())); // sepia
        QVERIFY(!record("Beach.png").IfPictureChanged());
        QCOMPARE(sizeDuringTheRun, 0);
    }

    // Reset while the save of the changes asks about the file it would replace: what the screen
    // shows, the original, is what stays; nothing is written over the other file.
    void aResetDuringTheQuestionWritesNothing() {
        QTemporaryDir source;
        QVERIFY(listPictures(source, {"Beach"}));
        QVERIFY(writeText(source.filePath("Beach.jpg")));
        record("Beach.png").BlackAndWhite = true;

        ModalScript script;
        script.expectDialog(answer(true, false, [] { MW::instance().InitChanges(0); }));
        App::instance()._MenuSave_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(digest(source.filePath("Beach.jpg")),
                 QCryptographicHash::hash("old", QCryptographicHash::Md5));
        QVERIFY(!record("Beach.png").IfPictureChanged());
    }

    // A link in the target folder is replaced by the new file; the file it named keeps its
    // bytes. A hard link of a listed picture's own file is never replaced: the report names that
    // picture, and no box in the middle of the run says it first.
    void linkInTheTargetFolder_data() {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("symbolic link: replaced") << true;
        QTest::newRow("hard link: left alone") << false;
    }
    void linkInTheTargetFolder() {
        QFETCH(bool, symbolic);
        QTemporaryDir source, target;
        // The link is the second picture's, so a count from 0 or 1 would differ.
        QVERIFY(writePicture(source.filePath("a.jpg"), "JPEG", QSize(90, 60)));
        QVERIFY(writePicture(source.filePath("b.jpg"), "JPEG", QSize(90, 60)));
        QVERIFY(loadFolder(source.path()));
        const QByteArray original = digest(source.filePath("b.jpg"));
        const QByteArray from = QFile::encodeName(source.filePath("b.jpg"));
        const QByteArray link = QFile::encodeName(target.filePath("b.jpg"));
        QCOMPARE(symbolic ? ::symlink(from.constData(), link.constData())
                          : ::link(from.constData(), link.constData()),
                 0);
        MW& mw = MW::instance();
        smallContactSize();

        ModalScript script;
        script.expectFolder(target.path());
        if (symbolic) script.expectDialog(answer(true, false, {}));
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QCOMPARE(digest(source.filePath("b.jpg")), original);
        QCOMPARE(QImage(target.filePath("a.jpg")).width(), 10);
        const QFileInfo written(target.filePath("b.jpg"));
        if (symbolic) {
            QVERIFY(!written.isSymLink());
            QCOMPARE(QImage(written.filePath()).width(), 10);
            QCOMPARE(script.requests().last().text, report(2, target.path()));
        } else {
            QCOMPARE(script.requests().last().text,
                     report(1, target.path(),
                            "1 checked picture(s) not saved: b.jpg (the target is a listed "
                            "picture's own file)"));
        }
    }

    // Quit while a write hangs (a pulled stick, a hung network folder): the run gives the
    // picture up within a second, the report names it, the program quits, and when the write
    // comes back nothing of it is left in the folder.
    void quitWhileAWriteHangs() {
        QTemporaryDir source, target;
        QVERIFY(listPictures(source, {"a", "b"}));
        MW& mw = MW::instance();
        smallContactSize();

        const int quits = m_quits;
        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(1, workersAhead());
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        holdNext(FileOp::Write, target.filePath("a.jpg"));
        QTRY_COMPARE(heldCount(), 1);
        QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
        QVERIFY(App::instance().DoClose());
        QVERIFY(waitForRunEnd());
        QTRY_COMPARE(m_quits, quits + 1);
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 report(0, target.path(),
                        "2 checked picture(s) not saved: a.png (stopped), " +
                            leftByAStop({"b.png"}, ahead)));

        releaseHeld();
        mw.EnregistreImages->Shutdown();
        QVERIFY(mw.EnregistreImages->Idle());
        // The called-off write is not waited for by the end; once back it leaves nothing. Its
        // flush to the disk may take seconds on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList(), 30000);
    }

    // A picture whose data never arrives (a share gone silent after its header was listed): while
    // the run waits, the count line names the file; Stop, the close box or Ctrl+Q ends the run
    // without waiting for it, the report names it as not answering and the next one as not
    // reached, a quit goes on, and the program's end does not wait for it either.
    void aReadThatNeverAnswersIsLeft_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("Stop") << "stop";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Ctrl+Q") << "quit";
    }
    void aReadThatNeverAnswersIsLeft() {
        QFETCH(QString, by);
        QTemporaryDir source, target;
        QVERIFY(listPictures(source, {"a", "b", "c"}));
        MW& mw = MW::instance();
        Tools::instance().show();
        smallContactSize();
        holdNext(FileOp::Read, source.filePath("b.png"));

        const int quits = m_quits;
        const int rendersBefore = Traitement::RendersStarted();
        // c is rendered ahead, at a's turn or at b's, when a worker is beside the one in progress.
        const int ahead = std::min(1, workersAhead());
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk); // the report
        mw.PBSelectTargetFolder_Action();
        QTRY_COMPARE(heldCount(), 1);
        QVERIFY(rendersBegun(rendersBefore, 2 + ahead));
        QTRY_COMPARE(mw.STNbrSaved->text(), ZuvadResize::StrWaitingFor + "b.png");
        QVERIFY(mw.EnregistreImages->IsRunning());
        QSignalSpy ended(mw.EnregistreImages, &Traitement::Ended);
        if (by == "stop")
            heldinput::QueueClick(Tools::instance().PBChanged);
        else if (by == "close box")
            heldinput::QueueCloseBox(&mw);
        else
            QTest::keyClick(&mw, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(ended.wait(5000));
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 report(1, target.path(),
                        "2 checked picture(s) not saved: b.png (does not answer), " +
                            leftByAStop({"c.png"}, ahead)));
        QTRY_COMPARE(m_quits, quits + (by == "stop" ? 0 : 1));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"a.jpg"});

        // The end of the program waits for everything else, never for that read.
        // Should it wait for the read after all, the read is let go: the test fails, never hangs.
        testsupport::Watchdog watchdog(5000, "let the held read go: the end waited for it",
                                       [] { releaseHeld(); },
                                       testsupport::Watchdog::On::OwnThread);
        mw.EnregistreImages->Shutdown();
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QCOMPARE(heldCount(), 1);
        QVERIFY(mw.EnregistreImages->Idle());
        releaseHeld();
        QTRY_COMPARE(heldCount(), 0);
        QTRY_VERIFY(mw.EnregistreImages->Idle());
    }

    // A language switch while the count line names the file the run waits on says it again at
    // once, in the new language's words; the count the line gives back once the read answers
    // speaks them too.
    void aSwitchSaysTheRunsCountLineAgain() {
        QTemporaryDir source, target;
        QVERIFY(listPictures(source, {"a", "b"}));
        MW& mw = MW::instance();
        smallContactSize();
        const auto english = qScopeGuard([] {
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        holdNext(FileOp::Read, source.filePath("b.png"));
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk); // the report
        mw.PBSelectTargetFolder_Action();
        QTRY_COMPARE(mw.STNbrSaved->text(), ZuvadResize::StrWaitingFor + "b.png");
        ZuvadBasic::Langage = 1;
        ZuvadBasic::SetLangage();
        QCOMPARE(mw.STNbrSaved->text(), QString("En attente de b.png"));
        QCOMPARE(mw.STNbrSaved->toolTip(), "En attente de " + source.filePath("b.png"));
        // The read answers; the count is back while b.jpg's write waits.
        holdNext(FileOp::Write, target.filePath("b.jpg"));
        releaseHeld();
        QTRY_COMPARE(mw.STNbrSaved->text(), QString::fromUtf8("1 image(s) sauvegardée(s)"));
        QTRY_VERIFY(waitUntilHeld(0)); // no later count came: b.jpg is not written yet
        releaseHeld();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
    }

    // Stop while a picture's read still brings its bytes (a large file on a slow share), whatever
    // the share's speed and road, and however it brings them (in requests read ahead, the next
    // pieces at once from the cache, with pauses between): the count line never names it, the
    // read stops at its next piece and the report names the picture as stopped, as on a local
    // disk. A read that brought bytes
    // and then none for longer than its pace explains is named, and does not answer.
    void aReadStillBringingBytesIsStopped_data() { testsupport::AddSlowShareRows(); }
    void aReadStillBringingBytesIsStopped() {
        QFETCH(int, road);
        QFETCH(qint64, speed);
        QFETCH(bool, goesSilent);
        QFETCH(int, model);
        QTemporaryDir source, target;
        // Eighteen megabytes: a read of over three seconds at the fastest.
        QVERIFY(writePicture(source.filePath("a.bmp"), "BMP", QSize(3000, 2000)));
        QVERIFY(writePicture(source.filePath("b.png")));
        QVERIFY(writePicture(source.filePath("c.png")));
        QVERIFY(loadFolder(source.path()));
        QVERIFY(WaitShown()); // the screen's read of a.bmp is over
        MW& mw = MW::instance();
        Tools::instance().show();
        smallContactSize();
        const QString slow = source.filePath("a.bmp");
        const SlowShare share(slow, SlowShare::Road(road), speed,
                              goesSilent ? testsupport::SilentAfter : -1, SlowShare::Model(model));
        bool named = false;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, &look, [&] {
            named = named || mw.STNbrSaved->text() == ZuvadResize::StrWaitingFor + "a.bmp";
        });
        look.start();

        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(2, workersAhead());
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk); // the report
        mw.PBSelectTargetFolder_Action();
        QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
        if (goesSilent)
            QTRY_VERIFY_WITH_TIMEOUT(named, 10000);
        else // well past the second after which a read that brings nothing is named
            QTRY_VERIFY_WITH_TIMEOUT(share.MsSinceFirstBytes() >= PastNamingMs, 10000);
        const qint64 atStop = share.Bytes();
        QSignalSpy ended(mw.EnregistreImages, &Traitement::Ended);
        heldinput::QueueClick(Tools::instance().PBChanged);
        QVERIFY(ended.wait(5000));
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 report(0, target.path(),
                        QString("3 checked picture(s) not saved: a.bmp (") +
                            (goesSilent ? "does not answer" : "stopped") + "), " +
                            leftByAStop({"b.png", "c.png"}, ahead)));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
        if (goesSilent) return;
        QVERIFY(!named);
        // The read stopped at its next piece, long before the file's end.
        QVERIFY2(share.Bytes() - atStop <= 512 * 1024,
                 qPrintable(QString("%1 bytes after Stop").arg(share.Bytes() - atStop)));
        QVERIFY(share.Bytes() < QFileInfo(slow).size());
    }

    // A file whose open took long and which then brought a piece and nothing more: the wait
    // for the open says nothing of the pace of its bytes, so its read is named as waited for as
    // soon as that pace says it is silent, long before twice the open's wait, and a Stop then
    // leaves it at once, naming it as not answering.
    void aSlowOpenDoesNotWidenTheWaitAfterStop() {
        constexpr int OpenMs = 6000;
        QTemporaryDir source, target;
        QVERIFY(writePicture(source.filePath("a.bmp"), "BMP", QSize(1000, 1000)));
        QVERIFY(writePicture(source.filePath("b.png")));
        QVERIFY(loadFolder(source.path()));
        QVERIFY(WaitShown()); // the screen's read of a.bmp is over
        MW& mw = MW::instance();
        Tools::instance().show();
        smallContactSize();
        const QString slow = source.filePath("a.bmp");
        const SlowShare share(slow, SlowShare::InPlace, 5000000, 64 * 1024);
        holdNext(FileOp::Read, slow);

        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(1, workersAhead());
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk); // the report
        mw.PBSelectTargetFolder_Action();
        QTRY_COMPARE(heldCount(), 1);
        QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
        QTest::qWait(OpenMs);
        releaseHeld();
        QTRY_VERIFY(share.Bytes() >= 64 * 1024); // then nothing more
        // The open's wait may have named it already: named again only once the pace of its
        // bytes says it is silent. (It passed alone only when an earlier test's long waits on
        // this disk, still remembered, kept the open's wait from being named.)
        QTRY_VERIFY(mw.STNbrSaved->text() != ZuvadResize::StrWaitingFor + "a.bmp");
        QTRY_COMPARE_WITH_TIMEOUT(mw.STNbrSaved->text(), ZuvadResize::StrWaitingFor + "a.bmp",
                                  3 * OpenMs);
        QSignalSpy ended(mw.EnregistreImages, &Traitement::Ended);
        heldinput::QueueClick(Tools::instance().PBChanged);
        // Half a second after Stop the read is left; the rest is margin for a loaded machine.
        QVERIFY2(ended.wait(3000), "the report waited for the read after Stop");
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 report(0, target.path(),
                        "2 checked picture(s) not saved: a.bmp (does not answer), " +
                            leftByAStop({"b.png"}, ahead)));
    }

    // A save's read beside the other reads of its share, which answers one request at a time
    // and drops a file's cache at each open: the screen's read of the same picture, and the reads
    // ahead of the next pictures. The save's first bytes wait seconds behind the others'
    // requests while the share brings them bytes all along: the count line never names it, and
    // Stop brings the report at once, naming it as stopped.
    void aReadBesideOthersOnItsShareIsStopped_data() {
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<bool>("largeNext"); // the next pictures' reads ahead take turns too
        QTest::newRow("40 KB/s, the screen beside") << qint64(40000) << false;
        QTest::newRow("40 KB/s, the screen and the reads ahead beside") << qint64(40000) << true;
        QTest::newRow("20 KB/s, the screen beside") << qint64(20000) << false;
    }
    void aReadBesideOthersOnItsShareIsStopped() {
        QFETCH(qint64, speed);
        QFETCH(bool, largeNext);
        QTemporaryDir source, target;
        QVERIFY(writePicture(source.filePath("a.bmp"), "BMP", QSize(3000, 2000)));
        const QStringList next = largeNext ? QStringList{"b.bmp", "c.bmp"}
                                           : QStringList{"b.png", "c.png"};
        for (const QString& name : next)
            QVERIFY(largeNext ? writePicture(source.filePath(name), "BMP", QSize(1500, 1000))
                              : writePicture(source.filePath(name)));
        QVERIFY(loadFolder(source.path()));
        QVERIFY(WaitShown()); // read from the local disk
        MW& mw = MW::instance();
        Tools::instance().show();
        smallContactSize();
        const QString slow = source.filePath("a.bmp");
        const int shown = pictureOf(slow);
        QVERIFY(shown >= 0);

        // The screen's read, let go with the share, is over before the next test.
        const auto settled = qScopeGuard([] { WaitShown(); });
        BusyShare share(source.path(), speed);
        // The screen reads the picture again, from the share now, as after a click on its row;
        // its requests have grown to the largest when the run begins: the save's first one
        // waits behind the one just begun.
        mw.ShowPicture(shown);
        QTRY_VERIFY_WITH_TIMEOUT(share.RequestsBegun() >= 4, 20000);
        bool named = false;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, &look, [&] {
            named = named || mw.STNbrSaved->text() == ZuvadResize::StrWaitingFor + "a.bmp";
        });
        look.start();

        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(2, workersAhead());
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk); // the report
        mw.PBSelectTargetFolder_Action();
        QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
        QTRY_COMPARE(share.Opens(slow), 2); // the screen's and the save's
        // Well past the second after which a read that brings nothing is named.
        QTest::qWait(PastNamingMs);
        QSignalSpy ended(mw.EnregistreImages, &Traitement::Ended);
        heldinput::QueueClick(Tools::instance().PBChanged);
        // Half a second after Stop the read is left; the rest is margin for a loaded machine.
        QVERIFY2(ended.wait(3000), "the report waited for the read after Stop");
        look.stop();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 report(0, target.path(),
                        "3 checked picture(s) not saved: a.bmp (stopped), " +
                            leftByAStop(next, ahead)));
        QVERIFY(!named);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
        QVERIFY(share.Bytes(slow) < QFileInfo(slow).size());
    }

    // Quit during File > Save: the save stops, says what it did not write, and the quit's own
    // question saves it all before the program ends.
    void quitDuringASaveBackSavesThenQuits() {
        QTemporaryDir source;
        QVERIFY(listPictures(source, {"a", "b", "c"}, ".jpg"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            record(name).Invert = true;
        const QByteArray before = digest(source.filePath("c.jpg"));

        const int quits = m_quits;
        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(2, workersAhead());
        ModalScript script;
        script.expectMessage(AnswerOk);  // what the stopped save did not write
        script.expectMessage(AnswerYes); // save the changes before quitting?
        holdNext(FileOp::Write, source.filePath("a.jpg"));
        App::instance()._MenuSave_Action();
        QTRY_COMPARE(heldCount(), 1);
        QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
        // The held write comes back later, while the quit's own save waits behind it.
        const QObject thisTest; // the timer ends with the test
        QTimer::singleShot(1500, &thisTest, [] { releaseHeld(); });
        QVERIFY(App::instance().DoClose());
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 10000);
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(0).text,
                 "3 checked picture(s) not saved: a.jpg (stopped), " +
                     leftByAStop({"b.jpg", "c.jpg"}, ahead));
        QVERIFY(digest(source.filePath("c.jpg")) != before);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(!record(name).IfPictureChanged());
    }

    // An edit of a picture while it is written back is refused with a beep and leaves the
    // canvas as it was: the file then holds the picture as the canvas shows it, rendered from
    // the original, and nothing stays pending. Pairs whose order matters, and taking off.
    void anEditDuringTheWriteIsRefused_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("during");
        QTest::newRow("mirror then turn") << "mirror"
                                          << "turn";
        QTest::newRow("sepia then negative") << "sepia"
                                             << "negative";
        QTest::newRow("negative then lighter") << "negative"
                                               << "lighter";
        QTest::newRow("gray taken off") << "gray"
                                        << "gray";
        QTest::newRow("reset") << "turn"
                               << "reset";
    }
    void anEditDuringTheWriteIsRefused() {
        QFETCH(QString, before);
        QFETCH(QString, during);
        QTemporaryDir source, kept;
        QVERIFY(detailed(QSize(60, 40)).save(source.filePath("a.jpg"), "JPEG", 100));
        QVERIFY(QFile::copy(source.filePath("a.jpg"), kept.filePath("a.jpg")));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        Tools::instance().show();
        const int index = indexOf("a.jpg");
        mw.ShowPicture(index);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, index);
        click(before);
        QVERIFY(record("a.jpg").IfPictureChanged());
        const Photographie shown = record("a.jpg");

        ModalScript script;
        holdNext(FileOp::Commit, source.filePath("a.jpg"));
        App::instance()._MenuSave_Action();
        QTRY_COMPARE(heldCount(), 1);
        QVERIFY(mw.EnregistreImages->WritingBack(index));
        const QImage canvas = mw.MyCanvas->Backdrop();
        const int beeps = m_beeps;
        click(during);
        QCOMPARE(m_beeps, beeps + 1);
        QCOMPARE(mw.MyCanvas->Backdrop(), canvas);
        QVERIFY(render::RenderFullSize(record("a.jpg"), kept.filePath("a.jpg"), mw.MaxCanvasSize)
                    .picture ==
                render::RenderFullSize(shown, kept.filePath("a.jpg"), mw.MaxCanvasSize).picture);
        releaseHeld();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        // The file holds the original with what the canvas showed, and nothing stays pending.
        const QImage expected =
            render::RenderFullSize(shown, kept.filePath("a.jpg"), mw.MaxCanvasSize).picture;
        const QImage written(source.filePath("a.jpg"));
        QCOMPARE(written.size(), expected.size());
        QVERIFY2(testsupport::MeanDifference(written, expected) < 3.0,
                 qPrintable(QString::number(testsupport::MeanDifference(written, expected))));
        QVERIFY(!record("a.jpg").IfPictureChanged());
        QVERIFY(!mw.IfSerieChanged());
        QVERIFY(!mw.EnregistreImages->WritingBack(index));
    }

    // Stop while a picture's rename is under way, then Quit, through the real boxes in their own
    // event loops: the button says at once that the run stops; the quit says it waits for the
    // write; the run ends once the rename is back, with a true report; the quit's question saves
    // the rest and the program ends. Turned once, and no box after the report.
    void stopThenQuitDuringAHeldRename() {
        QTemporaryDir source;
        QVERIFY(detailed(QSize(60, 40)).save(source.filePath("a.jpg"), "JPEG", 100));
        QVERIFY(detailed(QSize(30, 20)).save(source.filePath("b.jpg"), "JPEG", 100));
        const QByteArray bBefore = digest(source.filePath("b.jpg"));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        Tools::instance().show();
        record("a.jpg").Rotation = 90;
        record("b.jpg").Invert = true;

        const int quits = m_quits;
        RealBoxes boxes;
        boxes.answer(QDialogButtonBox::Ok);  // the report: b.jpg not saved
        boxes.answer(QDialogButtonBox::Yes); // save the changes before quitting?
        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = std::min(1, workersAhead());
        holdNext(FileOp::Commit, source.filePath("a.jpg"));
        App::instance()._MenuSave_Action();
        QTRY_COMPARE(heldCount(), 1);
        QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
        QPushButton* stop = Tools::instance().PBChanged;
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(!stop->isEnabled());
        QCOMPARE(stop->text(), ZuvadResize::StrStopping);
        QVERIFY(App::instance().DoClose()); // waits for the run's end
        // The quit says it waits for a.jpg, in a note beside the window.
        QTRY_VERIFY(QuitWaitNote::Shown());
        QCOMPARE(QuitWaitNote::Shown()->text(), "a.jpg" + ZuvadResize::StrQuitAfterWrite);
        releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 10000);
        QTRY_VERIFY(mw.EnregistreImages->Idle());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QVERIFY(!QuitWaitNote::Shown());
        QCOMPARE(boxes.texts(),
                 QStringList({"1 checked picture(s) not saved: " + leftByAStop({"b.jpg"}, ahead),
                              ZuvadBasic::LastWarningBeforeLiving}));
        QVERIFY(boxes.unanswered().isEmpty());
        // Turned once: upright; turned twice it would lie on its side again.
        const QSize written = QImage(source.filePath("a.jpg")).size();
        QVERIFY2(written.height() > written.width(),
                 qPrintable(QString("%1x%2").arg(written.width()).arg(written.height())));
        QVERIFY(digest(source.filePath("b.jpg")) != bBefore);
        QVERIFY(!record("a.jpg").IfPictureChanged());
        QVERIFY(!record("b.jpg").IfPictureChanged());
    }

    // Delete and Rename right after a Stop whose rename is under way are refused as during the
    // run, which goes on until the rename is back: then the record takes the written file, and
    // the folder holds what the list shows.
    void deleteAndRenameWhileAStoppedRunWaits() {
        QTemporaryDir source;
        QVERIFY(detailed(QSize(60, 40)).save(source.filePath("a.jpg"), "JPEG", 100));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        Tools::instance().show();
        mw.ShowPicture(indexOf("a.jpg"));
        record("a.jpg").Rotation = 90;
        Traitement* run = mw.EnregistreImages;

        ModalScript script; // nothing asked: refused before any question
        holdNext(FileOp::Commit, source.filePath("a.jpg"));
        App::instance()._MenuSave_Action();
        QTRY_COMPARE(heldCount(), 1);
        QSignalSpy ended(run, &Traitement::Ended);
        QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
        // Past the second a write gets after Stop, the run still waits for its rename.
        QVERIFY(!ended.wait(1500));
        QVERIFY(run->IsRunning());
        const int beeps = m_beeps;
        App::instance()._MenuDelete_Action();
        App::instance()._MenuRename_Action();
        QCOMPARE(m_beeps, beeps + 2);
        releaseHeld();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QStringList listed;
        for (int row = 0; row < mw.NbrImages; ++row)
            listed << Dizere::Pictures[mw.GetCellTag(row, 0)].ImageData.NewName;
        QCOMPARE(listed, QStringList{"a.jpg"});
        QCOMPARE(
            QDir(source.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"a.jpg"});
        const QSize written = QImage(source.filePath("a.jpg")).size();
        QVERIFY(written.height() > written.width());
        QCOMPARE(record("a.jpg").Rotation, 0);
        QCOMPARE(record("a.jpg").Width, written.width());
    }

    // Quit, then No to the question, while a stopped run waits for a rename: the run ends first
    // (the picture saved, as its report says), and after the No nothing is written any more.
    void quitAndNoWhileAStoppedRunWaits() {
        QTemporaryDir source;
        QVERIFY(detailed(QSize(60, 40)).save(source.filePath("a.jpg"), "JPEG", 100));
        QVERIFY(detailed(QSize(30, 20)).save(source.filePath("b.jpg"), "JPEG", 100));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        Tools::instance().show();
        record("a.jpg").Rotation = 90;
        record("b.jpg").Invert = true;

        const int quits = m_quits;
        QMap<QString, QByteArray> atTheAnswer;
        const auto snapshot = [&] {
            for (const QString& name : QDir(source.path()).entryList(QDir::Files | QDir::Hidden))
                atTheAnswer[name] = digest(source.filePath(name));
        };
        RealBoxes boxes;
        boxes.answer(QDialogButtonBox::Ok); // the report
        boxes.answer(QDialogButtonBox::No, [&] {
            snapshot();
            releaseHeld(); // were the rename still held, it would land now
        });
        holdNext(FileOp::Commit, source.filePath("a.jpg"));
        App::instance()._MenuSave_Action();
        QTRY_COMPARE(heldCount(), 1);
        QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
        QVERIFY(App::instance().DoClose());
        QTRY_VERIFY(QuitWaitNote::Shown()); // the quit waits for a.jpg
        releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, 10000);
        releaseHeld();
        QTRY_VERIFY(mw.EnregistreImages->Idle());
        QCoreApplication::processEvents();

        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(boxes.texts().at(1), ZuvadBasic::LastWarningBeforeLiving);
        QMap<QString, QByteArray> now;
        for (const QString& name : QDir(source.path()).entryList(QDir::Files | QDir::Hidden))
            now[name] = digest(source.filePath(name));
        QCOMPARE(now, atTheAnswer);
        const QSize written = QImage(source.filePath("a.jpg")).size();
        QVERIFY(written.height() > written.width()); // saved before the question, as reported
        QVERIFY(record("b.jpg").Invert);
    }

    // The save at quit waits on a write that hangs: Stop, or the window's close box, answers
    // within a second; what was not saved is told, and the program stays with the edit pending.
    void saveAtQuitCanBeStopped_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Stop button") << false;
        QTest::newRow("close box") << true;
    }
    void saveAtQuitCanBeStopped() {
        QFETCH(bool, closeBox);
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("a.jpg"), "JPEG"));
        QVERIFY(loadFolder(source.path()));
        const QByteArray before = digest(source.filePath("a.jpg"));
        MW& mw = MW::instance();
        record("a.jpg").Invert = true;
        Tools::instance().show();

        const int quits = m_quits;
        ModalScript script;
        script.expectMessage(AnswerYes); // save the changes before quitting?
        script.expectMessage(AnswerOk);  // what was not saved
        holdNext(FileOp::Write, source.filePath("a.jpg"));
        QTimer stopper;
        stopper.setInterval(10);
        connect(&stopper, &QTimer::timeout, this, [&] {
            if (heldCount() != 1) return;
            stopper.stop();
            if (closeBox)
                heldinput::SendCloseBox(&mw);
            else
                QTest::mouseClick(Tools::instance().PBChanged, Qt::LeftButton);
        });
        stopper.start();
        QVERIFY(App::instance().DoClose());
        QVERIFY(script.done());

        QCOMPARE(m_quits, quits);
        QCOMPARE(script.requests().last().text,
                 QString("1 checked picture(s) not saved: a.jpg (stopped)"));
        QCOMPARE(script.requests().last().code, int(MsgCautionOk));
        QCOMPARE(script.requests().last().title, QString("Warning !"));
        QVERIFY(record("a.jpg").Invert);
        // The end leaves the called-off write to itself; once let go it comes back, having left
        // nothing beside the old file.
        QSignalSpy back(mw.EnregistreImages, &Traitement::CalledOffWriteBack);
        {
            // Should the end wait for the held write after all, it is let go: the test fails.
            testsupport::Watchdog watchdog(5000, "let the held write go: the end waited for it",
                                           [] { releaseHeld(); },
                                           testsupport::Watchdog::On::OwnThread);
            QVERIFY(!mw.EnregistreImages->Shutdown());
            watchdog.Stop();
            QVERIFY(!watchdog.Fired());
        }
        releaseHeld();
        QVERIFY(back.wait(90000)); // bounds only a write that never comes back
        QCOMPARE(QDir(source.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                               QDir::NoDotAndDotDot),
                 QStringList{"a.jpg"});
        QCOMPARE(digest(source.filePath("a.jpg")), before);
    }

    // Names as long as the file system takes: saved into a target folder and written back.
    void longestNamesAreSaved() {
        QTemporaryDir source, target;
        // 80 three-byte characters and "abcdefghijkl.png": 256 - 1 bytes.
        const QString name = QString(80, QChar(0x6F22)) + "abcdefghijk.png";
        QCOMPARE(QFile::encodeName(name).size(), 255);
        QVERIFY(writePicture(source.filePath(name)));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        smallContactSize();
        const QString saved = QString(80, QChar(0x6F22)) + "abcdefghijk.jpg";

        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{saved});

        record(name).Invert = true;
        ModalScript back;
        App::instance()._MenuSave_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(back.done());
        QVERIFY(QFileInfo::exists(source.filePath(saved)));
        QVERIFY(mw.EnregistreImages->Succeeded());

        // A crop of it: its name takes the marker, shortened to the file system's 255 bytes.
        ModalScript crop;
        Tools& palette = Tools::instance();
        palette.DoBBCatch();
        palette.DoAction();
        QVERIFY(testsupport::WaitShown());
        QVERIFY(crop.done());
        const QStringList cropped =
            QDir(source.path()).entryList({QString(10, QChar(0x6F22)) + "*#*#*#.jpg"}, QDir::Files);
        QCOMPARE(cropped.size(), 1);
        QVERIFY(QFile::encodeName(cropped.first()).size() <= 255);
    }

    // Pictures that weigh more than the budget allows together are made one or two at a time,
    // however many workers wait; one picture always goes, whatever it weighs. What the run
    // charges is what it holds: the memory it really takes stays within the budget.
    void lookAheadKeepsToTheMemoryBudget_data() {
        QTest::addColumn<double>("pictures");
        QTest::newRow("two and a half pictures") << 2.5;
        QTest::newRow("less than one") << 0.5;
    }
    void lookAheadKeepsToTheMemoryBudget() {
        QFETCH(double, pictures);
        QTemporaryDir source, target;
        for (const QString& name : names(12))
            QVERIFY(writePicture(source.filePath(name + ".jpg"), "JPEG", QSize(2400, 1600)));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 1;
        const qint64 cost = fullSizeCost(source.filePath("p00.jpg"));
        mw.EnregistreImages->SetMemoryBudget(qint64(pictures * double(cost)));
        Traitement::TakePeakCostInFlight();
        platform::ReleaseFreeMemory();
        const qint64 before = testsupport::residentMegabytes();
        testsupport::resetPeakResident();

        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        const qint64 held = testsupport::peakResidentMegabytes() - before;
        QTRY_VERIFY(mw.EnregistreImages->Idle());
        mw.EnregistreImages->SetMemoryBudget(0);
        QVERIFY(script.done());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 12);
        const qint64 peak = Traitement::TakePeakCostInFlight();
        const qint64 budget = std::max(cost, qint64(pictures * double(cost)));
        QVERIFY2(peak <= budget,
                 qPrintable(QString("%1 in flight, %2 a picture").arg(peak).arg(cost)));
        // A few megabytes beside the pictures: the window's own and the files being written.
        QVERIFY2(held <= (budget >> 20) + 8,
                 qPrintable(QString("%1 MB held, %2 MB budget").arg(held).arg(budget >> 20)));
    }

    // The screen render is charged to the one budget: a save run made while a photo is being
    // decoded for the screen keeps its pictures in flight and that decode together within it.
    void screenRenderSharesTheBudgetWithASave() {
        QTemporaryDir source, target;
        for (const QString& name : names(8))
            QVERIFY(writePicture(source.filePath(name + ".jpg"), "JPEG", QSize(2400, 1600)));
        QVERIFY(loadFolder(source.path()));
        QVERIFY(testsupport::WaitShown());
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 1;
        const qint64 cost = fullSizeCost(source.filePath("p00.jpg"));
        const auto memory = hooks().physicalMemory;
        {
            testsupport::DecodeGate gate(true); // the screen's decode, on the first thread there
            mw.ShowPicture(mw.GetCellTag(3, 0));
            QTRY_VERIFY(gate.Reached() > 0);
            const qint64 screen = ChargedBytes();
            QVERIFY2(screen > 0, "the screen's decode holds no charge");
            // Room for the screen's decode and two and a half of the save's pictures.
            const qint64 budget = screen + 2 * cost + cost / 2;
            hooks().physicalMemory = [budget] { return 4 * budget; };
            TakePeakChargedBytes();
            Traitement::TakePeakCostInFlight();

            ModalScript script;
            script.expectFolder(target.path()).expectMessage(AnswerOk);
            mw.PBSelectTargetFolder_Action();
            QVERIFY(waitForRunEnd());
            QTRY_VERIFY(mw.EnregistreImages->Idle());
            QVERIFY(script.done());
            QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 8);
            const qint64 peak = TakePeakChargedBytes();
            QVERIFY2(peak <= budget, qPrintable(QString("%1 charged, %2 budget").arg(peak).arg(budget)));
            const qint64 saved = Traitement::TakePeakCostInFlight();
            QVERIFY2(saved <= 2 * cost, qPrintable(QString("%1 in flight, %2 a picture").arg(saved).arg(cost)));
        }
        hooks().physicalMemory = memory;
        QVERIFY(testsupport::WaitShown());
        hooks().jpegDecodeStep = nullptr;
    }

    // Stop, then a new run at once: what the stopped run had not begun never runs, so the new
    // run's pictures are not queued behind the old one's.
    void stopThenANewRunAtOnce() {
        QTemporaryDir source, target, second;
        for (const QString& name : names(40))
            QVERIFY(writePicture(source.filePath(name + ".png"), "PNG", QSize(300, 200)));
        QVERIFY(writeText(target.filePath("p00.jpg")));
        QVERIFY(loadFolder(source.path()));
        MW& mw = MW::instance();
        mw.ContactSizeChoice = 1;
        const int workers = QThread::idealThreadCount();
        const int before = Traitement::RendersStarted();

        ModalScript script;
        script.expectFolder(target.path());
        script.expectDialog(answer(true, false, [] { Tools::instance().PBChanged->click(); }));
        script.expectMessage(AnswerOk);
        script.expectFolder(second.path()).expectMessage(AnswerOk);
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        const int firstRun = Traitement::RendersStarted() - before;
        mw.PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());

        QVERIFY2(firstRun <= workers, qPrintable(QString::number(firstRun)));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 1);
        QCOMPARE(QDir(second.path()).entryList(QDir::Files).size(), 40);
    }

    // The target-folder button clicked while a folder is read starts nothing: the list is not
    // yet what the user will see.
    void noRunDuringAFolderRead() {
        QTemporaryDir source, target;
        for (const QString& name : names(6))
            QVERIFY(writePicture(source.filePath(name + ".png")));
        MW& mw = MW::instance();
        const int beeps = m_beeps;
        bool started = true;
        const QObject thisTest; // what the timer reaches ends with the test
        QTimer::singleShot(0, &thisTest, [&] {
            mw.PBSelectTargetFolder_Action();
            started = mw.EnregistreImages->IsRunning();
        });
        QVERIFY(loadFolder(source.path())); // the chooser of the read is the only box
        QVERIFY(!started);
        QCOMPARE(m_beeps, beeps + 1);
        QVERIFY(QDir(target.path()).isEmpty());
    }

    // A render worker's row bands stay on its own thread: the pool that runs the workers already
    // keeps every core busy, and Qt's global pool belongs to the window. Seen from inside the
    // worker of a real run, with a global pool of several threads.
    void workerRowBandsStayOnTheirThread() {
        QTemporaryDir source, target;
        QVERIFY(listPictures(source, {"a"}));
        smallContactSize();
        QThreadPool* global = QThreadPool::globalInstance();
        const int threads = global->maxThreadCount();
        global->setMaxThreadCount(std::max(4, threads));
        std::mutex lock;
        std::set<Qt::HANDLE> bandThreads;
        std::set<Qt::HANDLE> workers;
        Traitement::SetRenderProbe([&] {
            imaging::ForEachRowBand(0, 4000, 4000, [&](int, int) {
                QThread::usleep(2000); // time for other threads to take bands, were they asked
                const std::lock_guard<std::mutex> guard(lock);
                bandThreads.insert(QThread::currentThreadId());
            });
            const std::lock_guard<std::mutex> guard(lock);
            workers.insert(QThread::currentThreadId());
        });
        const auto restore = qScopeGuard([&] {
            Traitement::SetRenderProbe({});
            global->setMaxThreadCount(threads);
        });
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk);
        MW::instance().PBSelectTargetFolder_Action();
        QVERIFY(waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(workers.size(), size_t(1));
        QVERIFY(*workers.begin() != QThread::currentThreadId());
        QVERIFY(bandThreads == workers);
    }

    // A save's read waiting behind a read its share went silent on: a share that answers one
    // request at a time, whose one thread the current picture's read holds for good. The count
    // line names the silent picture, not the save's, and Stop's report names the save's picture
    // as stopped and the silent one, where the run had begun it too, as not answering. Last of
    // the program's tests: its silent read, let go at its end, is a wait of seconds that widens
    // the judgement of later reads of the same disk for a minute.
    void aReadBehindAFileItsShareWentSilentOnNamesThatFile_data() {
        QTest::addColumn<bool>("silentSaved"); // the silent picture is checked too, after
        QTest::newRow("the silent picture not saved") << false;
        QTest::newRow("the silent picture saved after") << true;
    }
    void aReadBehindAFileItsShareWentSilentOnNamesThatFile() {
        QFETCH(bool, silentSaved);
        QTemporaryDir source, target;
        QVERIFY(listPictures(source, {"a", "s"}));
        QVERIFY(WaitShown()); // read from the local disk
        MW& mw = MW::instance();
        Tools::instance().show();
        smallContactSize();
        const QString silent = source.filePath("s.png");
        const int shown = pictureOf(silent);
        QVERIFY(shown >= 0);
        record("s.png").Selected = silentSaved;
        mw.NumberOfSelected();

        const auto settled = qScopeGuard([] { WaitShown(); });
        BusyShare share(source.path(), 1000 * 1000, silent);
        // The screen reads the silent picture, as after a click on its row: its first request
        // holds the share's one thread.
        mw.ShowPicture(shown);
        QTRY_COMPARE_WITH_TIMEOUT(share.RequestsAsked(), 1, 10000);
        const int rendersBefore = Traitement::RendersStarted();
        const int ahead = silentSaved ? std::min(1, workersAhead()) : 0;
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk); // the report
        mw.PBSelectTargetFolder_Action();
        QVERIFY(rendersBegun(rendersBefore, 1 + ahead));
        // Named a second after the share's pace explains the quiet: the temporary folders' disk
        // is one share for every test, and the waits of a slow one's reads widen it for a minute.
        QTRY_COMPARE_WITH_TIMEOUT(mw.STNbrSaved->text(), ZuvadResize::StrWaitingFor + "s.png",
                                  60000);
        QSignalSpy ended(mw.EnregistreImages, &Traitement::Ended);
        heldinput::QueueClick(Tools::instance().PBChanged);
        QVERIFY2(ended.wait(3000), "the report waited for the read after Stop");
        QVERIFY(script.done());
        const QString silentLine = !silentSaved ? QString()
                                   : ahead > 0  ? ", s.png (does not answer)"
                                                : ", s.png (not reached)";
        QCOMPARE(script.requests().last().text,
                 report(0, target.path(),
                        QString::number(silentSaved ? 2 : 1) +
                            " checked picture(s) not saved: a.png (stopped)" + silentLine));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
    }
};

LUMIVANE_TEST_MAIN(TestRunOwnership)
#include "tst_runownership.moc"
