// Faults that came from input handled inside another handler's yield: a quit that skipped the
// save question, an Ok that kept the old value, a save run whose Stop button the colour timer
// relabelled. The input is queued as the window system queues it, then the handler runs.
#include "QueuedInput.h"
#include "app/App.h"
#include "app/Startup.h"
#include "app/ZuvadResize.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace platform;
using namespace heldinput;

class TestHeldInput : public QObject {
    Q_OBJECT
    int m_quits = 0;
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
        Tools::instance().show();
        mw.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mw));
    }

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().quit = [this] { ++m_quits; };
        hooks().beep = [] {};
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

    // The user types 1 and 5 and clicks Ok at once: the 5 and the click wait until the check of
    // the 1 is over, so the field holds 15 when Ok is handled.
    void okWhileAFieldChecksTakesTheNewValue() {
        DlgDate& dlg = DlgDate::instance();
        const QDateTime when(QDate(2024, 5, 6), QTime(10, 20, 30));
        dlg.TotalSeconds = DateFields::TotalSeconds(when);
        double taken = 0;
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            dlg.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QLineEdit* hours = dlg.CEditNumH->EditNumC()->EF();
            hours->setFocus();
            hours->clear();
            QueueKey(hours, Qt::Key_5, "5");
            QueueClick(dlg.PBOk);
            QTest::keyClick(hours, Qt::Key_1, Qt::NoModifier);
            QTRY_VERIFY(!dlg.isVisible());
            taken = dlg.GetValue();
        });
        ShowModal(&dlg);
        QVERIFY(script.done());
        QVERIFY(dlg.IsOk);
        QCOMPARE(taken, DateFields::TotalSeconds(QDateTime(QDate(2024, 5, 6), QTime(15, 20, 30))));
    }
};

LUMIVANE_TEST_MAIN(TestHeldInput)
#include "tst_heldinput.moc"
