// The full-size render and the contact-size scaling on a started program: the sizing rule, each
// transform at saving size without frames, the order of the steps, the pass counts read again
// after each yield, files that no longer open, and the contact size of the rendered picture.
#include "app/EditNum.h"
#include "app/Startup.h"
#include "imaging/Effects.h"
#include "imaging/Geometry.h"
#include "imaging/Tone.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/ContactSize.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/FullSizeRender.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>

using namespace platform;

namespace {

constexpr int Budget = 200; // the canvas budget: small, so that the pictures stay small
const QRgb White = qRgb(255, 255, 255);

// Detail everywhere and no symmetry, so that every transform and every order of them differ.
QImage Detailed(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, ((x + 2 * y) * 3) % 256));
    return image;
}

QImage Flat(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void ClearTransforms(Photographie& r) {
    r.FlipHor = r.FlipVer = r.Sepia = r.BlackAndWhite = r.Invert = false;
    r.Rotation = r.BrigthNess = r.BlurrHits = r.Contrast = r.SharperHits = 0;
}

// One transform: how a record asks for it, and what it makes of the plain render.
struct Step {
    const char* name;
    std::function<void(Photographie&)> set;
    std::function<QImage(const QImage&)> expected;
};

QImage Turned(const QImage& p, double degrees) {
    return imaging::Rotate(p, degrees, White);
}

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        {"rotation 90", [](Photographie& r) { r.Rotation = 90; },
         [](const QImage& p) { return Turned(p, 90); }},
        {"rotation -90", [](Photographie& r) { r.Rotation = -90; },
         [](const QImage& p) { return Turned(p, -90); }},
        {"rotation 270", [](Photographie& r) { r.Rotation = 270; },
         [](const QImage& p) { return Turned(p, 270); }},
        {"rotation 30 on white", [](Photographie& r) { r.Rotation = 30; },
         [](const QImage& p) { return Turned(p, 30); }},
        {"rotation 720, none", [](Photographie& r) { r.Rotation = 720; },
         [](const QImage& p) { return p; }},
        {"horizontal mirror", [](Photographie& r) { r.FlipHor = true; },
         [](const QImage& p) { return imaging::MirrorHorizontal(p); }},
        {"vertical mirror", [](Photographie& r) { r.FlipVer = true; },
         [](const QImage& p) { return imaging::MirrorVertical(p); }},
        {"brightness", [](Photographie& r) { r.BrigthNess = -40; },
         [](const QImage& p) { return imaging::ChangeBrightness(p, -40); }},
        {"contrast", [](Photographie& r) { r.Contrast = 35; },
         [](const QImage& p) { return imaging::ChangeContrast(p, 0.35, 0.35, 0.35); }},
        {"one blur, no frame", [](Photographie& r) { r.BlurrHits = 1; },
         [](const QImage& p) { return imaging::Blur(p); }},
        {"two sharpens, no frame", [](Photographie& r) { r.SharperHits = 2; },
         [](const QImage& p) { return imaging::Sharpen(imaging::Sharpen(p)); }},
        {"negative blur count, two sharpens",
         [](Photographie& r) {
             r.BlurrHits = -2;
             r.SharperHits = 2;
         },
         [](const QImage& p) { return imaging::Sharpen(imaging::Sharpen(p)); }},
        {"gray", [](Photographie& r) { r.BlackAndWhite = true; },
         [](const QImage& p) { return imaging::Gray(p); }},
        {"negative", [](Photographie& r) { r.Invert = true; },
         [](const QImage& p) { return imaging::Negative(p); }},
        {"sepia", [](Photographie& r) { r.Sepia = true; },
         [](const QImage& p) { return imaging::Sepia(p); }},
        {"all, in their order",
         [](Photographie& r) {
             r.Rotation = 90;
             r.FlipHor = r.FlipVer = true;
             r.BrigthNess = 30;
             r.Contrast = 20;
             r.BlurrHits = 1;
             r.SharperHits = 1;
             r.BlackAndWhite = r.Invert = r.Sepia = true;
         },
         [](const QImage& p) {
             QImage e = imaging::MirrorVertical(imaging::MirrorHorizontal(Turned(p, 90)));
             e = imaging::ChangeContrast(imaging::ChangeBrightness(e, 30), 0.2, 0.2, 0.2);
             e = imaging::Sharpen(imaging::Blur(e));
             return imaging::Sepia(imaging::Negative(imaging::Gray(e)));
         }},
        {"negative before sepia", [](Photographie& r) { r.Invert = r.Sepia = true; },
         [](const QImage& p) { return imaging::Sepia(imaging::Negative(p)); }},
    };
    return steps;
}

} // namespace

