// Input handled inside another handler's yield, or after it on a changed window: a quit that
// skipped the save question, an Ok that kept the old value, a save run whose Stop button the
// colour timer relabelled, a click on a row that had moved, an Ok aimed at a dialog before its
// warning, a Stop that had become the reset of every picture, a second deletion. The input is
// queued as the window system queues it, then the handler runs.
#include "QueuedInput.h"
#include "app/App.h"
#include "app/Startup.h"
#include "app/ZuvadResize.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "listedit/DialogYesNo.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/FileOps.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>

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
    void LoadChangedSeries() {
        MW& mw = MW::instance();
        mw.ListPict->DeleteAllRows();
        Dizere::Pictures.clear();
        mw.NbrImages = 0;
        QImage photo(16, 12, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (int i = 0; i < 60; ++i)
            QVERIFY(testsupport::AddPictureFile(
                        m_source.path(), QString("p%1.png").arg(i, 2, 10, QChar('0')), photo) >= 0);
        Dizere::Pictures.last().ImageData.Invert = true;
        mw.InitialFolder = FolderItem(m_source.path());
        mw.NumberOfSelected();
        mw.ShowCatch = false;
        mw.LastRow = 0;
        mw.ListPict->SetSelected(0, true);
        mw.ShowPicture(mw.GetCellTag(0, 0));
        Tools::instance().show();
        mw.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mw));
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

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().quit = [this] { ++m_quits; };
        hooks().beep = [this] { ++m_beeps; };
        QVERIFY(testsupport::StartProgram());
        MW::instance().TimerColor->stop(); // the test runs its handler itself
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
        QueueClick(list->viewport(), list->visualItemRect(list->item(2, 1)).center());
        ModalScript script;
        if (handler == "reset") {
            Tools::instance().PBChanged_Action();
            QVERIFY(!Dizere::Pictures.last().ImageData.Invert);
        } else {
            // A picture that comes first by name: every row moves down.
            const QString top = QDir(m_source.path()).filePath("a.png");
            QImage photo(16, 12, QImage::Format_RGB32);
            photo.fill(Qt::darkRed);
            QVERIFY(photo.save(top));
            script.expectFolder(m_source.path());
            mw.DoSelectSourceFolder();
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
        for (int i = 0; i < 4; ++i)
            QueueKey(&mw, Qt::Key_D, QString(QChar(4)), Qt::ControlModifier);
        QTRY_COMPARE(script.pending(), 0);
        QTRY_COMPARE(m_beeps, 1);
        QCoreApplication::processEvents();
        QVERIFY(script.done());
        QVERIFY(asked.endsWith("\n" + first));
        QVERIFY(!QFile::exists(QDir(m_source.path()).filePath(first)));
        QVERIFY(QFile::exists(QDir(m_source.path()).filePath(second)));
        QCOMPARE(mw.NbrImages, 59);
    }

    // A folder read waits for each file however long it takes; the close box ends it there,
    // and the window closes as asked, the file still not read (a network folder that never
    // answers). Last: the program quits.
    void closeBoxEndsAFolderReadThatWaits() {
        QTemporaryDir folder;
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(picture.save(QDir(folder.path()).filePath(name)));
        const QString stuck = QFileInfo(QDir(folder.path()).filePath("b.png")).absoluteFilePath();
        const auto release = std::make_shared<QSemaphore>();
        const auto inside = std::make_shared<std::atomic<bool>>(false);
        platform::setReadHook([release, inside, stuck](const QString& path) {
            if (QFileInfo(path).absoluteFilePath() != stuck) return;
            *inside = true;
            release->tryAcquire(1, 15000);
            *inside = false;
        });
        const auto cleanup = qScopeGuard([release] {
            platform::setReadHook(nullptr);
            release->release();
        });
        MW& mw = MW::instance();
        mw.SerieChanged = false; // the changes of the tests before are not asked about
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!*inside) return;
            QueueCloseBox(&mw);
            closer.stop();
        });
        closer.start();
        ModalScript script;
        script.expectFolder(folder.path());
        mw.DoSelectSourceFolder();
        QVERIFY(*inside); // left while the file is still being read
        QVERIFY(script.done());
        QTRY_COMPARE(m_quits, 1);
    }
};

LUMIVANE_TEST_MAIN(TestHeldInput)
#include "tst_heldinput.moc"
