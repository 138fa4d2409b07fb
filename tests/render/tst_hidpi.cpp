// The canvas on a screen of two device pixels per window pixel (run with QT_SCALE_FACTOR=2): the
// picture is made at the screen's resolution, while the canvas, its place, the crop handles and
// a crop's file keep their sizes in window pixels.
#include "app/Startup.h"
#include "crop/Selection.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QImageReader>

using namespace platform;

namespace {

// The data rows' shown sizes are checked against this area. Landscape 480x360 is centred at 409 +
// (700 - 480) / 2 = 519 and 55 + (600 - 360) / 2 = 175.
constexpr int AreaLeft = 409, AreaTop = 55, AreaWidth = 700, AreaHeight = 600, Budget = 600;

MW& mw() {
    return MW::instance();
}

// init calls this before each test, so every row starts from the same canvas limits.
void SetArea() {
    mw().MinCanvasLeft = AreaLeft;
    mw().MinCanvasTop = AreaTop;
    mw().MaxCanvasWidth = AreaWidth;
    mw().MaxCanvasHeight = AreaHeight;
    mw().MaxCanvasSize = Budget;
}

} // namespace

class TestHiDpi : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid());
        // A fixed available screen area keeps placement the same on any machine.
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };
        QVERIFY(testsupport::StartProgram());
        // Both timers are stopped, so the tests below drive the program without their ticks.
        mw().TimerYoda->stop();
        mw().TimerColor->stop();
        QVERIFY(testsupport::WaitShown());
        // Every doubled size compared below counts on this ratio being exactly 2.
        QCOMPARE(mw().MyCanvas->devicePixelRatioF(), 2.0);
    }

    void init() { SetArea(); }

    void pictureAtDevicePixels_data() {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("landscape") << QSize(4000, 3000) << 0 << QSize(480, 360);
        QTest::newRow("portrait") << QSize(1500, 2000) << 0 << QSize(360, 480);
        // A rotation of 90 swaps the shown width and height of the landscape row.
        QTest::newRow("landscape turned 90") << QSize(4000, 3000) << 90 << QSize(360, 480);
    }
    void pictureAtDevicePixels() {
        QFETCH(QSize, file);
        QFETCH(int, rotation);
        QFETCH(QSize, shown);
        QImage image(file, QImage::Format_RGB32);
        image.fill(qRgb(90, 140, 200));
        const int idx = testsupport::AddPictureFile(
            m_files.path(),
            QString("p%1x%2r%3.png").arg(file.width()).arg(file.height()).arg(rotation), image);
        QVERIFY(idx >= 0);
        // The rotation is written to the record before ShowPicture, so the render applies it.
        Dizere::Pictures[idx].ImageData.Rotation = rotation;
        mw().ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());

        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw().BackDropPict.devicePixelRatio(), 2.0);
        QVERIFY(testsupport::WaitShown());
        // The backdrop holds device pixels: 480x360 shown gives 960x720.
        QCOMPARE(mw().BackDropPict.size(), shown * 2);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw().MyCanvas->size(), shown);
        // The canvas widget and the window's w and h both stay in window pixels.
        QCOMPARE(QSize(mw().w, mw().h), shown);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw().MyCanvas->pos(), QPoint(AreaLeft + (AreaWidth - shown.width()) / 2,
                                              AreaTop + (AreaHeight - shown.height()) / 2));
        QVERIFY(testsupport::WaitShown());
        // The second handle sits 8 window pixels in from the bottom-right corner: 472, 352 for
        // landscape.
        QCOMPARE(QPoint(mw().APt[1]->X, mw().APt[1]->Y),
                 QPoint(shown.width() - 8, shown.height() - 8));
    }

    // The file holds as many pixels as the rectangle measures on the canvas.
    void cropKeepsWindowPixels() {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(qRgb(30, 160, 90));
        const int idx = testsupport::AddPictureFile(m_files.path(), "crop.png", image);
        QVERIFY(idx >= 0);
        // The row is made current and selected, as a click on it would do, before crop mode
        // starts.
        mw().LastRow = Dizere::Pictures[idx].ImageData.Tag;
        mw().ListPict->SetSelected(mw().LastRow, true);
        mw().ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        // DoBBCatch enters crop mode, which ShowCatch then confirms.
        Tools::instance().DoBBCatch();
        QVERIFY(mw().ShowCatch);
        // The handles at (20,10) and (60,40) span 40x30 window pixels, the size expected in the
        // written file.
        mw().APt[0]->Set(20, 10);
        mw().APt[1]->Set(60, 40);
        // The new file is found by taking the earlier listing away from the later one.
        const QStringList before = QDir(m_files.path()).entryList(QDir::Files);
        // Nothing is queued in this script, and done() is checked once the action has run.
        ModalScript none;
        Tools::instance().DoAction();
        QVERIFY(testsupport::WaitShown());
        QVERIFY(none.done());
        QStringList after = QDir(m_files.path()).entryList(QDir::Files);
        for (const QString& name : before)
            after.removeAll(name);
        QCOMPARE(after.size(), 1);
        const QImage written = QImageReader(m_files.filePath(after.first())).read();
        QCOMPARE(written.size(), QSize(40, 30));
        const QRgb middle = written.pixel(20, 15);
        // The middle pixel must match the fill colour within 6 on red and green.
        QVERIFY(qAbs(qRed(middle) - 30) < 6 && qAbs(qGreen(middle) - 160) < 6);
    }

    // Puts back the hooks replaced in initTestCase.
    void cleanupTestCase() { resetHooks(); }
};

LUMIVANE_TEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
