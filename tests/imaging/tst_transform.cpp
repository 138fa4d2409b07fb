/*
 * Checks the picture operations (rotation, mirroring, brightness, contrast and smooth scaling)
 * against pictures built pixel by pixel. Numbered gives every pixel its own colour. Moved builds
 * the expected picture by sending each source pixel through a Move, so exact transforms can be
 * compared whole with QCOMPARE. Data slots feed angles, moves and offsets through QTest columns.
 * Tone tests use single-pixel pictures and a grey ramp to check clamping, order and per-channel
 * action.
 */
#include "imaging/Geometry.h"
#include "imaging/Tone.h"
#include "support/TestMain.h"

#include <QImage>
#include <functional>

using namespace imaging;

namespace {

// White is the background colour given to Rotate; for angles other than right angles the bounding
// box corners are expected to hold it.
const QRgb White = qRgb(255, 255, 255);

// Every pixel its own colour, so any misplaced pixel shows.
QImage Numbered(int w, int h) {
    // Format_RGB32 is the format every operation's result is checked to have, so whole-image
    // comparisons with these pictures line up.
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(10 + 20 * x, 10 + 20 * y, 7));
    return picture;
}

QImage Filled(int w, int h, QRgb color) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Where pixel (x, y) of a w x h picture lands.
using Move = std::function<QPoint(int x, int y, int w, int h)>;

// Pixels that no source pixel reaches are never set, so the given size must be exactly the
// destination size, and the move must hit every destination pixel once, as each Move below does.
QImage Moved(const QImage& source, QSize size, const Move& move) {
    QImage expected(size, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            expected.setPixel(move(x, y, source.width(), source.height()), source.pixel(x, y));
    return expected;
}

// On a 4 x 3 picture the top-right pixel (3, 0) goes to (0, 4 - 1 - 3) = (0, 0), and the result is
// 3 wide by 4 high.
const Move TurnLeft = [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); };
// On a 4 x 3 picture the top-left pixel (0, 0) goes to (3 - 1 - 0, 0) = (2, 0).
const Move TurnRight = [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); };
const Move TurnHalf = [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); };
const Move SwapLeftRight = [](int x, int y, int w, int) { return QPoint(w - 1 - x, y); };
const Move SwapTopBottom = [](int x, int y, int, int h) { return QPoint(x, h - 1 - y); };

} // namespace

// Q_DECLARE_METATYPE lets Move be used as a QTest column type and with QFETCH.
Q_DECLARE_METATYPE(Move)

class TestTransform : public QObject {
    Q_OBJECT
private slots:
    // Every whole number of turns, including negative zero and two turns, must give back the
    // source exactly, with no resampling.
    void rotationByWholeTurnsIsAnExactCopy_data() {
        QTest::addColumn<double>("degrees");
        for (double d : {0.0, -0.0, 360.0, -360.0, 720.0})
            QTest::newRow(QByteArray::number(d)) << d;
    }
    void rotationByWholeTurnsIsAnExactCopy() {
        QFETCH(double, degrees);
        const QImage source = Numbered(4, 3);
        QCOMPARE(Rotate(source, degrees, White), source);
    }

