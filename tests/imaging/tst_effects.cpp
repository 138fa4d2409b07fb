/*
 * Checks the picture effects against exact pixel values: colour effects on single pixels, the
 * colour matrix's order of offset, weight, constant, clamping and truncation, and the two
 * convolutions at the edges, across a step and on one channel. EffectNamed maps an effect's name
 * to the call under test, so the data functions name effects as strings and the test functions
 * share one lookup. Filled, FromGreyRows and Noise build the inputs: uniform, hand-written grey
 * rows, and seeded varied content. Several tests also check that the source picture and its format
 * are left unchanged.
 */
#include "imaging/Effects.h"
#include "imaging/PixelRows.h"
#include "support/TestMain.h"

#include <QImage>
#include <functional>

using namespace imaging;

namespace {

using Effect = std::function<QImage(const QImage&)>;

Effect EffectNamed(const QString& name) {
    // Built once on first call. Only these five names are known: any other name gives an empty
    // std::function, which throws std::bad_function_call when called.
    static const QHash<QString, Effect> effects = {
        {"gray", [](const QImage& p) { return Gray(p); }},
        {"sepia", [](const QImage& p) { return Sepia(p); }},
        {"negative", [](const QImage& p) { return Negative(p); }},
        {"blur", [](const QImage& p) { return Blur(p); }},
        {"sharpen", [](const QImage& p) { return Sharpen(p); }},
    };
    return effects.value(name);
}

QImage Filled(int w, int h, QRgb color) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Builds a picture from rows of grey levels.
QImage FromGreyRows(const QList<QList<int>>& rows) {
    // Needs at least one row. The width comes from the first row, so the rows are expected to be
    // equally long.
    QImage picture(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            picture.setPixel(x, y, qRgb(rows[y][x], rows[y][x], rows[y][x]));
    return picture;
}

// Deterministic content with every channel varying, so no pass can hide behind uniformity.
QImage Noise(int w, int h, quint32 seed) {
    QImage picture(w, h, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A linear congruential step on 32 bits, wrapping on overflow, so a given seed always
            // gives the same picture.
            state = state * 1664525u + 1013904223u;
            // Takes the top 24 bits of the state as red, green and blue, and forces alpha opaque.
            line[x] = 0xFF000000 | (state >> 8);
        }
    }
    return picture;
}

} // namespace

