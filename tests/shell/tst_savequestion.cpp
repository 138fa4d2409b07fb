// The save-changes question before quitting or choosing another folder is never skipped: not in
// a large folder whose only change is on its last picture, not while the colour timer looks for
// changes, not before its next tick.
#include "app/App.h"
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/TestMain.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace platform;

namespace {

constexpr int PictureCount = 3000;

} // namespace

class TestSaveQuestion : public QObject {
    Q_OBJECT
    int m_quits = 0;
    QTemporaryDir m_folder;

    static Photographie& Last() { return Dizere::Pictures.last().ImageData; }

    // Every quit below is cancelled: each must have asked.
    static void ExpectCancelledQuestions(ModalScript& script, int count) {
        for (int i = 0; i < count; ++i)
            script.expectMessage(AnswerCancel);
    }

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };
        hooks().quit = [this] { ++m_quits; };
        ModalScript script;
        Startup::Start();
        QVERIFY(script.done());
        MW& mw = MW::instance();
        mw.TimerLaunch->stop();
        // The records are what the question looks at; their files are never opened here.
        for (int i = 0; i < PictureCount; ++i) {
            int index = -1;
            mw.AddPictureToList(FolderItem(m_folder.filePath(QString("p%1.jpg").arg(i, 4, 10,
                                                                                     QChar('0')))),
                                QSize(40, 30), index);
        }
        QCOMPARE(mw.NbrImages, PictureCount);
        Tools::instance().show(); // the colour timer looks for changes only while it shows
    }

    void init() {
        for (Image& entry : Dizere::Pictures)
            MW::instance().InitChanges(int(&entry - Dizere::Pictures.data()));
        Last().Invert = true;
    }

    // The colour timer's last tick came before the change: the flag still reads false.
    void askedBeforeTheNextTick() {
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        ModalScript script;
        ExpectCancelledQuestions(script, 1);
        QVERIFY(App::instance().DoClose());
        QVERIFY(script.done());
        QCOMPARE(m_quits, 0);
    }

    // A Quit handled while the timer walks the pictures finds the change all the same.
    void askedWhileTheTimerLooks() {
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        ModalScript script;
        ExpectCancelledQuestions(script, 1);
        bool cancelled = false;
        const QObject thisTest; // what the timer reaches ends with the test
        QTimer::singleShot(0, &thisTest, [&] { cancelled = App::instance().DoClose(); });
        mw.TimerColor_Action();
        QTRY_VERIFY(script.pending() == 0);
        QVERIFY(cancelled);
        QVERIFY(script.done());
        QCOMPARE(m_quits, 0);
    }

    // The timer running on its own at its fastest, quits and folder choices coming at any phase
    // of it: every one asks.
    void askedEveryTime() {
        MW& mw = MW::instance();
        constexpr int Quits = 20;
        ModalScript script;
        ExpectCancelledQuestions(script, Quits + 1);
        const int interval = mw.TimerColor->interval();
        mw.TimerColor->start(0);
        int asked = 0;
        const QObject thisTest; // what the timers reach ends with the test
        for (int i = 0; i < Quits; ++i) {
            QTimer::singleShot(i % 3, &thisTest, [&] {
                if (App::instance().DoClose()) ++asked;
            });
            QTRY_COMPARE(asked, i + 1);
        }
        // The source-folder button asks the same question; Cancel shows no chooser.
        mw.PBSelectSourceFolder->click();
        mw.TimerColor->start(interval);
        QVERIFY(script.done());
        QCOMPARE(m_quits, 0);
        QVERIFY(mw.SerieChanged);
    }

    // No change anywhere: nothing is asked and the quit goes on.
    void nothingChangedAsksNothing() {
        Last().Invert = false;
        MW::instance().IfSerieChanged();
        ModalScript script;
        QVERIFY(!App::instance().DoClose());
        QVERIFY(script.done());
        QCOMPARE(m_quits, 1);
    }
};

LUMIVANE_TEST_MAIN(TestSaveQuestion)
#include "tst_savequestion.moc"