class TestFullSize : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;
    QTemporaryDir m_resources;

    // A picture file made from image, listed as the program lists a folder's picture.
    int AddPicture(const QString& name, const QImage& image) {
        return testsupport::AddPictureFile(m_files.path(), name, image);
    }

    static Photographie& Record(int index) { return Dizere::Pictures[index].ImageData; }

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid() && m_resources.isValid());
        const QString tree = QFINDTESTDATA("../../resources/Resources/FlyingTree.png");
        QVERIFY(!tree.isEmpty());
        QVERIFY(QFile::copy(tree, m_resources.filePath("FlyingTree.png")));
        const QString resources = m_resources.path();
        hooks().resourcesFolder = [resources] { return resources; };
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };

        ModalScript script; // start-up asks nothing
        Startup::Start();
        QVERIFY(script.done());
        MW::instance().TimerLaunch->stop();
        MW::instance().TimerYoda->stop();
    }

    void init() { MW::instance().MaxCanvasSize = Budget; }

    // The longer side is the file's, or the budget when the file's longer side is shorter; no
    // further scaling, the side left over follows the record's ratio, and nothing comes out
    // smaller than the file.
    void sizingRule_data() {
        QTest::addColumn<int>("budget");
        QTest::addColumn<QSize>("file");
        QTest::addColumn<QSize>("saved");
        QTest::newRow("400x300 at 800") << 800 << QSize(400, 300) << QSize(800, 600);
        QTest::newRow("3000x2000 at 800") << 800 << QSize(3000, 2000) << QSize(3000, 2000);
        // Tall pictures are measured by their height, never reduced to the budget.
        QTest::newRow("narrow tall 600x2000 at 800") << 800 << QSize(600, 2000) << QSize(600, 2000);
        QTest::newRow("300x1200 at 800") << 800 << QSize(300, 1200) << QSize(300, 1200);
        QTest::newRow("10x10000 at 800") << 800 << QSize(10, 10000) << QSize(10, 10000);
        QTest::newRow("tall below the budget 150x600 at 800")
            << 800 << QSize(150, 600) << QSize(200, 800);
        QTest::newRow("2000x600 at 800") << 800 << QSize(2000, 600) << QSize(2000, 600);
        QTest::newRow("square 500 at 800") << 800 << QSize(500, 500) << QSize(800, 800);
        QTest::newRow("width equal to the budget") << 800 << QSize(800, 1200) << QSize(800, 1200);
        // A smaller window saves the same narrow picture smaller.
        QTest::newRow("400x300 at 600") << 600 << QSize(400, 300) << QSize(600, 450);
        // 301 / 1.4285... = 210.7 becomes 210: the one conversion drops the fraction.
        QTest::newRow("truncated side") << 301 << QSize(100, 70) << QSize(301, 210);
        // 22 x (15 / 22) and 9 / (9 / 7) fall a hair short of 15 and 7 in doubles.
        QTest::newRow("own size, portrait ratio short by a hair")
            << 20 << QSize(15, 22) << QSize(15, 22);
        QTest::newRow("own size, landscape ratio short by a hair") << 8 << QSize(9, 7) << QSize(9, 7);
    }
    void sizingRule() {
        QFETCH(int, budget);
        QFETCH(QSize, file);
        QFETCH(QSize, saved);
        const QRgb colour = qRgb(40, 120, 210);
        const int idx = AddPicture(QString("size%1x%2.png").arg(file.width()).arg(file.height()),
                                   Flat(file, colour));
        QVERIFY(idx >= 0);
        MW& mw = MW::instance();
        mw.MaxCanvasSize = budget;
        mw.ShowPicture(idx); // leaves its own canvas-size values behind
        QVERIFY(testsupport::WaitShown());
        mw.MaxCanvasSize = budget;

        const QImage p = mw.ShowPictureFromOriginal(idx);
        QCOMPARE(p.size(), saved);
        QCOMPARE(QSize(mw.w, mw.h), saved);
        QCOMPARE(mw.OriginalPict.size(), file);
        // The whole file fills the picture: its colour in the corners, no white margin.
        for (const QPoint c : {QPoint(0, 0), QPoint(saved.width() - 1, saved.height() - 1)})
            QCOMPARE(p.pixel(c), colour);
    }

    void eachTransformAtFullSize_data() {
        QTest::addColumn<int>("step");
        for (int i = 0; i < int(Steps().size()); ++i)
            QTest::newRow(Steps()[i].name) << i;
    }
    void eachTransformAtFullSize() {
        QFETCH(int, step);
        const Step& s = Steps()[step];
        const QImage file = Detailed(300, 220);
        const int idx = AddPicture("steps.png", file);
        MW& mw = MW::instance();
        // Without a transform the result is the file's picture itself (lossless, full size).
        ClearTransforms(Record(idx));
        const QImage plain = mw.ShowPictureFromOriginal(idx);
        QCOMPARE(plain, file);

        s.set(Record(idx));
        const QImage expected = s.expected(plain);
        const QImage got = mw.ShowPictureFromOriginal(idx);
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got, expected);
        // The same from a snapshot of the record on a worker, as a save renders a row.
        const Photographie snapshot = Record(idx);
        const QString path = Dizere::Pictures[idx].SrcImageFolder;
        const render::FullSizeRender worked =
            QtConcurrent::run([=] {
                return render::RenderFullSize(snapshot, path, Budget);
            }).result();
        QCOMPARE(worked.picture, expected);
        QCOMPARE(worked.size, file.size());
        // The size before rotation, whatever the turn made of the picture.
        QCOMPARE(QSize(mw.w, mw.h), file.size());
        // The fixture tells the steps apart: every one but the full turn changes something.
        QCOMPARE(got == plain, Record(idx).Rotation == 720);
    }

    // The screen render frames every pass in white; at full size the outer rows and columns are
    // the convolution's own.
    void noWhiteFrame() {
        const int idx = AddPicture("frame.png", Detailed(300, 220));
        Photographie& r = Record(idx);
        ClearTransforms(r);
        r.BlurrHits = 1;
        const QImage got = MW::instance().ShowPictureFromOriginal(idx);
        QVERIFY(!got.isNull());
        QVERIFY(got.pixel(0, 110) != White && got.pixel(299, 110) != White);
        QVERIFY(got.pixel(150, 0) != White && got.pixel(150, 219) != White);
    }

    // A pass count changed while the render yields is what the next pass reads.
    void passCountReadAgainAfterEachYield() {
        const int idx = AddPicture("counts.png", Detailed(300, 220));
        Photographie& r = Record(idx);
        ClearTransforms(r);
        const QImage plain = MW::instance().ShowPictureFromOriginal(idx);
        r.BlurrHits = 5;
        const QObject thisTest; // the timer never reaches a later test's pictures
        QTimer::singleShot(0, &thisTest, [idx] { Record(idx).BlurrHits = 2; });
        QCOMPARE(MW::instance().ShowPictureFromOriginal(idx), imaging::Blur(imaging::Blur(plain)));
    }

    // A render called off stops at its next step: between two passes, or before any step at all.
    void aCancelledRenderStopsAtItsNextStep_data() {
        QTest::addColumn<int>("cancelAfterPass"); // 0: called off before the render starts
        QTest::newRow("before the first step") << 0;
        QTest::newRow("after the second blur pass") << 2;
    }
    void aCancelledRenderStopsAtItsNextStep() {
        QFETCH(int, cancelAfterPass);
        Photographie r;
        r.Rotation = 90;
        r.BlurrHits = 10;
        r.BlackAndWhite = true;
        std::atomic<bool> cancel{cancelAfterPass == 0};
        int passes = 0;
        render::TransformOptions options;
        options.cancel = &cancel;
        options.afterPass = [&]() -> const Photographie* {
            if (++passes == cancelAfterPass) cancel = true;
            return &r;
        };
        QVERIFY(render::ApplyTransforms(Detailed(300, 220), r, options).isNull());
        QCOMPARE(passes, cancelAfterPass);

        const QString file = m_files.filePath("cancelled.png");
        QVERIFY(Detailed(300, 220).save(file));
        r.Width = 300;
        r.Height = 220;
        r.OriginalRwSh = 300.0 / 220.0;
        const std::atomic<bool> stopped{true};
        QVERIFY(render::RenderFullSize(r, file, Budget, &stopped).picture.isNull());
        QVERIFY(!render::RenderFullSize(r, file, Budget, nullptr).picture.isNull());
    }

    // Stop during a blur pass: the pass gives up at its next band of rows, and no pass or step
    // follows. The stop counts the looks, so where it falls is known without a clock.
    void aStopDuringABlurPassEndsIt() {
        Photographie r;
        r.BlurrHits = 5;
        r.BlackAndWhite = true;
        std::atomic<int> asks = 0;
        int passes = 0;
        render::TransformOptions options;
        // Looks 1 and 2 come before the first pass; the third band of its rows is not begun.
        constexpr int StopAt = 5;
        options.stop = [&asks] { return ++asks >= StopAt; };
        options.afterPass = [&]() -> const Photographie* {
            ++passes;
            return &r;
        };
        QVERIFY(render::ApplyTransforms(Detailed(40, 200), r, options).isNull());
        QCOMPARE(asks.load(), StopAt);
        QCOMPARE(passes, 0);
    }

    void noPictureWithoutAWord_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("file deleted") << "deleted";
        QTest::newRow("file no longer a picture") << "text";
        QTest::newRow("index before the list") << "before";
        QTest::newRow("index past the list") << "past";
    }
    void noPictureWithoutAWord() {
        QFETCH(QString, how);
        const int listed = AddPicture("gone-" + how + ".png", Detailed(300, 220));
        int idx = listed;
        const QString path = Dizere::Pictures[listed].SrcImageFolder;
        if (how == "deleted") QVERIFY(QFile::remove(path));
        if (how == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a picture at all");
        }
        if (how == "before") idx = -1;
        if (how == "past") idx = int(Dizere::Pictures.size());
        MW& mw = MW::instance();
        mw.EFMaxSize->Value = 142;

        ModalScript script; // no message
        QVERIFY(mw.ShowPictureFromOriginal(idx).isNull());
        QVERIFY(mw.GetResizedPicture(idx).isNull());
        QVERIFY(script.done());
        if (idx == listed) QVERIFY(mw.OriginalPict.isNull());
    }

    // The ratio is the rendered picture's, after its rotation, so the longer side is the print
    // size whatever the picture's own size.
    void contactLongerSideIsThePrintSize_data() {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<double>("printSize");
        QTest::addColumn<QSize>("contact");
        QTest::newRow("landscape 3000x2000") << QSize(3000, 2000) << 0 << 142.0 << QSize(142, 94);
        QTest::newRow("portrait 2000x3000") << QSize(2000, 3000) << 0 << 142.0 << QSize(94, 142);
        QTest::newRow("square") << QSize(1000, 1000) << 0 << 142.0 << QSize(142, 142);
        QTest::newRow("turned a quarter") << QSize(300, 200) << 90 << 142.0 << QSize(94, 142);
        QTest::newRow("enlarged") << QSize(300, 200) << 0 << 600.0 << QSize(600, 400);
        QTest::newRow("print size 0") << QSize(300, 200) << 0 << 0.0 << QSize(0, 0);
        // The shorter side would round to 0.
        QTest::newRow("very wide") << QSize(10000, 10) << 0 << 142.0 << QSize(142, 1);
    }
    void contactSideAtLeastOnePixel_data() {
        QTest::addColumn<QSize>("rendered");
        QTest::addColumn<double>("printSize");
        QTest::addColumn<QSize>("contact");
        QTest::newRow("wide") << QSize(10000, 10) << 142.0 << QSize(142, 1);
        QTest::newRow("tall") << QSize(10, 10000) << 142.0 << QSize(1, 142);
        QTest::newRow("print size 0 stays no picture") << QSize(10000, 10) << 0.0 << QSize(0, 0);
    }
    void contactSideAtLeastOnePixel() {
        QFETCH(QSize, rendered);
        QFETCH(double, printSize);
        QFETCH(QSize, contact);
        QCOMPARE(output::ContactSize(rendered, printSize), contact);
    }

    void contactLongerSideIsThePrintSize() {
        QFETCH(QSize, file);
        QFETCH(int, rotation);
        QFETCH(double, printSize);
        QFETCH(QSize, contact);
        const QRgb colour = qRgb(200, 80, 30);
        const int idx = AddPicture("contact.png", Flat(file, colour));
        Record(idx).Rotation = rotation;
        MW& mw = MW::instance();
        mw.EFMaxSize->Value = printSize;

        const QImage p = mw.GetResizedPicture(idx);
        QCOMPARE(p.size(), contact);
        QCOMPARE(p.isNull(), contact.isEmpty());
        if (!contact.isEmpty())
            QCOMPARE(p.pixel(contact.width() / 2, contact.height() / 2), colour);
    }
};

LUMIVANE_TEST_MAIN(TestFullSize)
#include "tst_fullsize.moc"
