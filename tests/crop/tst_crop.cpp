// Crop selection on a started program: the handles and their rectangle, the overlay and its size
// text, crop mode and its keys, dragging on the canvas, the commit that writes a new file beside
// its source, the blinking colour, and the mascot of the empty canvas.
#include "app/App.h"
#include "app/BundlePictures.h"
#include "app/EditNum.h"
#include "app/SharedFunctions.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "crop/CropOverlay.h"
#include "crop/HeldCrop.h"
#include "crop/Selection.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/KeyString.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/CropCommit.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QTimer>
#include <cerrno>

using namespace platform;

namespace {

MW& mw() {
    return MW::instance();
}

Tools& palette() {
    return Tools::instance();
}

int Current() {
    return mw().GetCellTag(mw().LastRow, 0);
}

Photographie& Shown() {
    return Dizere::Pictures[Current()].ImageData;
}

TPt& Handle(int i) {
    return *mw().APt[i];
}

void SetHandles(QPoint a, QPoint b) {
    Handle(0).Set(a.x(), a.y());
    Handle(1).Set(b.x(), b.y());
}

QPoint At(int i) {
    return QPoint(Handle(i).X, Handle(i).Y);
}

// By the picture's name: the icon's own pixels go through the style and premultiplied alpha.
bool IconIs(const QAbstractButton* button, const char* name) {
    return !Bundle::Picture(name).isNull() && !button->icon().isNull() &&
           Bundle::ButtonPicture(button) == QLatin1String(name);
}

QRgb CanvasPixel(int x, int y) {
    return mw().MyCanvas->grab().toImage().pixel(x, y);
}

// A key on the main window, as the window's key event gets it.
// The key's handling, then the picture it shows (a commit ends in the render that shows it).
bool Key(char16_t code) {
    const bool handled = mw().Event_KeyDown(QString(QChar(code)));
    return testsupport::WaitShown() && handled;
}

// Cells of 6 by 6 pixels in black and white: a cut moved by one pixel shows at every edge.
QImage Checkered(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x / 6 + y / 6) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return picture;
}

// The mean difference of grey levels between written and the rectangle of the same size at
// corner in shown.
double MeanDifference(const QImage& written, const QImage& shown, QPoint corner) {
    double sum = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            sum += qAbs(qGray(written.pixel(x, y)) - qGray(shown.pixel(corner + QPoint(x, y))));
    return sum / (written.width() * written.height());
}

} // namespace

