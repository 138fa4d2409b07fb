// Every pixel pass, and the JPEG encoder, looks at its stop between bands of rows: asked to
// stop, it does no band more and gives no picture; never asked to, it gives the same pixels as a
// pass without a stop. (A turn by another angle than a right one is painted whole, the stop asked
// before it.)
#include "imaging/Effects.h"
#include "imaging/Geometry.h"
#include "imaging/JpegWriter.h"
#include "imaging/Tone.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QImage>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace imaging;

namespace {

using Pass = std::function<QImage(const QImage&, const StopAsked&)>;

// Detail everywhere, so a row done twice or not at all shows.
QImage Detailed(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, ((x + 2 * y) * 3) % 256));
    return picture;
}

// Counts the looks; says stop from the look numbered stopAt (never for 0).
struct CountedStop {
    std::atomic<int> asks = 0;
    int stopAt = 0;
    StopAsked Ask() {
        return [this] { return ++asks >= stopAt && stopAt > 0; };
    }
};

const QRgb White = qRgb(255, 255, 255);

// The encoder as a pass: the picture its bytes hold, null when it gave none.
QImage Encoded(const QImage& picture, const StopAsked& stop) {
    const QByteArray bytes = EncodeJpeg(picture, 100, stop).bytes;
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "JPEG");
}

} // namespace

Q_DECLARE_METATYPE(Pass)

class TestPassStop : public QObject {
    Q_OBJECT

    // Every pass on a picture of several bands of rows, whichever way it is turned.
    static void passes() {
        QTest::addColumn<Pass>("pass");
        QTest::newRow("gray") << Pass(Gray);
        QTest::newRow("sepia") << Pass(Sepia);
        QTest::newRow("negative") << Pass(Negative);
        QTest::newRow("brightness")
            << Pass([](const QImage& p, const StopAsked& s) { return ChangeBrightness(p, 40, s); });
        QTest::newRow("contrast") << Pass(
            [](const QImage& p, const StopAsked& s) { return ChangeContrast(p, .3, .5, .7, s); });
        QTest::newRow("blur") << Pass(Blur);
        QTest::newRow("sharpen") << Pass(Sharpen);
        QTest::newRow("mirror left-right") << Pass(MirrorHorizontal);
        QTest::newRow("mirror top-bottom") << Pass(MirrorVertical);
        for (const double degrees : {90.0, 180.0, 270.0})
            QTest::newRow(qPrintable(QString("turn %1").arg(degrees)))
                << Pass([degrees](const QImage& p, const StopAsked& s) {
                       return Rotate(p, degrees, White, s);
                   });
        QTest::newRow("JPEG encode") << Pass(Encoded);
    }

private slots:
    void aStopGivesThePassUpAtItsNextBand_data() { passes(); }
    void aStopGivesThePassUpAtItsNextBand() {
        QFETCH(Pass, pass);
        CountedStop stop;
        stop.stopAt = 2;
        QVERIFY(pass(Detailed(40, 200), stop.Ask()).isNull());
        // The first band was done; the second look stopped it, and none came after.
        QCOMPARE(stop.asks.load(), 2);
    }

    // Between two looks at its stop a pass makes one band of rows at the most, and after the
    // look that says stop none: never a whole picture's worth of rows unasked.
    void aPassMakesABandAtMostBetweenTwoLooks_data() { passes(); }
    void aPassMakesABandAtMostBetweenTwoLooks() {
        QFETCH(Pass, pass);
        // Square, so that a turned picture has as many bands.
        const QImage picture = Detailed(200, 200);
        std::atomic<int> rowsMade = 0;
        platform::hooks().pixelBand = [&](int rows) { rowsMade += rows; };
        const auto unhook = qScopeGuard([] { platform::hooks().pixelBand = nullptr; });
        for (const int stopAt : {0, 1, 3, 8}) {
            rowsMade = 0;
            QList<int> rowsAtLooks;
            const StopAsked stop = [&] {
                rowsAtLooks.append(rowsMade);
                return stopAt > 0 && rowsAtLooks.size() >= stopAt;
            };
            const bool stopped = pass(picture, stop).isNull();
            QCOMPARE(stopped, stopAt > 0);
            QStringList told;
            int largestStep = 0;
            for (qsizetype i = 0; i < rowsAtLooks.size(); ++i) {
                told << QString::number(rowsAtLooks[i]);
                if (i > 0) largestStep = std::max(largestStep, rowsAtLooks[i] - rowsAtLooks[i - 1]);
            }
            const QByteArray rows = ("rows made at each look: " + told.join(' ') + ", at the end " +
                                     QString::number(rowsMade))
                                        .toUtf8();
            QVERIFY2(largestStep <= StopBandRows, rows.constData());
            if (stopped)
                QVERIFY2(rowsMade == rowsAtLooks.last(), rows.constData());
            else
                QVERIFY2(rowsMade - rowsAtLooks.last() <= StopBandRows, rows.constData());
        }
    }

    // On one thread, and on many above a megapixel.
    void anUnstoppedPassGivesTheSamePixels_data() {
        passes();
    }
    void anUnstoppedPassGivesTheSamePixels() {
        QFETCH(Pass, pass);
        for (const QSize size : {QSize(40, 200), QSize(1300, 900)}) {
            const QImage picture = Detailed(size.width(), size.height());
            CountedStop stop;
            const QImage stoppable = pass(picture, stop.Ask());
            QVERIFY(!stoppable.isNull());
            QVERIFY(stop.asks.load() >= 2);
            QCOMPARE(stoppable, pass(picture, {}));
        }
    }
};

LUMIVANE_TEST_MAIN(TestPassStop)
#include "tst_passstop.moc"
