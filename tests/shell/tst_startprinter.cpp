// Start-up on a machine with a default printer: printing is on and the largest print size comes
// from the printer's printable area (the machine without one is in tst_startup).
#include "app/App.h"
#include "app/EditNum.h"
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QPrinter>
#include <QTimer>

using namespace platform;

class TestStartPrinter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };
        hooks().printerExists = [] { return true; };
        hooks().quit = [] {};
        ModalScript script; // start-up asks nothing
        Startup::Start();
        QVERIFY(script.done());
        MW::instance().TimerLaunch->stop();
    }

    void printerGivesThePrintableArea() {
        App& app = App::instance();
        QVERIFY(app.PrinterExist);
        QVERIFY(app.PtrSp);
        // Portrait by default; the paper is the printer's own, so compare with what it reports.
        QCOMPARE(app.PtrSp->pageLayout().orientation(), QPageLayout::Portrait);
        const QRect printable = app.PtrSp->pageLayout().paintRectPoints();
        QCOMPARE(app.PrintableWidthInPixels, printable.width());
        QCOMPARE(app.PrintableHeightInPixels, printable.height());
        QVERIFY(app.PrintableWidthInPixels < app.PrintableHeightInPixels);
        QCOMPARE(app.MaxSizeInPixels,
                 std::min(app.PrintableWidthInPixels, app.PrintableHeightInPixels) - 5);
        QCOMPARE(MW::instance().EFMaxSize->MaxValue, 5000.0);
    }
};

LUMIVANE_TEST_MAIN(TestStartPrinter)
#include "tst_startprinter.moc"
