// The cooperative yield: the window keeps painting and the timers keep running, while the user's
// clicks, keys and close box wait for the handler that yielded, except in a modal dialog that the
// handler opens; then they act only on what the user saw when making them.
#include "QueuedInput.h"
#include "platform/HeldInput.h"
#include "platform/System.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace heldinput;

namespace {

// Counts what reaches it: clicks, keys, close requests, paintings.
class Target : public QPushButton {
public:
    int clicks = 0;
    int keys = 0;
    int closes = 0;
    int paints = 0;
    Target() : QPushButton("target") {
        connect(this, &QPushButton::clicked, this, [this] { ++clicks; });
    }

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->ignore();
    }
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QPushButton::paintEvent(event);
    }
};

void YieldTimes(int n) {
    for (int i = 0; i < n; ++i)
        platform::Yield();
}

} // namespace

class TestYield : public QObject {
    Q_OBJECT
    Target* m_target = nullptr;
    int m_beeps = 0;

private slots:
    void init() {
        m_target = new Target;
        m_target->resize(200, 80);
        m_target->show();
        m_target->activateWindow();
        m_target->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_target));
    }
    void cleanup() {
        delete m_target;
        platform::resetHooks();
        QCOMPARE(testsupport::Watchdog::Live(), 0);
    }

    void inputWaitsForTheHandler_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("click") << "click";
        QTest::newRow("key") << "key";
        QTest::newRow("close box") << "close box";
    }
    void inputWaitsForTheHandler() {
        QFETCH(QString, input);
        // This test function is the handler: it yields many times with the input waiting.
        if (input == "click") QueueClick(m_target);
        if (input == "key") QueueKey(m_target, Qt::Key_A, "a");
        if (input == "close box") QueueCloseBox(m_target);
        YieldTimes(20);
        QCOMPARE(m_target->clicks + m_target->keys + m_target->closes, 0);
        // Once the handler has returned, the event loop hands the input over.
        QTRY_COMPARE(m_target->clicks + m_target->keys + m_target->closes, 1);
    }

    // A click held while the handler works acts only when what it aimed at is as the user saw
    // it; otherwise it is dropped with one beep.
    void heldClickActsOnWhatTheUserSaw_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("acts");
        QTest::newRow("nothing changed") << "nothing" << true;
        QTest::newRow("the caption changed") << "caption" << false;
        QTest::newRow("the caption changed, not painted yet") << "caption unpainted" << false;
        QTest::newRow("a question came and went") << "question" << false;
        QTest::newRow("what the user sees changed") << "view" << false;
    }
    void heldClickActsOnWhatTheUserSaw() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, acts);
        platform::hooks().beep = [this] { ++m_beeps; };
        m_target->repaint();
        QCoreApplication::processEvents(); // the user sees the button as it is now
        m_beeps = 0;
        QueueClick(m_target);
        YieldTimes(3);
        if (meanwhile == "caption" || meanwhile == "caption unpainted") m_target->setText("other");
        if (meanwhile == "question") {
            QDialog question(m_target);
            question.setModal(true);
            question.show();
        }
        if (meanwhile == "view") platform::TargetChanged(m_target);
        if (meanwhile != "caption unpainted") YieldTimes(3);
        QTRY_COMPARE(m_target->clicks + m_beeps, 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_target->clicks, acts ? 1 : 0);
        QCOMPARE(m_beeps, acts ? 0 : 1);
    }

    // The close box aims at its window, not at what the window shows: it still acts.
    void closeBoxHeldAcrossAChangeActs() {
        platform::hooks().beep = [this] { ++m_beeps; };
        m_beeps = 0;
        QueueCloseBox(m_target);
        YieldTimes(3);
        platform::TargetChanged(m_target);
        YieldTimes(3);
        QTRY_COMPARE(m_target->closes, 1);
        QCOMPARE(m_beeps, 0);
    }

    // A drop that comes during a yield is refused, with a beep: its program keeps its data.
    void dropDuringAYieldIsRefused() {
        platform::hooks().beep = [this] { ++m_beeps; };
        auto* field = new QLineEdit(m_target);
        field->resize(100, 30);
        field->show();
        QMimeData text;
        text.setText("42");
        const QPoint at = field->rect().center();
        m_beeps = 0;
        bool entered = true;
        bool dropped = true;
        const QObject thisTest; // what the timer reaches ends with the test
        QTimer::singleShot(0, &thisTest, [&] {
            QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(field, &enter);
            entered = enter.isAccepted();
            QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(field, &drop);
            dropped = drop.isAccepted();
        });
        for (int i = 0; i < 200 && m_beeps == 0; ++i)
            platform::Yield();
        QVERIFY(!entered);
        QVERIFY(!dropped);
        QCOMPARE(field->text(), QString());
        QCOMPARE(m_beeps, 1);
    }

    void windowPaintsAndTimersRunMeanwhile() {
        QTRY_VERIFY(m_target->paints > 0);
        const int before = m_target->paints;
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(0);
        m_target->setText("progress");
        for (int i = 0; i < 200 && (ticks < 3 || m_target->paints == before); ++i) {
            platform::Yield();
            QTest::qSleep(1);
        }
        QVERIFY(ticks >= 3);
        QVERIFY(m_target->paints > before);
    }

    // A dialog opened by a handler that yielded takes its own clicks; a yield in one of the
    // dialog's handlers holds the dialog's next click until that handler has returned.
    void modalDialogOpenedByTheHandler() {
        QueueClick(m_target);
        YieldTimes(5);
        QDialog dialog(m_target);
        auto* first = new QPushButton("first", &dialog);
        auto* second = new QPushButton("second", &dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(first);
        layout->addWidget(second);
        bool secondDuringFirst = false;
        bool inFirst = false;
        connect(first, &QPushButton::clicked, &dialog, [&] {
            inFirst = true;
            QueueClick(second);
            YieldTimes(20);
            inFirst = false;
        });
        connect(second, &QPushButton::clicked, &dialog, [&] {
            secondDuringFirst = inFirst;
            dialog.accept();
        });
        QTimer::singleShot(0, &dialog, [&] {
            if (QTest::qWaitForWindowExposed(&dialog)) QueueClick(first);
        });
        const testsupport::Watchdog watchdog(10000, "rejected the dialog its clicks never closed",
                                             [&dialog] { dialog.reject(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(!secondDuringFirst);
        // The click on the blocked window behind the dialog never acted meanwhile.
        QCOMPARE(m_target->clicks, 0);
    }
};

LUMIVANE_TEST_MAIN(TestYield)
#include "tst_yield.moc"