class TestCrop : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    bool m_loaded = false;
    qint64 m_ticks = 0;
    int m_clicks = 0;
    int m_beeps = 0;

    // Three landscape pictures with detail everywhere, read as the source folder; picture a.png
    // is shown, crop mode off.
    void load() {
        if (!m_loaded) {
            for (const char* name : {"a.png", "b.png", "c.png"}) {
                QImage picture(300, 200, QImage::Format_RGB32);
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 300; ++x)
                        picture.setPixel(x, y, qRgb(x * 255 / 300, y * 255 / 200, 60));
                QVERIFY(picture.save(m_dir.filePath(name)));
            }
            ModalScript script;
            script.expectFolder(m_dir.path());
            mw().DoSelectSourceFolder();
            QVERIFY(script.done());
            m_loaded = true;
        }
        mw().TimerColor->stop();
        mw().TimerYoda->stop();
        if (mw().ShowCatch) {
            mw().ShowCatch = false;
            palette().ResumeAction();
        }
        for (Image& image : Dizere::Pictures) {
            image.ImageData.Clipping = false;
            image.ImageData.ClippingDefined = false;
        }
        mw().MouseIsDown = false;
        ShowRowNamed("a.png");
    }

    static void ShowRowNamed(const QString& name) {
        int row = 0;
        while (row < mw().ListPict->ListCount() && mw().ListPict->Cell(row, 1) != name)
            ++row;
        mw().ListPict->SetSelected(mw().LastRow, false);
        mw().LastRow = row;
        mw().ListPict->SetSelected(row, true);
        mw().ShowPicture(Current());
        QVERIFY(testsupport::WaitShown());
    }

    // A landscape picture k.png right above a portrait one l.png, both with detail everywhere
    // (crops of k.png sort above it); l.png is shown, crop mode off. The two canvases differ in
    // size, so l's handles would cut k wrong.
    void loadPortraitUnderLandscape() {
        load();
        if (!testsupport::RowNames().contains("k.png")) {
            QVERIFY(testsupport::AddPictureFile(m_dir.path(), "k.png", Checkered(600, 400)) >= 0);
            QVERIFY(testsupport::AddPictureFile(m_dir.path(), "l.png", Checkered(200, 300)) >= 0);
            mw().SortList();
        }
        ShowRowNamed("l.png");
        QCOMPARE(mw().ListPict->Cell(mw().LastRow - 1, 1), QString("k.png"));
    }

    // Up to k.png with its decode held: the canvas still shows l.png when this returns.
    void UpToHeldLandscape() {
        holdNext(FileOp::Read, m_dir.filePath("k.png"));
        mw().ListPict_KeyDown(QString(QChar(30)));
        QVERIFY(waitUntilHeld(20000));
        QVERIFY(mw().ScreenRenderPending());
    }

    // The file the last commit wrote, whose row is current, checked against k.png's own
    // rectangle: the 8-pixel inset of its canvas picture, cut at its place.
    void CheckCutOfLandscape(const QStringList& before) {
        const QString name = mw().ListPict->Cell(mw().LastRow, 1);
        QVERIFY2(QRegularExpression("^k( \\d+)?#").match(name).hasMatch() && !before.contains(name),
                 qPrintable(name));
        const QImage written = QImageReader(m_dir.filePath(name)).read();
        ShowRowNamed("k.png");
        const QImage shown = mw().BackDropPict;
        const QSize canvas(Shown().CurCanvasWidth, Shown().CurCanvasHeight);
        QVERIFY(canvas.width() > canvas.height());
        QCOMPARE(written.size(), canvas - QSize(16, 16));
        const double atItsPlace = MeanDifference(written, shown, QPoint(8, 8));
        QVERIFY2(atItsPlace < 6, qPrintable(QString::number(atItsPlace)));
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::UseShippedResources());
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().ticks = [this] { return m_ticks; };
        hooks().click = [this](const QString&) { ++m_clicks; };
        hooks().beep = [this] { ++m_beeps; };
        ModalScript script;
        Startup::Start();
        mw().TimerLaunch->stop();
        mw().TimerColor->stop();
        mw().TimerYoda->stop();
        QVERIFY(script.done());
    }

    // --- The mascot first, while no picture is loaded.

    void mascotCircles_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("start") << 0 << QPoint(369, 136);
        QTest::newRow("quarter turn on") << 87 << QPoint(252, 268);
        QTest::newRow("later") << 188 << QPoint(103, 137);
    }
    void mascotCircles() {
        QFETCH(int, ticks);
        QFETCH(QPoint, corner);
        QCOMPARE(mw().NbrImages, 0);
        mw().MyCanvas->resize(600, 400);
        mw().Ticks0 = 5000;
        m_ticks = 5000 + ticks;
        mw().TimerYoda_Action();
        QCOMPARE(QPoint(mw().PosIconX, mw().PosIconY), corner);
        // Painted where it stands: an opaque pixel of the mascot shows on the canvas.
        const QImage& yoda = Dizere::YodaPicture;
        QPoint opaque(-1, -1);
        for (int y = 0; y < yoda.height() && opaque.x() < 0; ++y)
            for (int x = 0; x < yoda.width() && opaque.x() < 0; ++x)
                if (qAlpha(yoda.pixel(x, y)) == 255) opaque = QPoint(x, y);
        QVERIFY(opaque.x() >= 0);
        QCOMPARE(CanvasPixel(corner.x() + opaque.x(), corner.y() + opaque.y()), yoda.pixel(opaque));
    }

    void mascotDrag() {
        mw().PosIconX = 100;
        mw().PosIconY = 50;
        Canvas* canvas = mw().MyCanvas;
        bool followed = false;
        // On the square's edge: no drag, though the press is followed all the same.
        for (const QPoint& edge : {QPoint(228, 100), QPoint(100, 100), QPoint(150, 50)}) {
            emit canvas->MouseDown(edge.x(), edge.y(), followed);
            QVERIFY(followed);
            emit canvas->MouseDrag(edge.x() + 30, edge.y() + 30);
            emit canvas->MouseUp(edge.x() + 30, edge.y() + 30);
            QCOMPARE(QPoint(mw().PosIconX, mw().PosIconY), QPoint(100, 50));
        }
        emit canvas->MouseDown(101, 51, followed);
        emit canvas->MouseDrag(111, 46);
        emit canvas->MouseDrag(131, 66);
        QCOMPARE(QPoint(mw().PosIconX, mw().PosIconY), QPoint(130, 65));
        emit canvas->MouseUp(131, 66);
        emit canvas->MouseDrag(200, 200);
        QCOMPARE(QPoint(mw().PosIconX, mw().PosIconY), QPoint(130, 65));
    }

    // --- Pure measures.

    void sizeText_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("mm, original size") << 5.0 << 0 << "211.7 x 141.1 (mm)";
        QTest::newRow("inches, original size") << 5.0 << 1 << "8.33 x 5.56 (inches)";
        QTest::newRow("pixels, original size") << 5.0 << 2 << "600 x 400 (pixels)";
        QTest::newRow("mm, contact size") << 0.284 << 0 << "12.0 x 8.0 (mm)";
        QTest::newRow("pixels, contact size") << 0.284 << 2 << "34 x 23 (pixels)";
        QTest::newRow("no unit") << 5.0 << 3 << "";
    }
    void sizeText() {
        QFETCH(double, factor);
        QFETCH(int, unit);
        QFETCH(QString, text);
        QCOMPARE(crop::SizeText(120, 80, factor, 25.4 / 72, unit, "inches"), text);
    }

    void scaleFactor_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("factor");
        QTest::newRow("original size") << 1 << true << 5.0;
        QTest::newRow("contact, landscape: by width") << 0 << true << 0.284;
        QTest::newRow("contact, portrait: by height") << 0 << false << 0.568;
        QTest::newRow("other choice keeps the last") << 7 << true << -1.0;
    }
    void scaleFactor() {
        QFETCH(int, choice);
        QFETCH(bool, landscape);
        QFETCH(double, factor);
        crop::ScaleInputs in{choice, landscape, 142 * 25.4 / 72, 25.4 / 72, 3000, 500, 250};
        if (choice == 1) in.canvasWidth = 600;
        QVERIFY(qAbs(crop::ScaleFactor(in, -1.0) - factor) < 1e-9);
    }

    void cropFileName_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("name");
        QTest::newRow("upper-case PNG")
            << "/p/Beach.PNG"
            << "#05/03/2011#14:07:09#" << 1 << "Beach#05 03 2011#14-07-09#.jpg";
        QTest::newRow("JPG") << "/p/IMG_0042.JPG"
                             << "#01/12/2011#09:05:00#" << 1 << "IMG_0042#01 12 2011#09-05-00#.jpg";
        QTest::newRow("an earlier crop keeps one marker")
            << "/p/Beach#05 03 2011#14-07-09#.jpg"
            << "#11/12/2026#14:03:59#" << 1 << "Beach#11 12 2026#14-03-59#.jpg";
        QTest::newRow("dot in a folder, none in the name")
            << "/p.q/scan"
            << "#01/01/2020#00:00:00#" << 1 << "scan#01 01 2020#00-00-00#.jpg";
        QTest::newRow("second copy, before the marker")
            << "/p/Beach.PNG"
            << "#05/03/2011#14:07:09#" << 2 << "Beach 2#05 03 2011#14-07-09#.jpg";
        QTest::newRow("a copy of an earlier crop")
            << "/p/Beach 2#05 03 2011#14-07-09#.jpg"
            << "#05/03/2011#14:07:09#" << 3 << "Beach 2 3#05 03 2011#14-07-09#.jpg";
        // 255 bytes: 80 three-byte characters and "abcdefghijk.png". The name is shortened by
        // whole characters to 255 bytes with its copy number and marker.
        const QString cjk80 = QString(80, QChar(0x6F22));
        QTest::newRow("the longest name, shortened")
            << "/p/" + cjk80 + "abcdefghijk.png"
            << "#05/03/2011#14:07:09#" << 2
            << QString(76, QChar(0x6F22)) + " 2#05 03 2011#14-07-09#.jpg";
    }
    void cropFileName() {
        QFETCH(QString, source);
        QFETCH(QString, marker);
        QFETCH(int, copy);
        QFETCH(QString, name);
        const QString made = render::CropFileName(QDir::toNativeSeparators(source), marker, copy);
        QCOMPARE(made, name);
        QVERIFY(QFile::encodeName(made).size() <= 255);
    }

    // --- Handles on a shown picture.

    void handlesPlacedAndClamped() {
        load();
        const int width = mw().MyCanvas->width();
        const int height = mw().MyCanvas->height();
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QSize(width, height), mw().BackDropPict.size());
        QCOMPARE(At(0), QPoint(8, 8));
        QCOMPARE(At(1), QPoint(width - 8, height - 8));
        QCOMPARE(mw().ARect->Width(), width - 16);
        QCOMPARE(mw().ARect->Height(), height - 16);

        // Kept inside, bounds included.
        Handle(0).Set(-5, height + 300);
        QCOMPARE(At(0), QPoint(0, height));
        Handle(0).Set(width + 100, 10);
        QCOMPARE(At(0), QPoint(width, 10));

        // The rectangle holds the handles themselves, crossed or not.
        SetHandles({120, 90}, {40, 30});
        QCOMPARE(mw().ARect->Width(), -80);
        QCOMPARE(mw().ARect->Height(), -60);
        Handle(1).Set(150, 100);
        QCOMPARE(mw().ARect->Width(), 30);

        // A stored rectangle comes back with the picture.
        Shown().ClipLeft = 20;
        Shown().ClipTop = 15;
        Shown().ClipWidth = 50;
        Shown().ClipHeight = 40;
        Shown().ClippingDefined = true;
        mw().ShowPicture(Current());
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(At(0), QPoint(20, 15));
        QCOMPARE(At(1), QPoint(70, 55));
    }

    // --- Crop mode.

    void cropModeOnAndOff() {
        load();
        const QPoint canvasLeft = mw().MyCanvas->mapToGlobal(QPoint(0, 0));
        const QPoint listRight = mw().ListPict->mapToGlobal(QPoint(mw().ListPict->width(), 0));

        palette().BBCatch->click();
        QVERIFY(mw().ShowCatch);
        QCOMPARE(palette().frameGeometry().right() + 1, canvasLeft.x());
        QVERIFY(IconIs(palette().BBCatch, "CropTool32x32"));
        QVERIFY(IconIs(palette().BBClip, "IconeTakeAShot48x48"));
        QCOMPARE(palette().BBCatch->toolTip(), ZuvadResize::StrCatchOn);
        QCOMPARE(palette().BBClip->toolTip(), ZuvadResize::StrClipOn);

        // Off through the button: the palette stays where it is.
        const QPoint aside = palette().pos();
        palette().BBCatch->click();
        QVERIFY(!mw().ShowCatch);
        QCOMPARE(palette().pos(), aside);
        QVERIFY(IconIs(palette().BBCatch, "IconeCatch48x48"));
        QCOMPARE(palette().BBClip->toolTip(), ZuvadResize::StrClipOff);

        // Escape leaves and puts the palette back beside the list; both keys are consumed in
        // either state, no other key is.
        palette().DoBBCatch();
        QVERIFY(Key(KeyEscape));
        QVERIFY(!mw().ShowCatch);
        QCOMPARE(palette().pos().x(), listRight.x());
        QVERIFY(IconIs(palette().BBClip, "IconeClock48x48"));
        const int rows = mw().NbrImages;
        QVERIFY(Key(KeyReturn));
        QVERIFY(Key(KeyEscape));
        QVERIFY(!Key(u'a'));
        QCOMPARE(mw().NbrImages, rows);

        // The commit button outside crop mode: a click and idle buttons, nothing else.
        m_clicks = 0;
        const Photographie before = Shown();
        palette().BBClip->click();
        QCOMPARE(m_clicks, 1);
        QCOMPARE(Shown().Clipping, before.Clipping);
        QCOMPARE(mw().NbrImages, rows);
    }

    // --- The overlay and the blink.

    void overlayOrdersAndStores() {
        load();
        mw().CurrentUnit = 2;
        mw().ContactSizeChoice = 1;
        palette().DoBBCatch();
        SetHandles({130, 100}, {30, 20});
        Handle(1).IsSelected = true;
        mw().DrawSelection();
        QCOMPARE(At(0), QPoint(30, 20));
        QCOMPARE(At(1), QPoint(130, 100));
        QVERIFY(Handle(1).IsSelected); // the flag stays on the object
        QCOMPARE(Shown().ClipLeft, 30);
        QCOMPARE(Shown().ClipTop, 20);
        QCOMPARE(Shown().ClipWidth, 100);
        QCOMPARE(Shown().ClipHeight, 80);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw().ActualScaleFactor, 300.0 / Shown().CurCanvasWidth);
        // The selected handle red, the other in the blinking colour.
        QCOMPARE(CanvasPixel(134, 104), qRgb(255, 0, 0));
        QCOMPARE(CanvasPixel(26, 16), mw().ActualColor.rgb());
        Handle(1).IsSelected = false;

        // Blink: green, then magenta; outside crop mode the next tick wipes the overlay.
        mw().TimerPhase = false;
        mw().TimerColor_Action();
        QCOMPARE(mw().ActualColor, QColor(0, 255, 0));
        QCOMPARE(CanvasPixel(26, 16), qRgb(0, 255, 0));
        mw().TimerColor_Action();
        QCOMPARE(CanvasPixel(26, 16), qRgb(255, 0, 255));
        palette().DoBBCatch();
        QVERIFY(!mw().ShowCatch);
        mw().TimerColor_Action();
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(CanvasPixel(26, 16), mw().BackDropPict.pixel(26, 16));
    }

    // --- Pointer.

    void picking_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("cursor");
        QTest::newRow("7 away") << QPoint(107, 100) << 0 << int(Qt::SizeAllCursor);
        QTest::newRow("8 away") << QPoint(108, 100) << -1 << int(Qt::ArrowCursor);
        QTest::newRow("diagonal") << QPoint(105, 105) << 0 << int(Qt::SizeAllCursor);
        QTest::newRow("near handle 1") << QPoint(195, 198) << 1 << int(Qt::SizeAllCursor);
        QTest::newRow("inside") << QPoint(111, 189) << -1 << int(Qt::OpenHandCursor);
        QTest::newRow("inner margin") << QPoint(110, 150) << -1 << int(Qt::ArrowCursor);
    }
    void picking() {
        QFETCH(QPoint, pointer);
        QFETCH(int, picked);
        QFETCH(int, cursor);
        load();
        palette().DoBBCatch();
        SetHandles({100, 100}, {200, 200});
        emit mw().MyCanvas->MouseMove(pointer.x(), pointer.y());
        QCOMPARE(mw().SelectedPoint, picked);
        QCOMPARE(Handle(0).IsSelected, picked == 0);
        QCOMPARE(Handle(1).IsSelected, picked == 1);
        QCOMPARE(int(mw().cursor().shape()), cursor);
    }

    void draggingHandle() {
        load();
        palette().DoBBCatch();
        const int width = mw().MyCanvas->width();
        const int height = mw().MyCanvas->height();
        SetHandles({100, 100}, {200, 160});
        Canvas* canvas = mw().MyCanvas;
        emit canvas->MouseMove(100, 100);
        bool followed = false;
        emit canvas->MouseDown(100, 100, followed);
        QVERIFY(followed);
        // Dragged past the other handle, the corners are put in order at each step.
        emit canvas->MouseDrag(150, 120);
        QCOMPARE(At(0), QPoint(150, 120));
        emit canvas->MouseDrag(210, 130);
        QCOMPARE(At(0), QPoint(200, 130));
        QCOMPARE(At(1), QPoint(210, 160));
        // Beyond the canvas it stops at the edge.
        emit canvas->MouseDrag(width + 200, height + 100);
        QCOMPARE(At(1), QPoint(width, height));
        QVERIFY(!Shown().ClippingDefined);
        emit canvas->MouseUp(0, 0);
        emit canvas->MouseDrag(10, 10);
        QCOMPARE(At(1), QPoint(width, height));
    }

    void movingRectangle() {
        load();
        palette().DoBBCatch();
        const int width = mw().MyCanvas->width();
        SetHandles({width - 150, 50}, {width - 50, 100});
        Canvas* canvas = mw().MyCanvas;
        emit canvas->MouseMove(width - 100, 75);
        QCOMPARE(mw().cursor().shape(), Qt::OpenHandCursor);
        bool followed = false;
        emit canvas->MouseDown(width - 100, 75, followed);
        emit canvas->MouseDrag(width - 20, 75);
        // The corner stops at the edge at once, and the width stays lost.
        QCOMPARE(At(1), QPoint(width, 100));
        QCOMPARE(At(0), QPoint(width - 70, 50));
        QVERIFY(Shown().ClippingDefined);
        emit canvas->MouseDrag(width - 100, 75);
        QCOMPARE(mw().ARect->Width(), 70);
        emit canvas->MouseUp(0, 0);

        // A contextual click starts no press; leaving the canvas ends one.
        QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(width - 100, 75));
        QVERIFY(!mw().MouseIsDown);
        QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(width - 100, 75));
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(width - 100, 75));
        QVERIFY(mw().MouseIsDown);
        emit canvas->MouseExit();
        QCOMPARE(mw().cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!mw().MouseIsDown);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(width - 100, 75));

        // The moved rectangle comes back with the picture after leaving crop mode, once the
        // colour timer has drawn (and stored) it.
        mw().DrawSelection();
        const QPoint kept = At(0);
        QVERIFY(Key(KeyEscape));
        palette().DoBBCatch();
        QCOMPARE(At(0), kept);
    }

    // --- The commit.

    void commitWritesNewFile() {
        load();
        QVERIFY(testsupport::AddPictureFile(m_dir.path(), "p.png", Checkered(300, 200)) >= 0);
        ShowRowNamed("p.png");
        const int rows = mw().NbrImages;
        mw().NumberOfSelected();
        const int checked = mw().NbrSelectedPictures;
        const QImage shown = mw().BackDropPict;
        palette().DoBBCatch();
        SetHandles({60, 50}, {20, 10}); // crossed: put in order by the commit
        m_clicks = 0;
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        QVERIFY(Key(KeyReturn));
        QCOMPARE(m_clicks, 1);

        const QStringList after = QDir(m_dir.path()).entryList(QDir::Files);
        QCOMPARE(after.size(), before.size() + 1);
        QString name;
        for (const QString& n : after)
            if (!before.contains(n)) name = n;
        QVERIFY2(QRegularExpression(R"(^p#\d\d \d\d \d{4}#\d\d-\d\d-\d\d#\.jpg$)")
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        QImageReader reader(m_dir.filePath(name));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage written = reader.read();
        QCOMPARE(written.size(), QSize(40, 40));
        // Cut one to one from the picture as shown, at its place: the whole rectangle matches
        // up to the JPEG's loss, and better than any rectangle one or two pixels beside it.
        const double atItsPlace = MeanDifference(written, shown, QPoint(20, 10));
        QVERIFY2(atItsPlace < 6, qPrintable(QString::number(atItsPlace)));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (dx != 0 || dy != 0)
                    QVERIFY2(MeanDifference(written, shown, QPoint(20 + dx, 10 + dy)) >
                                 2 * atItsPlace,
                             qPrintable(QString("%1,%2").arg(dx).arg(dy)));

        // The new row is current, selected alone and checked; the source keeps its rectangle.
        QCOMPARE(mw().NbrImages, rows + 1);
        QCOMPARE(mw().NbrSelectedPictures, checked + 1);
        QCOMPARE(mw().ListPict->Cell(mw().LastRow, 1), name);
        QVERIFY(mw().ListPict->CellCheck(mw().LastRow, 0));
        for (int r = 0; r < mw().ListPict->ListCount(); ++r)
            QCOMPARE(mw().ListPict->Selected(r), r == mw().LastRow);
        QCOMPARE(Shown().Width, 40);
        QVERIFY(!mw().ShowCatch);
        QCOMPARE(Shown().OriginalName, name); // shown again, read back from its file
        for (const Image& image : Dizere::Pictures) {
            QVERIFY(!image.ImageData.Clipping);
            if (QFileInfo(image.SrcImageFolder).fileName() == "p.png") {
                QCOMPARE(image.ImageData.ClipWidth, 40);
                QVERIFY(!image.ImageData.ClippingDefined);
            }
        }
    }

    // A rectangle moved past the edge and committed before any drawing: the file holds what the
    // canvas shows inside the edge, no white band.
    void movedPastTheEdgeAndCommittedAtOnce() {
        load();
        palette().DoBBCatch();
        const int width = mw().MyCanvas->width();
        const QImage shown = mw().BackDropPict;
        SetHandles({width - 150, 50}, {width - 50, 100});
        Canvas* canvas = mw().MyCanvas;
        emit canvas->MouseMove(width - 100, 75);
        bool followed = false;
        emit canvas->MouseDown(width - 100, 75, followed);
        emit canvas->MouseDrag(width - 20, 75);
        emit canvas->MouseUp(width - 20, 75);
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        QVERIFY(Key(KeyReturn));
        const QString name = mw().ListPict->Cell(mw().LastRow, 1);
        QVERIFY(!before.contains(name));
        const QImage written = QImageReader(m_dir.filePath(name)).read();
        QCOMPARE(written.size(), QSize(70, 50));
        // The last column is the picture's last column, not white.
        for (int y : {5, 25, 45}) {
            const QRgb a = written.pixel(69, y);
            const QRgb b = shown.pixel(width - 1, 50 + y);
            QVERIFY(qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12);
        }
    }

    // Names taken already, by two commits within one second or otherwise: the crop takes the
    // first free name, " 2", " 3"... before the marker, and no file is replaced.
    void nameClashTakesTheNextFreeName() {
        load();
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int s = -1; s <= 5; ++s) {
            for (int copy : {1, 2}) {
                const QString name =
                    render::CropFileName(m_dir.filePath("b.png"),
                                         ZuvadBasic::GetDateAndTime("short", now.addSecs(s)), copy);
                QFile file(m_dir.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("kept");
                taken << name;
            }
        }
        ShowRowNamed("b.png");
        const int rows = mw().NbrImages;
        palette().DoBBCatch();
        SetHandles({10, 10}, {50, 40});

        ModalScript none;
        palette().DoAction();
        QVERIFY(testsupport::WaitShown());
        QVERIFY(none.done());
        QCOMPARE(mw().NbrImages, rows + 1);
        const QString name = mw().ListPict->Cell(mw().LastRow, 1);
        QVERIFY2(QRegularExpression(R"(^b 3#\d\d \d\d \d{4}#\d\d-\d\d-\d\d#\.jpg$)")
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        QCOMPARE(QImageReader(m_dir.filePath(name)).size(), QSize(40, 30));
        for (const QString& kept : taken) {
            QFile file(m_dir.filePath(kept));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("kept"));
        }
        QVERIFY(!mw().ShowCatch);
    }

    // Both handles on one line: nothing written, a beep, and the source stays current.
    void zeroSizeWritesNothing_data() {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::newRow("no width") << QPoint(50, 20) << QPoint(50, 90);
        QTest::newRow("no height") << QPoint(20, 60) << QPoint(120, 60);
    }
    void zeroSizeWritesNothing() {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        load();
        const int rows = mw().NbrImages;
        const int row = mw().LastRow;
        palette().DoBBCatch();
        SetHandles(a, b);
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        m_beeps = 0;
        ModalScript none;
        QVERIFY(Key(KeyReturn));
        QVERIFY(none.done());
        QCOMPARE(m_beeps, 1);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QCOMPARE(mw().NbrImages, rows);
        QCOMPARE(mw().LastRow, row);
        QCOMPARE(mw().ListPict->Cell(row, 1), QString("a.png"));
        QCOMPARE(mw().ListPict->ListIndex(), row);
        QVERIFY(!Shown().Clipping);
        QVERIFY(!mw().ShowCatch);
    }

    // Return commits only from the canvas or the window itself, never from a field or the list.
    void cropKeysOnlyFromCanvasOrWindow() {
        load();
        mw().show();
        QApplication::setActiveWindow(&mw());
        palette().DoBBCatch();
        SetHandles({10, 10}, {60, 50});
        const int rows = mw().NbrImages;
        for (QWidget* control :
             {static_cast<QWidget*>(mw().EFMaxSize), static_cast<QWidget*>(mw().ListPict)}) {
            control->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), control);
            QTest::keyClick(control, Qt::Key_Return);
            QVERIFY2(mw().ShowCatch, qPrintable(control->objectName()));
            QCOMPARE(mw().NbrImages, rows);
        }
        mw().MyCanvas->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(!mw().ShowCatch);
        QCOMPARE(mw().NbrImages, rows + 1);
    }

    // Crop mode gives the canvas the keys: Return and Escape act at once, wherever the focus was
    // (here the print-size field, as after a folder read).
    void cropModeTakesTheKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("commits");
        QTest::newRow("Return commits") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape leaves") << int(Qt::Key_Escape) << false;
    }
    void cropModeTakesTheKeys() {
        QFETCH(int, key);
        QFETCH(bool, commits);
        load();
        mw().show();
        QApplication::setActiveWindow(&mw());
        mw().EFMaxSize->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mw().EFMaxSize));
        const int rows = mw().NbrImages;
        QVERIFY(App::instance()._MenuCrop_Action());
        QVERIFY(mw().ShowCatch);
        SetHandles({10, 10}, {60, 50});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(!mw().ShowCatch);
        QCOMPARE(mw().NbrImages, commits ? rows + 1 : rows);
    }

    // The palette, hidden, comes back with crop mode, which works through it.
    void closedPaletteComesBack() {
        load();
        palette().close();
        QVERIFY(!palette().isVisible());
        palette().DoBBCatch();
        QVERIFY(mw().ShowCatch);
        QVERIFY(palette().isVisible());
    }

    // A write that fails says so with the system's reason; nothing is left on the disk and the
    // list stays as it was.
    void failedWriteIsTold() {
        load();
        const int rows = mw().NbrImages;
        const int row = mw().LastRow;
        palette().DoBBCatch();
        SetHandles({10, 10}, {60, 50});
        const QStringList before =
            QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        App::instance().WaitForPreferences(); // the folder read's: the next write is the crop's
        failNext(FileOp::Write, ENOSPC);
        ModalScript script;
        script.expectMessage(AnswerOk);
        QVERIFY(Key(KeyReturn));
        QVERIFY(script.done());
        const QString text = script.requests().first().text;
        QVERIFY2(text.startsWith(ZuvadBasic::WriteFileError + " (a") &&
                     text.endsWith(".jpg)\n" + SystemErrorText(ENOSPC)),
                 qPrintable(text));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        QCOMPARE(mw().NbrImages, rows);
        QCOMPARE(mw().LastRow, row);
        QCOMPARE(mw().ListPict->Cell(row, 1), QString("a.png"));
        QVERIFY(!Shown().Clipping);
        QVERIFY(!mw().ShowCatch);
    }

    // Up, then Ctrl+K and Return before the new picture has landed: the crop waits for it and
    // cuts it with its own rectangle, not with the handles of the picture still on the canvas.
    void cropBeforeTheLandingCutsTheNewPicture_data() {
        QTest::addColumn<bool>("keys");
        QTest::newRow("Ctrl+K and Return") << true;
        QTest::newRow("palette buttons") << false;
    }
    void cropBeforeTheLandingCutsTheNewPicture() {
        QFETCH(bool, keys);
        loadPortraitUnderLandscape();
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        UpToHeldLandscape();
        m_beeps = 0;
        if (keys) {
            QVERIFY(App::instance()._MenuCrop_Action());
            QVERIFY(mw().Event_KeyDown(QString(QChar(KeyReturn))));
        } else {
            palette().DoBBCatch();
            palette().DoAction();
        }
        // Nothing is cut while the canvas shows the picture before.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        releaseHeld();
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(crop::HeldCount(), 0);
        QCOMPARE(m_beeps, 0);
        QVERIFY(!mw().ShowCatch);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), before.size() + 1);
        CheckCutOfLandscape(before);
    }

    // Ctrl+K and Return held for a picture the user has left before it landed act on no other
    // picture and leave no cut waiting: dropped with one beep.
    void heldCropForAPictureLeftIsDropped() {
        loadPortraitUnderLandscape();
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        UpToHeldLandscape();
        m_beeps = 0;
        QVERIFY(App::instance()._MenuCrop_Action());
        QVERIFY(mw().Event_KeyDown(QString(QChar(KeyReturn))));
        mw().ListPict_KeyDown(QString(QChar(31)));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw().ListPict->Cell(mw().LastRow, 1), QString("l.png"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QVERIFY(!mw().ShowCatch);
        // No cut is left waiting on k.png's record for its next showing either.
        for (const Image& image : Dizere::Pictures)
            QVERIFY(!image.ImageData.Clipping);
        QCOMPARE(m_beeps, 1);
        QCOMPARE(crop::HeldCount(), 0);
        releaseHeld();
    }

    // A whole-rectangle move on the canvas before the new picture lands is refused with a beep:
    // the rectangle there is the previous picture's. The new picture keeps its own rectangle.
    void dragBeforeTheLandingIsRefused() {
        loadPortraitUnderLandscape();
        palette().DoBBCatch();
        QVERIFY(mw().ShowCatch);
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        SetHandles({20, 20}, {120, 120});
        UpToHeldLandscape();
        m_beeps = 0;
        Canvas* canvas = mw().MyCanvas;
        emit canvas->MouseMove(70, 70);
        bool followed = false;
        emit canvas->MouseDown(70, 70, followed);
        emit canvas->MouseDrag(90, 100);
        emit canvas->MouseUp(90, 100);
        mw().DrawSelection(); // as the colour timer would
        const int beeps = m_beeps;
        releaseHeld();
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw().ShowCatch);
        QVERIFY(Key(KeyReturn));
        CheckCutOfLandscape(before);
        QCOMPARE(beeps, 1);
    }

    // Over the placeholder of a file that cannot be read there is nothing to crop: a beep, and
    // crop mode stays off.
    void refusedOverThePlaceholder() {
        load();
        const QString path = m_dir.filePath("z.png");
        QVERIFY(testsupport::AddPictureFile(m_dir.path(), "z.png", Checkered(30, 20)) >= 0);
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write("no picture");
        garbage.close();
        ShowRowNamed("z.png");
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw().ShownPicture, -1);
        m_beeps = 0;
        palette().DoBBCatch();
        QCOMPARE(m_beeps, 1);
        QVERIFY(!mw().ShowCatch);
        QVERIFY(IconIs(palette().BBCatch, "IconeCatch48x48"));
    }

    void cleanup() {
        releaseHeld();
        clearFileFailures();
    }
    void cleanupTestCase() { resetHooks(); }
};

LUMIVANE_TEST_MAIN(TestCrop)
#include "tst_crop.moc"