class TestEffects : public QObject {
    Q_OBJECT
private slots:
    void colourEffectsOnOnePixel_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QRgb>("input");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("gray white stays 255")
            << "gray" << qRgb(255, 255, 255) << qRgb(255, 255, 255);
        QTest::newRow("gray black") << "gray" << qRgb(0, 0, 0) << qRgb(0, 0, 0);
        // Grey 128 comes back as 127: the result is truncated rather than rounded, so this row
        // catches a pass that rounds.
        QTest::newRow("gray 128 truncates to 127")
            << "gray" << qRgb(128, 128, 128) << qRgb(127, 127, 127);
        QTest::newRow("gray 140.5 truncates")
            << "gray" << qRgb(100, 150, 200) << qRgb(140, 140, 140);
        // Red is clamped at 255, while green and blue keep a weighted value below it.
        QTest::newRow("sepia white") << "sepia" << qRgb(255, 255, 255) << qRgb(255, 168, 60);
        QTest::newRow("sepia black") << "sepia" << qRgb(0, 0, 0) << qRgb(0, 0, 0);
        QTest::newRow("negative black") << "negative" << qRgb(0, 0, 0) << qRgb(255, 255, 255);
        QTest::newRow("negative colour") << "negative" << qRgb(10, 20, 30) << qRgb(245, 235, 225);
    }
    void colourEffectsOnOnePixel() {
        QFETCH(QString, effect);
        QFETCH(QRgb, input);
        QFETCH(QRgb, expected);
        // One pixel is enough for a colour effect, because it works on each pixel alone.
        const QImage source = Filled(1, 1, input);
        const QImage result = EffectNamed(effect)(source);
        QCOMPARE(result.format(), QImage::Format_RGB32);
        QCOMPARE(result.pixel(0, 0), expected);
        // The effect must work on a copy and leave its input untouched.
        QCOMPARE(source.pixel(0, 0), input);
    }

    void colourMatrixOrderClampAndTruncation_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("expected");
        // Output red only: weight of input red, offset on input red, constant on output red.
        QTest::newRow("127.99 truncates") << 0 << 3 << 0.99 << 127 << 127;
        // The weight at(0,0) is 2 in this row, so (20 + 10) * 2 = 60; weighting first would give
        // 20 * 2 + 10 = 50.
        QTest::newRow("input offset before weight") << 3 << 0 << 10.0 << 20 << 60;
        // 10 + 300 = 310 is clamped to 255, and 10 - 300 = -290 to 0.
        QTest::newRow("clamped above") << 0 << 3 << 300.0 << 10 << 255;
        QTest::newRow("clamped below") << 0 << 3 << -300.0 << 10 << 0;
    }
    void colourMatrixOrderClampAndTruncation() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, value);
        QFETCH(int, red);
        QFETCH(int, expected);
        ColorMatrix matrix;
        // The weight is doubled only for the offset row, so the order of offset and weight shows
        // in its result; in the other rows it stays 1.
        matrix.at(0, 0) = x == 3 ? 2.0 : 1.0;
        matrix.at(x, y) = value;
        QCOMPARE(qRed(ApplyColorMatrix(Filled(1, 1, qRgb(red, 0, 0)), matrix).pixel(0, 0)),
                 expected);
    }

    void negativeTwiceGivesBackThePicture() {
        const QImage source = Noise(17, 9, 7);
        // Applying Negative twice must give back every channel of every pixel exactly, which
        // varied noise checks better than a flat picture.
        QCOMPARE(Negative(Negative(source)), source);
    }

    // Every pixel of a uniform grey picture after one pass: inside keeps its value, columns 0
    // and W-1 black on the middle rows, rows 0 and H-1 as a new picture.
    void convolutionOfUniformPicture_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        for (const QString effect : {"blur", "sharpen"}) {
            const QByteArray e = effect.toLatin1();
            QTest::newRow(e + " 5x4") << effect << 5 << 4;
            QTest::newRow(e + " 3x3") << effect << 3 << 3;
            QTest::newRow(e + " 1 wide") << effect << 1 << 5;
            QTest::newRow(e + " 2 wide") << effect << 2 << 5;
            QTest::newRow(e + " 2 high") << effect << 5 << 2;
            QTest::newRow(e + " 1 high") << effect << 5 << 1;
        }
    }
    void convolutionOfUniformPicture() {
        QFETCH(QString, effect);
        QFETCH(int, w);
        QFETCH(int, h);
        const QRgb grey = qRgb(100, 100, 100);
        const QImage result = EffectNamed(effect)(Filled(w, h, grey));
        QCOMPARE(result.size(), QSize(w, h));
        QCOMPARE(result.format(), QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                QRgb expected = grey;
                // The edge rows take the new-picture colour even where they are also edge columns,
                // so this case is tested first.
                if (y == 0 || y == h - 1)
                    expected = NewPictureColor;
                else if (x == 0 || x == w - 1 || w < 3)
                    expected = qRgb(0, 0, 0);
                QVERIFY2(result.pixel(x, y) == expected,
                         qPrintable(QString("at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // Middle row of a 3-row picture whose rows are all the given grey levels.
    void convolutionAcrossAStep_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QList<int>>("row");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("sharpen clamps black-white")
            << "sharpen" << QList<int>{0, 0, 0, 255, 255, 255} << QList<int>{0, 0, 0, 255, 255, 0};
        QTest::newRow("sharpen overshoot truncates")
            << "sharpen" << QList<int>{50, 50, 50, 200, 200, 200}
            << QList<int>{0, 50, 12, 237, 200, 0};
        QTest::newRow("blur truncates")
            << "blur" << QList<int>{0, 0, 0, 255, 255, 255} << QList<int>{0, 0, 63, 191, 255, 0};
    }
    void convolutionAcrossAStep() {
        QFETCH(QString, effect);
        QFETCH(QList<int>, row);
        QFETCH(QList<int>, expected);
        // With three equal rows the vertical pass changes nothing, so row 1 shows the horizontal
        // result alone.
        const QImage result = EffectNamed(effect)(FromGreyRows({row, row, row}));
        for (int x = 0; x < row.size(); ++x)
            QCOMPARE(result.pixel(x, 1), qRgb(expected[x], expected[x], expected[x]));
    }

    // The horizontal pass is clamped to a byte before the vertical one: unclamped, the centre
    // would be 191, not 255.
    void horizontalPassIsClampedBeforeVertical() {
        const QImage result = Sharpen(FromGreyRows({{0, 255, 0}, {255, 255, 255}, {0, 255, 0}}));
        QCOMPARE(result.pixel(1, 1), qRgb(255, 255, 255));
    }

    void channelMaskCopiesTheOthers() {
        const QImage source = FromGreyRows({{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}});
        // Only red is convolved: at column 1 red becomes 63 while green and blue are copied from
        // the source, as are the 255s at column 2.
        const QImage result = Convolve3(source, BlurKernel(), RedChannel);
        QCOMPARE(result.pixel(1, 1), qRgb(63, 0, 0));
        QCOMPARE(result.pixel(2, 1), qRgb(191, 255, 255));
        // The edge column is black in every channel, including the ones that are copied elsewhere.
        QCOMPARE(result.pixel(0, 1), qRgb(0, 0, 0));
    }

    void noPictureGivesNoPicture() {
        for (const QString effect : {"gray", "sepia", "negative", "blur", "sharpen"})
            QVERIFY(EffectNamed(effect)(QImage()).isNull());
    }

    // A picture large enough to be split into row bands gives the pixels of one small enough
    // to be done in one piece.
    void largePictureMatchesSmallOne_data() {
        QTest::addColumn<QString>("effect");
        for (const QString effect : {"sepia", "blur", "sharpen"})
            QTest::newRow(effect.toLatin1()) << effect;
    }
    void largePictureMatchesSmallOne() {
        QFETCH(QString, effect);
        // 1200 by 1000 is 1.2 million pixels, while the 600-row part has 720,000.
        const QImage big = Noise(1200, 1000, 42);
        const QImage part = big.copy(0, 0, 1200, 600);
        const QImage wholeResult = EffectNamed(effect)(big);
        const QImage partResult = EffectNamed(effect)(part);
        // Row 599 is an edge row of the part but not of the whole.
        QCOMPARE(wholeResult.copy(0, 0, 1200, 599), partResult.copy(0, 0, 1200, 599));
    }

    void inputFormatIsConverted() {
        // A 24-bit format, which the effect must first convert to RGB32.
        QImage source(2, 1, QImage::Format_RGB888);
        source.fill(QColor(100, 150, 200));
        const QImage result = Gray(source);
        QCOMPARE(result.format(), QImage::Format_RGB32);
        // Grey of (100, 150, 200) after conversion matches the RGB32 row above, 140.
        QCOMPARE(result.pixel(1, 0), qRgb(140, 140, 140));
        QCOMPARE(source.format(), QImage::Format_RGB888);
    }
};

LUMIVANE_TEST_MAIN(TestEffects)
#include "tst_effects.moc"
