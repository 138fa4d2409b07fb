// Input handled inside another handler's yield, or after it on a changed window: a quit that
// skipped the save question, an Ok that kept the old value, a save run whose Stop button the
// colour timer relabelled, a click on a row that had moved, an Ok aimed at a dialog before its
// warning, a Stop that had become the reset of every picture, a second deletion, keys aimed at
// rows a folder read replaced. And input the user plainly meant, which must act: keys made while
// a picture is still being decoded for the screen, typing after a command, a double click on a
// check box, a quit during a folder read, keys during a read that left the rows as they stood.
// The input is queued as the window system queues it, then the handler runs.
#include "QueuedInput.h"
#include "app/App.h"
#include "app/EditNum.h"
#include "app/Startup.h"
#include "app/ZuvadResize.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "listedit/DialogYesNo.h"
#include "listedit/RenameDlg.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "platform/PictureFile.h"
#include "support/DecodeGate.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace platform;
using namespace heldinput;

namespace {

// The test as a handler at work: it yields as a long loop does.
void YieldTimes(int n) {
    for (int i = 0; i < n; ++i)
        platform::Yield();
}

} // namespace

// The date dialog's hour field, active, focused and emptied, ready for the user's keys; null
// when the dialog did not become the active window.
QLineEdit* EmptiedHoursField(DlgDate& dlg) {
    dlg.activateWindow();
    if (!QTest::qWaitForWindowActive(&dlg)) return nullptr;
    QLineEdit* hours = dlg.CEditNumH->EditNumC()->EF();
    hours->setFocus();
    hours->clear();
    return hours;
}

class TestHeldInput : public QObject {
    Q_OBJECT
    int m_quits = 0;
    int m_beeps = 0;
    QTemporaryDir m_source;

    // Many pictures, the last one changed, the palette up: the colour timer's check walks them all.
    void LoadChangedSeries(const QString& extension = "png", QSize size = {16, 12}) {
        MW& mw = MW::instance();
        mw.ListPict->DeleteAllRows();
        Dizere::Pictures.clear();
        mw.NbrImages = 0;
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (int i = 0; i < 60; ++i)
            QVERIFY(testsupport::AddPictureFile(
                        m_source.path(),
                        QString("p%1.%2").arg(i, 2, 10, QChar('0')).arg(extension), photo) >= 0);
        Dizere::Pictures.last().ImageData.Invert = true;
        mw.InitialFolder = FolderItem(m_source.path());
        mw.NumberOfSelected();
        mw.ShowCatch = false;
        mw.LastRow = 0;
        mw.ListPict->SetSelected(0, true);
        mw.ShowPicture(mw.GetCellTag(0, 0));
        QTRY_VERIFY(!mw.ScreenRenderPending());
        Tools::instance().show();
        mw.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mw));
    }

    // The series, with the third picture current and shown: the one a rename then moves.
    bool LoadWithThirdCurrent() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        App::instance().UpdateMenus();
        mw.ListPict->SetSelected(0, false);
        mw.LastRow = 2;
        mw.ListPict->SetSelected(2, true);
        mw.ShowPicture(mw.GetCellTag(2, 0));
        return QTest::qWaitFor([&mw] { return !mw.ScreenRenderPending(); }, 5000);
    }

    // What the user saw when acting: the window as painted by now.
    void SeenAsItIs() {
        // Every window painted now, so a caption the test before restored counts before the
        // input is made, not after it; then two passes of the event loop, since held input is
        // taken as made on the screen of the pass before the one it arrives in.
        QCoreApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->repaint();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m_beeps = 0;
    }

    // The source folder chosen again and read, during running once the read has begun (the
    // user's input made then); true when the folder was asked for and during ran in the read.
    bool ReadAgainWhile(const std::function<void()>& during) {
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(m_source.path());
        bool inTheRead = false;
        const QObject thisTest; // what the timer reaches ends with the test
        QTimer::singleShot(0, &thisTest, [&] {
            inTheRead = MW::ReadingFolder();
            during();
        });
        mw.DoSelectSourceFolder();
        mw.TimerColor->stop();
        return script.done() && inTheRead;
    }