    // Angles that are equal modulo 360 share a move, and swaps says whether width and height trade
    // places.
    void rightAnglesMovePixelsExactly_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<Move>("move");
        QTest::addColumn<bool>("swaps");
        QTest::newRow("90 turns left") << 90.0 << TurnLeft << true;
        QTest::newRow("-270 turns left") << -270.0 << TurnLeft << true;
        QTest::newRow("450 turns left") << 450.0 << TurnLeft << true;
        QTest::newRow("-90 turns right") << -90.0 << TurnRight << true;
        QTest::newRow("270 turns right") << 270.0 << TurnRight << true;
        QTest::newRow("180") << 180.0 << TurnHalf << false;
        QTest::newRow("-180") << -180.0 << TurnHalf << false;
    }
    void rightAnglesMovePixelsExactly() {
        QFETCH(double, degrees);
        QFETCH(Move, move);
        QFETCH(bool, swaps);
        const QImage source = Numbered(4, 3);
        // For the 4 x 3 source, a quarter turn gives a 3 x 4 result.
        const QSize size = swaps ? source.size().transposed() : source.size();
        QCOMPARE(Rotate(source, degrees, White), Moved(source, size, move));
    }

    void quarterTurnLeftPutsTopRightAtTopLeft() {
        const QImage source = Numbered(4, 3);
        // By TurnLeft, source (3, 0) lands at (0, 4 - 1 - 3) = (0, 0).
        QCOMPARE(Rotate(source, 90, White).pixel(0, 0), source.pixel(3, 0));
    }

    // Bounding box of a 200 x 100 picture: ceil(|w cos a| + |h sin a|) by
    // ceil(|w sin a| + |h cos a|); the corners lie outside the turned picture.
    void otherAnglesGiveTheBoundingBox_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QSize>("size");
        // At 30 degrees: 200 * 0.866 + 100 * 0.5 = 223.2, so 224 wide; 200 * 0.5 + 100 * 0.866 =
        // 186.6, so 187 high.
        QTest::newRow("30") << 30.0 << QSize(224, 187);
        QTest::newRow("-30") << -30.0 << QSize(224, 187);
        // At 45 and 135 degrees both sides are 300 * 0.7071 = 212.1, rounded up to 213.
        QTest::newRow("45") << 45.0 << QSize(213, 213);
        QTest::newRow("135") << 135.0 << QSize(213, 213);
        // At 1 degree: 199.97 + 1.75 = 201.7 gives 202, and 3.49 + 99.98 = 103.5 gives 104.
        QTest::newRow("1") << 1.0 << QSize(202, 104);
    }
    void otherAnglesGiveTheBoundingBox() {
        QFETCH(double, degrees);
        QFETCH(QSize, size);
        const QRgb blue = qRgb(0, 0, 255);
        const QImage result = Rotate(Filled(200, 100, blue), degrees, White);
        QCOMPARE(result.size(), size);
        QCOMPARE(result.format(), QImage::Format_RGB32);
        // r and b are the last column and row; the four corners fall outside the turned picture,
        // while the centre falls inside it.
        const int r = result.width() - 1, b = result.height() - 1;
        for (QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
            QCOMPARE(result.pixel(corner), White);
        QCOMPARE(result.pixel(result.width() / 2, result.height() / 2), blue);
    }

    // Turned left, the top-right corner of a wide picture becomes its highest point.
    void positiveAngleTurnsLeft() {
        QImage source = Filled(200, 100, qRgb(0, 0, 255));
        for (int y = 0; y < 50; ++y)
            for (int x = 100; x < 200; ++x)
                source.setPixel(x, y, qRgb(255, 0, 0));
        const QImage result = Rotate(source, 30, White);
        // The colour thresholds are strict, so blended edge pixels count as neither red nor blue;
        // row 3 is crossed only by the highest part of the turned picture.
        int reds = 0, blues = 0;
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, 3);
            // Each comparison adds 0 or 1 to its count.
            reds += qRed(p) > 200 && qBlue(p) < 50;
            blues += qBlue(p) > 200 && qRed(p) < 50;
        }
        QVERIFY(reds > 0);
        QCOMPARE(blues, 0);
    }

    void mirrors_data() {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<Move>("move");
        QTest::newRow("horizontal") << true << SwapLeftRight;
        QTest::newRow("vertical") << false << SwapTopBottom;
    }
    void mirrors() {
        QFETCH(bool, horizontal);
        QFETCH(Move, move);
        const QImage source = Numbered(4, 3);
        // Each row picks one mirror, and its Move gives the expected picture at the same size.
        const QImage result = horizontal ? MirrorHorizontal(source) : MirrorVertical(source);
        QCOMPARE(result, Moved(source, source.size(), move));
    }

    void neutralToneIsAnExactCopy() {
        const QImage source = Numbered(13, 13);
        // A brightness offset of 0 and contrast amounts of 0 must leave every pixel as it was.
        QCOMPARE(ChangeBrightness(source, 0), source);
        QCOMPARE(ChangeContrast(source, 0, 0, 0), source);
    }

    void brightnessAddsAndClamps_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QRgb>("input");
        QTest::addColumn<QRgb>("expected");
        // Each channel gets the offset added, then is clamped to 0..255: 250 + 10 becomes 255, 100
        // becomes 110 and 0 becomes 10.
        QTest::newRow("lighter clamps") << 10.0 << qRgb(250, 100, 0) << qRgb(255, 110, 10);
        QTest::newRow("darker clamps") << -10.0 << qRgb(250, 100, 5) << qRgb(240, 90, 0);
        // An offset of -255 sends even a full 255 channel to 0.
        QTest::newRow("-255 is black") << -255.0 << qRgb(255, 128, 1) << qRgb(0, 0, 0);
        QTest::newRow("255 is white") << 255.0 << qRgb(0, 128, 254) << qRgb(255, 255, 255);
    }
    void brightnessAddsAndClamps() {
        QFETCH(double, offset);
        QFETCH(QRgb, input);
        QFETCH(QRgb, expected);
        QCOMPARE(ChangeBrightness(Filled(1, 1, input), offset).pixel(0, 0), expected);
    }

    // On a grey ramp: every amount keeps the order of levels, a larger amount pushes every
    // level at least as far from mid-grey, and the strongest still keeps many levels.
    void contrastIsMonotone() {
        // One row holds all 256 grey levels; only red is read because the three channels are
        // equal.
        QImage ramp(256, 1, QImage::Format_RGB32);
        for (int x = 0; x < 256; ++x)
            ramp.setPixel(x, 0, qRgb(x, x, x));
        // previous starts as the ramp itself, so the first amount is compared with the unchanged
        // levels.
        QImage previous = ramp;
        for (double amount : {0.1, 0.25, 0.5, 0.75, 1.0}) {
            const QImage result = ChangeContrast(ramp, amount, amount, amount);
            QSet<int> levels;
            for (int x = 0; x < 256; ++x) {
                const int v = qRed(result.pixel(x, 0));
                levels.insert(v);
                if (x > 0) QVERIFY(v >= qRed(result.pixel(x - 1, 0)));
                const int before = qRed(previous.pixel(x, 0));
                // Levels below 128 must not rise compared with the previous amount, and levels
                // from 128 up must not fall; the failure message gives x.
                QVERIFY2(x < 128 ? v <= before : v >= before, qPrintable(QString::number(x)));
            }
            // Even at amount 1.0, more than 32 distinct levels must remain.
            QVERIFY(levels.size() > 32);
            // Each larger amount must change something compared with the one before.
            QVERIFY(result != previous);
            previous = result;
        }
    }

    void contrastActsPerChannel() {
        const QRgb input = qRgb(100, 100, 100);
        // Only the first amount is nonzero; the checks below treat it as the red channel, and red
        // 100 sits below mid-grey, so it is pushed down while green and blue stay at 100.
        const QRgb result = ChangeContrast(Filled(1, 1, input), 1.0, 0, 0).pixel(0, 0);
        QVERIFY(qRed(result) < 100);
        QCOMPARE(qGreen(result), 100);
        QCOMPARE(qBlue(result), 100);
    }

    void smoothScalingGivesTheAskedSize() {
        // 400 x 300 to 41 x 17 does not keep the aspect ratio, and the result must still have
        // exactly the asked size; a uniform fill must keep its colour at the centre.
        const QImage result = ScaleSmooth(Filled(400, 300, qRgb(30, 60, 90)), QSize(41, 17));
        QCOMPARE(result.size(), QSize(41, 17));
        QCOMPARE(result.format(), QImage::Format_RGB32);
        QCOMPARE(result.pixel(20, 8), qRgb(30, 60, 90));
        // A zero width asks for an empty size, and the result must be a null picture.
        QVERIFY(ScaleSmooth(Filled(4, 4, White), QSize(0, 5)).isNull());
    }

    // Every operation gives no picture for no picture, and leaves a given one as it was.
    void operationsLeaveTheirInput_data() {
        QTest::addColumn<std::function<QImage(const QImage&)>>("operation");
        QTest::newRow("rotate 30")
            << std::function([](const QImage& p) { return Rotate(p, 30, White); });
        QTest::newRow("rotate 90")
            << std::function([](const QImage& p) { return Rotate(p, 90, White); });
        QTest::newRow("mirror h")
            << std::function([](const QImage& p) { return MirrorHorizontal(p); });
        QTest::newRow("mirror v")
            << std::function([](const QImage& p) { return MirrorVertical(p); });
        QTest::newRow("brightness")
            << std::function([](const QImage& p) { return ChangeBrightness(p, 40); });
        QTest::newRow("contrast") << std::function(
            [](const QImage& p) { return ChangeContrast(p, .5, .5, .5); });
        QTest::newRow("scale") << std::function([](const QImage& p) {
            return ScaleSmooth(p, {3, 3});
        });
    }
    void operationsLeaveTheirInput() {
        QFETCH(std::function<QImage(const QImage&)>, operation);
        // A null input must give a null result.
        QVERIFY(operation(QImage()).isNull());
        // The source is ARGB32, unlike the RGB32 result, so every operation has to convert; copy()
        // makes before independent of source's data, so any change written through source would
        // show.
        QImage source = Numbered(6, 5).convertToFormat(QImage::Format_ARGB32);
        const QImage before = source.copy();
        const QImage result = operation(source);
        QCOMPARE(result.format(), QImage::Format_RGB32);
        QCOMPARE(source, before);
    }
};

LUMIVANE_TEST_MAIN(TestTransform)
#include "tst_transform.moc"