private slots:
    void cleanup() {
        clearFileFailures();
        m_beeps = 0; // each test counts its own
    }

    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().quit = [this] { ++m_quits; };
        hooks().beep = [this] { ++m_beeps; };
        QVERIFY(testsupport::StartProgram());
        MW::instance().TimerColor->stop(); // the test runs its handler itself
    }

    // First, before any input has come: the user's first click is made during a folder read and
    // comes out of the window system's queue once the read is over, stamped when it was made.
    // The read moved the rows under it: it is dropped, its late arrival notwithstanding.
    void firstClickHeldThroughAReadIsDroppedWhenTheRowsMove() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        platform::Listbox* list = mw.ListPict;
        const QPoint rowTwo = list->visualItemRect(list->item(2, 1)).center();
        const QString top = QDir(m_source.path()).filePath("a.png");
        QImage photo(16, 12, QImage::Format_RGB32);
        photo.fill(Qt::darkRed);
        QVERIFY(photo.save(top));
        const auto removeTop = qScopeGuard([top] { QFile::remove(top); });
        SeenAsItIs();
        ModalScript script;
        script.expectFolder(m_source.path());
        qint64 madeAt = -1;
        const QObject thisTest; // what the timer reaches ends with the test
        QTimer::singleShot(0, &thisTest, [&] {
            if (MW::ReadingFolder()) madeAt = FreshMillisecond();
        });
        mw.DoSelectSourceFolder();
        mw.TimerColor->stop();
        QVERIFY(script.done());
        QVERIFY(madeAt >= 0);
        QCOMPARE(testsupport::RowNames().first(), QString("a.png"));
        // Handed over as Qt's queue hands over what a yield held: at the loop's next pass.
        const QPointF local = list->viewport()->mapTo(&mw, rowTwo);
        const QPointF global = list->viewport()->mapToGlobal(rowTwo);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            Post(&mw,
                 new QMouseEvent(type, local, local, global, Qt::LeftButton,
                                 type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                 Qt::NoModifier, QPointingDevice::primaryPointingDevice()),
                 madeAt);
        QTRY_COMPARE(m_beeps, 1);
        QCoreApplication::processEvents();
        QCOMPARE(mw.LastRow, 0);
    }

    void everyQuitAsksWhileTheColourTimerChecks() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        mw.SerieChanged = true;
        ModalScript script;
        script.expectMessage(AnswerCancel);
        QueueCloseBox(&mw);
        mw.TimerColor_Action();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.requests().first().text, QString("Do you want to save your changes ?"));
        QCOMPARE(m_quits, 0);
        QVERIFY(mw.SerieChanged);
        QVERIFY(mw.isVisible());
    }

    void targetFolderClickDuringTheColourTimerKeepsStop() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        QTemporaryDir target;
        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk); // the end report
        QVERIFY(mw.PBSelectTargetFolder->isEnabled());
        QueueClick(mw.PBSelectTargetFolder);
        mw.TimerColor_Action();
        QTRY_VERIFY(mw.EnregistreImages->IsRunning());
        // The run owns the palette's reset button until it ends.
        QCOMPARE(Tools::instance().PBChanged->text(), QString("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!mw.EnregistreImages->IsRunning(), 60000);
        QVERIFY(script.done());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 60);
    }

    // The user types 1 and 5 and clicks Ok at once, while a handler works after the 1: the 5 and
    // the click wait until it has returned, then act in their order, so Ok takes 15.
    void okWhileAFieldChecksTakesTheNewValue() {
        DlgDate& dlg = DlgDate::instance();
        const QDateTime when(QDate(2024, 5, 6), QTime(10, 20, 30));
        dlg.TotalSeconds = DateFields::TotalSeconds(when);
        double taken = 0;
        bool typing = false;
        bool okWhileTyping = false;
        const QMetaObject::Connection ok =
            connect(dlg.PBOk, &QPushButton::pressed, this, [&] { okWhileTyping = typing; });
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            QLineEdit* hours = EmptiedHoursField(dlg);
            QVERIFY(hours);
            SeenAsItIs();
            QueueKey(hours, Qt::Key_5, "5");
            QueueClick(dlg.PBOk);
            typing = true;
            QTest::keyClick(hours, Qt::Key_1, Qt::NoModifier);
            YieldTimes(5);
            typing = false;
            QTRY_VERIFY(!dlg.isVisible());
            taken = dlg.GetValue();
        });
        ShowModal(&dlg);
        disconnect(ok);
        QVERIFY(script.done());
        QVERIFY(dlg.IsOk);
        QVERIFY(!okWhileTyping);
        QCOMPARE(taken, DateFields::TotalSeconds(QDateTime(QDate(2024, 5, 6), QTime(15, 20, 30))));
    }

    // The user types 2 and 9 and clicks Ok at once, while a handler works after the 2: 29 hours
    // brings the range warning, a question that came after the click was made, so the click is
    // dropped with a beep and the dialog stays.
    void okHeldAcrossAWarningIsDropped() {
        DlgDate& dlg = DlgDate::instance();
        dlg.TotalSeconds =
            DateFields::TotalSeconds(QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30)));
        int beepsAfterWarning = -1;
        bool openAfterWarning = false;
        ModalScript script;
        script
            .expectDialog([&](QDialog*) {
                QLineEdit* hours = EmptiedHoursField(dlg);
                QVERIFY(hours);
                SeenAsItIs();
                QueueKey(hours, Qt::Key_9, "9");
                QueueClick(dlg.PBOk);
                QTest::keyClick(hours, Qt::Key_2, Qt::NoModifier);
                YieldTimes(5);
                const int refusals = m_beeps; // the field's own
                QTRY_COMPARE(script.pending(), 0);
                QCoreApplication::processEvents();
                beepsAfterWarning = m_beeps - refusals;
                openAfterWarning = dlg.isVisible();
                dlg.PBCancel->click();
            })
            .expectMessage(AnswerOk);
        ShowModal(&dlg);
        QVERIFY(script.done());
        QVERIFY(script.requests().at(1).text.contains("29"));
        QVERIFY(openAfterWarning);
        QVERIFY(!dlg.IsOk);
        // The field's beep for its refused text, and one for the dropped click.
        QCOMPARE(beepsAfterWarning, 2);
    }

    // A click on row 2, held while a handler works: it acts when the list and the current picture
    // are still as the user saw them, and is dropped with a beep when the list changed.
    void clickOnARowHeldDuring_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("acts");
        QTest::newRow("a reset of every picture") << "reset" << true;
        QTest::newRow("a folder read") << "read" << false;
    }
    void clickOnARowHeldDuring() {
        QFETCH(QString, handler);
        QFETCH(bool, acts);
        LoadChangedSeries();
        MW& mw = MW::instance();
        platform::Listbox* list = mw.ListPict;
        const QStringList rowsBefore = testsupport::RowNames();
        SeenAsItIs();
        const QPoint rowTwo = list->visualItemRect(list->item(2, 1)).center();
        ModalScript script;
        if (handler == "reset") {
            QueueClick(list->viewport(), rowTwo);
            Tools::instance().PBChanged_Action();
            QVERIFY(!Dizere::Pictures.last().ImageData.Invert);
        } else {
            // A picture that comes first by name: every row moves down. The click is made once
            // the read has begun, after the folder was chosen.
            const QString top = QDir(m_source.path()).filePath("a.png");
            QImage photo(16, 12, QImage::Format_RGB32);
            photo.fill(Qt::darkRed);
            QVERIFY(photo.save(top));
            script.expectFolder(m_source.path());
            bool clickedDuringRead = false;
            const QObject thisTest; // what the timer reaches ends with the test
            QTimer::singleShot(0, &thisTest, [&] {
                clickedDuringRead = MW::ReadingFolder();
                QueueClick(list->viewport(), rowTwo);
            });
            mw.DoSelectSourceFolder();
            QVERIFY(clickedDuringRead);
            mw.TimerColor->stop();
            QVERIFY(QFile::remove(top));
            QCOMPARE(testsupport::RowNames().mid(1), rowsBefore);
        }
        QVERIFY(script.done());
        QCOMPARE(mw.LastRow, 0);
        if (acts)
            QTRY_COMPARE(mw.LastRow, 2);
        else
            QTRY_COMPARE(m_beeps, 1);
        QCoreApplication::processEvents();
        QCOMPARE(mw.LastRow, acts ? 2 : 0);
        QCOMPARE(m_beeps, acts ? 0 : 1);
    }

    void keysHeldDuringAFolderRead_data() {
        QTest::addColumn<bool>("moved"); // a picture that comes first by name joined the folder
        QTest::newRow("rows moved") << true;
        QTest::newRow("rows as they stood") << false;
    }

    // Down pressed twice on the list while a folder is read. Where the read moved the rows, the
    // keys aimed at rows that are no more: they go at the read's end, with one beep, and the
    // first row stays current. Where the read gave the rows as they stood, they act. A Down
    // pressed after the read acts in both.
    void keysHeldDuringAFolderRead() {
        QFETCH(bool, moved);
        LoadChangedSeries();
        MW& mw = MW::instance();
        mw.ListPict->setFocus();
        const QStringList rowsBefore = testsupport::RowNames();
        const QString top = QDir(m_source.path()).filePath("a.png");
        const auto removeTop = qScopeGuard([top] { QFile::remove(top); });
        if (moved) {
            QImage photo(16, 12, QImage::Format_RGB32);
            photo.fill(Qt::darkRed);
            QVERIFY(photo.save(top));
        }
        SeenAsItIs();
        QVERIFY(ReadAgainWhile([&mw] {
            QueueKey(mw.ListPict, Qt::Key_Down, QString());
            QueueKey(mw.ListPict, Qt::Key_Down, QString());
        }));
        QCOMPARE(testsupport::RowNames().mid(moved ? 1 : 0), rowsBefore);
        QCOMPARE(mw.LastRow, 0);
        if (moved)
            QTRY_COMPARE(m_beeps, 1);
        else
            QTRY_COMPARE(mw.LastRow, 2);
        QCoreApplication::processEvents();
        QCOMPARE(mw.LastRow, moved ? 0 : 2);
        QCOMPARE(m_beeps, moved ? 1 : 0);

        QueueKey(mw.ListPict, Qt::Key_Down, QString());
        QTRY_COMPARE(mw.LastRow, moved ? 1 : 3);
        QCOMPARE(m_beeps, moved ? 1 : 0);
        QVERIFY(testsupport::WaitShown());
    }

    // The user clicks Stop as the run ends: the click, held by a handler until the run has
    // ended, finds the button resetting every picture, and is dropped.
    void stopHeldUntilTheRunEndedResetsNothing() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        QPushButton* button = Tools::instance().PBChanged;
        mw.TimerColor_Action();
        QCOMPARE(button->text(), QString("Changed serie"));
        QTemporaryDir target;
        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk); // the end report
        mw.PBSelectTargetFolder->click();
        QVERIFY(mw.EnregistreImages->IsRunning());
        QCOMPARE(button->text(), QString("Stop"));
        button->repaint();
        SeenAsItIs();
        QueueClick(button);
        while (mw.EnregistreImages->IsRunning())
            platform::Yield();
        QCOMPARE(button->text(), QString("Changed serie"));
        QVERIFY(script.done());
        QTRY_COMPARE(m_beeps, 1);
        QCoreApplication::processEvents();
        QVERIFY(Dizere::Pictures.last().ImageData.Invert);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 60);
    }

    // Ctrl+D pressed four times in a row: one question, naming the current picture, and one
    // deletion; the presses that came meanwhile aimed at a list that is no more.
    void ctrlDRepeatedDeletesOnlyThePictureAsked() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        App::instance().UpdateMenus();
        const QString first = testsupport::RowNames().first();
        const QString second = testsupport::RowNames().at(1);
        SeenAsItIs();
        QString asked;
        ModalScript script;
        script.expectDialog([&](QDialog* d) {
            auto* question = static_cast<DialogYesNo*>(d);
            asked = question->Label1->text();
            question->PBOk->click();
        });
        // Four presses 15 ms apart, all made before the question came up.
        const qint64 now = platform::InputClockNow();
        for (int i = 0; i < 4; ++i)
            QueueKeyMadeAt(&mw, Qt::Key_D, QString(QChar(4)), Qt::ControlModifier,
                           now - 45 + 15 * i);
        QTRY_COMPARE(script.pending(), 0);
        QTRY_COMPARE(m_beeps, 1);
        QCoreApplication::processEvents();
        QVERIFY(script.done());
        QVERIFY(asked.endsWith("\n" + first));
        QVERIFY(!QFile::exists(QDir(m_source.path()).filePath(first)));
        QVERIFY(QFile::exists(QDir(m_source.path()).filePath(second)));
        QCOMPARE(mw.NbrImages, 59);
    }

    // The user holds Down while the screen decode of the row reached has not finished: every
    // press moves one row, none waits for a picture and none is dropped; the last row's picture
    // is the one shown.
    void downsQueuedWhileAPictureDecodesMoveAsManyRows() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        mw.ListPict->setFocus();
        const int last = mw.GetCellTag(20, 0);
        const QString lastPath = Dizere::Pictures.at(last).SrcImageFolder;
        holdNext(FileOp::Read, lastPath);
        QSignalSpy shown(&mw, &MW::PictureShown);
        SeenAsItIs();
        for (int i = 0; i < 20; ++i)
            QueueKey(mw.ListPict, Qt::Key_Down, QString());
        QTRY_COMPARE(mw.LastRow, 20);
        QTRY_COMPARE(heldCount(), 1);
        QCOMPARE(mw.ListPict->ListIndex(), 20);
        QVERIFY(mw.ScreenRenderPending());
        releaseHeld();
        QTRY_VERIFY(!mw.ScreenRenderPending());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toInt(), last);
        QCOMPARE(mw.ShownPicture, last);
        QVERIFY(mw.LabelPictInfos->toolTip().contains(lastPath));
        QCOMPARE(m_beeps, 0);
    }

    // Down held over photos still being decoded: a decode passed over stops at its next band,
    // and only then does the next one start, so about one decode is made per picture shown, not
    // one per picture passed; the last row's picture is the one shown.
    void downsOverSlowDecodesCostOneDecodePerPictureShown() {
        // The source folder holds the PNG series alone for the tests after this one.
        const auto removeJpegs = qScopeGuard([this] {
            for (const QString& name : QDir(m_source.path()).entryList({"*.jpg"}, QDir::Files))
                QFile::remove(QDir(m_source.path()).filePath(name));
        });
        LoadChangedSeries("jpg", {64, 48});
        MW& mw = MW::instance();
        mw.ListPict->setFocus();
        const int last = mw.GetCellTag(20, 0);
        QSignalSpy shown(&mw, &MW::PictureShown);
        SeenAsItIs();
        const quint64 before = PictureDecodes();
        {
            testsupport::DecodeGate gate;
            QueueKey(mw.ListPict, Qt::Key_Down, QString());
            QTRY_VERIFY(gate.Reached() > 0); // the second row's decode is under way
            for (int i = 1; i < 20; ++i)
                QueueKey(mw.ListPict, Qt::Key_Down, QString());
            QTRY_COMPARE(mw.LastRow, 20);
            QVERIFY(mw.ScreenRenderPending());
        }
        QTRY_VERIFY(!mw.ScreenRenderPending());
        hooks().jpegDecodeStep = nullptr;
        const quint64 decodes = PictureDecodes() - before;
        QVERIFY2(decodes == 2, qPrintable(QString("%1 decodes").arg(decodes)));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toInt(), last);
        QCOMPARE(mw.ShownPicture, last);
    }

    // A picture whose file never answers (a hung share) holds no other: the next row's picture
    // is shown while that read still waits.
    void aReadThatNeverReturnsHoldsNoOtherPicture() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        mw.ListPict->setFocus();
        QVERIFY(testsupport::WaitShown());
        const auto release = qScopeGuard([] { releaseHeld(); });
        holdNext(FileOp::Read, Dizere::Pictures.at(mw.GetCellTag(1, 0)).SrcImageFolder);
        SeenAsItIs();
        QueueKey(mw.ListPict, Qt::Key_Down, QString());
        QTRY_COMPARE(heldCount(), 1); // its render waits in the read
        QueueKey(mw.ListPict, Qt::Key_Down, QString());
        QTRY_COMPARE(mw.LastRow, 2);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(2, 0));
        QCOMPARE(heldCount(), 1); // the first read still waits
    }

    // Ctrl+= shows the next checked picture; "357" typed at once goes into the size field while
    // that picture is still being decoded.
    void keysTypedAfterNextReachTheField() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        App::instance().UpdateMenus();
        holdNext(FileOp::Read, Dizere::Pictures.at(mw.GetCellTag(1, 0)).SrcImageFolder);
        mw.EFMaxSize->setFocus();
        mw.EFMaxSize->selectAll();
        SeenAsItIs();
        QueueKey(&mw, Qt::Key_Equal, "=", Qt::ControlModifier);
        for (const char digit : {'3', '5', '7'})
            QueueKey(&mw, Qt::Key_0 + (digit - '0'), QString(QChar(digit)));
        QTRY_COMPARE(mw.EFMaxSize->text(), QString("357"));
        QCOMPARE(mw.LastRow, 1);
        QTRY_COMPARE(heldCount(), 1);
        releaseHeld();
        QTRY_VERIFY(!mw.ScreenRenderPending());
        QCOMPARE(m_beeps, 0);
    }

    // Each click of a double click on a check box flips it: the second click, held while the
    // first one's recount yields, is the user's own next click.
    void doubleClickOnACheckBoxFlipsItTwice() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        platform::Listbox* list = mw.ListPict;
        holdNext(FileOp::Read, Dizere::Pictures.at(mw.GetCellTag(3, 0)).SrcImageFolder);
        const bool before = list->CellCheck(3, 0);
        QSignalSpy clicks(list, &platform::Listbox::CellClick);
        SeenAsItIs();
        QueueDoubleClick(list->viewport(), list->visualItemRect(list->item(3, 0)).center());
        QTRY_COMPARE(clicks.count(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(mw.LastRow, 3);
        QCOMPARE(list->CellCheck(3, 0), before);
        QCOMPARE(Dizere::Pictures.at(mw.GetCellTag(3, 0)).ImageData.Selected, before);
        QCOMPARE(m_beeps, 0);
        releaseHeld();
        QTRY_VERIFY(!mw.ScreenRenderPending());
    }

    void keysHeldDuringARenameAimAtTheRowsAsTheyStood_data() {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("moved"); // the rename sorts the picture to another row

        QTest::newRow("sorted elsewhere") << "p50a" << true;
        QTest::newRow("kept in its place") << "p02a" << false;
    }

    // Up then Ctrl+D pressed while the rename of the third picture waits for its share. Where the
    // rename moved the rows, the keys aimed at rows that are no more there: both are dropped, with
    // one beep, and no picture is asked about. Where the rows stand as before, Up acts.
    void keysHeldDuringARenameAimAtTheRowsAsTheyStood() {
        QFETCH(QString, newName);
        QFETCH(bool, moved);
        QVERIFY(LoadWithThirdCurrent());
        MW& mw = MW::instance();
        const QString renamed = QDir(m_source.path()).filePath("p02.png");
        // The folder as the other tests find it.
        const auto putBack = qScopeGuard([this, &newName, renamed] {
            QFile::rename(QDir(m_source.path()).filePath(newName + ".png"), renamed);
        });
        SeenAsItIs();

        holdNext(FileOp::Rename, renamed);
        const QObject thisTest; // what the timer reaches ends with the test
        QTimer keys;
        keys.setInterval(20);
        int ticks = 0;
        connect(&keys, &QTimer::timeout, &thisTest, [&] {
            if (heldCount() < 1) return;
            if (++ticks == 3) {
                QueueKey(&mw, Qt::Key_Up, QString());
                QueueKey(&mw, Qt::Key_D, QString(QChar(4)), Qt::ControlModifier);
            } else if (ticks == 6) {
                releaseHeld();
            }
        });
        keys.start();
        ModalScript script;
        script.expectDialog([&newName](QDialog*) {
            RenameDlg::instance().EFNewName->setText(newName);
            RenameDlg::instance().PBOk->click();
        });
        if (!moved) // Up acts: the question then is about the second picture, and is answered No
            script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBCancel->click(); });
        mw.RenameThisRow();
        keys.stop();
        QVERIFY(ticks >= 6);
        QVERIFY(QFile::exists(QDir(m_source.path()).filePath(newName + ".png")));
        QTRY_COMPARE(script.pending(), 0);
        QTRY_COMPARE(m_beeps, moved ? 1 : 0);
        QCoreApplication::processEvents();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(m_beeps, moved ? 1 : 0);
        QCOMPARE(mw.NbrImages, 60);
        QCOMPARE(testsupport::RowNames().at(mw.LastRow),
                 moved ? newName + ".png" : QString("p01.png"));
    }

    void keysAfterAClickDroppedAcrossARenameAreDropped_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << QString(QChar(4));
        QTest::newRow("Ctrl+= (next checked)") << int(Qt::Key_Equal) << QString("=");
    }

    // The keys are in the size field. A click on row 4, then a command on the current picture,
    // while the rename of the third picture waits for its share and then sorts it elsewhere: the
    // click aimed at rows that are no more, and the command at the picture it would have made
    // current. The whole held input goes, with one beep; the renamed picture stays current.
    void keysAfterAClickDroppedAcrossARenameAreDropped() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QVERIFY(LoadWithThirdCurrent());
        MW& mw = MW::instance();
        mw.EFMaxSize->setFocus();
        const QString renamed = QDir(m_source.path()).filePath("p02.png");
        const QString newName = "p50a";
        const auto putBack = qScopeGuard([this, &newName, renamed] {
            QFile::rename(QDir(m_source.path()).filePath(newName + ".png"), renamed);
        });
        platform::Listbox* list = mw.ListPict;
        list->SetScrollPosition(0);
        const QPoint rowFour = list->visualItemRect(list->item(4, 1)).center();
        QVERIFY(list->viewport()->rect().contains(rowFour));
        SeenAsItIs();

        holdNext(FileOp::Rename, renamed);
        const QObject thisTest; // what the timer reaches ends with the test
        QTimer input;
        input.setInterval(20);
        int ticks = 0;
        connect(&input, &QTimer::timeout, &thisTest, [&] {
            if (heldCount() < 1) return;
            if (++ticks == 3) {
                QueueClick(list->viewport(), rowFour);
                QueueKey(&mw, key, text, Qt::ControlModifier);
            } else if (ticks == 6) {
                releaseHeld();
            }
        });
        input.start();
        ModalScript script;
        script.expectDialog([&newName](QDialog*) {
            RenameDlg::instance().EFNewName->setText(newName);
            RenameDlg::instance().PBOk->click();
        });
        mw.RenameThisRow();
        input.stop();
        QVERIFY(ticks >= 6);
        QTRY_COMPARE(m_beeps, 1);
        QCoreApplication::processEvents();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(m_beeps, 1);
        QCOMPARE(mw.NbrImages, 60);
        QVERIFY(QFile::exists(QDir(m_source.path()).filePath(newName + ".png")));
        QCOMPARE(testsupport::RowNames().at(mw.LastRow), newName + ".png");
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(mw.LastRow, 0));
    }

    // Ctrl+Q pressed while a folder is read aims at no row and never waits for the read: it quits
    // at once, and the read ends there.
    void quitDuringAFolderReadQuitsAtOnce() {
        LoadChangedSeries();
        MW& mw = MW::instance();
        int quitsAfterTheRead = 0;
        int quitsDuringTheRead = 0;
        hooks().quit = [&] { ++(MW::ReadingFolder() ? quitsDuringTheRead : quitsAfterTheRead); };
        mw.SerieChanged = false; // nothing to save: the quit asks nothing
        QVERIFY(ReadAgainWhile(
            [&mw] { QueueKey(&mw, Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier); }));
        QCOMPARE(quitsDuringTheRead, 1);
        QCoreApplication::processEvents();
        QCOMPARE(quitsAfterTheRead, 0);
        QCOMPARE(m_beeps, 0);
        hooks().quit = [this] { ++m_quits; };
        mw.show();
    }
};

LUMIVANE_TEST_MAIN(TestHeldInput)
#include "tst_heldinput.moc"
