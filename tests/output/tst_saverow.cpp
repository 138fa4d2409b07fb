// A save row's pixel work: the contact size made from a reduced decode looks as the full-size
// road makes it, and an unchanged JPEG saved at full size is libjpeg-turbo's own decode and
// encode, byte for byte.
#include "imaging/Geometry.h"
#include "imaging/PixelRows.h"
#include "mainwindow/Pictures.h"
#include "output/ContactSize.h"
#include "output/SaveRow.h"
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "render/FullSizeRender.h"
#include "support/SaveRowFixtures.h"
#include "support/TestMain.h"

#include <QFile>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <functional>

namespace {

using testsupport::MeanDifference;

// Smooth light, hard edges and fine grain: what a camera's photo holds, in little room.
QImage Photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28) - 8;
            const int edge = ((x / 37 + y / 23) % 3) * 40;
            const int base = 128 + int(60 * std::sin(x * 0.01) + 50 * std::cos(y * 0.013));
            image.setPixel(x, y,
                           qRgb(qBound(0, base + edge + grain, 255),
                                qBound(0, base - edge / 2 + grain, 255),
                                qBound(0, 255 - base + grain, 255)));
        }
    return image;
}

// Detail a contact copy still shows (periods of a few contact pixels), which a decode that only
// just covers the contact size softens: 5 to 10 levels away from the full decode.
enum class Detail { ZonePlate, Noise, Stripes };

QImage Detailed(QSize size, Detail kind) {
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 777;
    const double cx = size.width() / 2.0, cy = size.height() / 2.0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            int v = 0;
            if (kind == Detail::ZonePlate) {
                const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                v = int(127.5 + 127.5 * std::cos(r2 * 0.00015));
            } else if (kind == Detail::Noise) {
                state = state * 1664525u + 1013904223u;
                v = int((state >> 24) & 0xFF) / 2 + ((x / 9 + y / 9) % 2) * 128;
            } else {
                v = ((x + y / 3) / 15) % 2 ? 230 : 20;
            }
            image.setPixel(x, y, qRgb(v, 255 - v, (v + x / 8) & 0xFF));
        }
    return image;
}

// libjpeg-turbo alone: the file decoded whole and encoded at quality 100, 4:4:4.
QByteArray FloorFullSize(const QByteArray& jpeg) {
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    int w = 0, h = 0, sub = 0, cs = 0;
    QByteArray result;
    if (tjDecompressHeader3(decoder, data, jpeg.size(), &w, &h, &sub, &cs) == 0) {
        QByteArray pixels(qsizetype(w) * h * 4, '\0');
        auto* bits = reinterpret_cast<unsigned char*>(pixels.data());
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        if (tjDecompress2(decoder, data, jpeg.size(), bits, w, w * 4, h, TJPF_BGRX, 0) == 0 &&
            tjCompress2(encoder, bits, w, w * 4, h, TJPF_BGRX, &out, &outSize, TJSAMP_444, 100,
                        TJFLAG_ACCURATEDCT) == 0)
            result = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
        tjFree(out);
    }
    tjDestroy(decoder);
    tjDestroy(encoder);
    return result;
}

using Edit = std::function<void(Photographie&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Detail)

class TestSaveRow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_jpeg;
    QString m_png;

    output::SaveRowInput Input(const QString& path, QSize size, bool fullSize) {
        return testsupport::RowInput(path, size, fullSize, 150);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_jpeg = m_dir.filePath("photo.jpg");
        QImageWriter writer(m_jpeg, "jpeg");
        writer.setQuality(92);
        QVERIFY(writer.write(Photo({1600, 1000})));
        m_png = m_dir.filePath("photo.png");
        QImage halfClear = Photo({1600, 1000}).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 1600; ++x)
                halfClear.setPixel(x, y, halfClear.pixel(x, y) & 0x00FFFFFFu);
        QVERIFY(halfClear.save(m_png));
    }

    // Every transform the reduced road takes gives the full road's size and, to a few levels,
    // its look.
    void contactSizeFromAReducedDecodeLooksTheSame_data() {
        QTest::addColumn<bool>("png");
        QTest::addColumn<Edit>("edit");
        QTest::newRow("unchanged") << false << Edit([](Photographie&) {});
        QTest::newRow("quarter turn") << false << Edit([](Photographie& r) { r.Rotation = 90; });
        QTest::newRow("turned back") << false << Edit([](Photographie& r) { r.Rotation = -90; });
        QTest::newRow("30 degrees") << false << Edit([](Photographie& r) { r.Rotation = 30; });
        QTest::newRow("mirrors") << false << Edit([](Photographie& r) {
            r.FlipHor = true;
            r.FlipVer = true;
        });
        QTest::newRow("brightness and contrast") << false << Edit([](Photographie& r) {
            r.BrigthNess = 40;
            r.Contrast = 30;
        });
        QTest::newRow("gray, negative, sepia") << false << Edit([](Photographie& r) {
            r.BlackAndWhite = true;
            r.Invert = true;
            r.Sepia = true;
        });
        QTest::newRow("all but the passes") << false << Edit([](Photographie& r) {
            r.Rotation = 200;
            r.FlipHor = true;
            r.BrigthNess = -30;
            r.Contrast = 50;
            r.Sepia = true;
        });
        QTest::newRow("transparent PNG") << true << Edit([](Photographie& r) { r.Invert = true; });
    }
    void contactSizeFromAReducedDecodeLooksTheSame() {
        QFETCH(bool, png);
        QFETCH(Edit, edit);
        output::SaveRowInput in = Input(png ? m_png : m_jpeg, {1600, 1000}, false);
        edit(in.record);
        const QImage reduced = output::RenderForSave(in);
        const QImage reference = output::RenderAtFullResolution(in);
        QVERIFY(!reference.isNull());
        QCOMPARE(reduced.size(), reference.size());
        const double difference = MeanDifference(reduced, reference);
        QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));
    }

    // On fine detail the contact copy is within two and a half levels of the whole picture
    // decoded and averaged down to the contact size.
    void contactCopyAsSharpAsAFullDecode_data() {
        QTest::addColumn<Detail>("detail");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("printSize");
        QTest::newRow("zone plate") << Detail::ZonePlate << QSize(1600, 1000) << 142.0;
        QTest::newRow("noise and squares") << Detail::Noise << QSize(1600, 1000) << 142.0;
        QTest::newRow("slanted stripes, tall") << Detail::Stripes << QSize(1000, 1600) << 142.0;
        // No eighth gives twice 900: the whole picture is averaged down.
        QTest::newRow("zone plate, large copy") << Detail::ZonePlate << QSize(1600, 1000) << 900.0;
    }
    void contactCopyAsSharpAsAFullDecode() {
        QFETCH(Detail, detail);
        QFETCH(QSize, picture);
        QFETCH(double, printSize);
        const QString path = m_dir.filePath(QString("detail%1-%2x%3.jpg")
                                                .arg(int(detail))
                                                .arg(picture.width())
                                                .arg(picture.height()));
        QVERIFY(Detailed(picture, detail).save(path, "JPEG", 95));
        output::SaveRowInput in = Input(path, picture, false);
        in.printSize = printSize;
        const QImage copy = output::RenderForSave(in);
        const QImage whole = platform::OpenAsPicture(platform::FolderItem(path));
        QCOMPARE(whole.size(), picture);
        const QImage reference = imaging::ScaleSmooth(whole, copy.size());
        QCOMPARE(copy.size(), output::ContactSize(picture, printSize));
        const double difference = MeanDifference(copy, reference);
        QVERIFY2(difference <= 2.5, qPrintable(QString::number(difference)));
    }

    // A print cell takes the picture at its pixels when the picture has more, and as it renders
    // when it has fewer: the printer enlarges it, more pixels would only weigh on the job.
    void printCellSize_data() {
        QTest::addColumn<double>("cell");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("smaller cell") << 400.0 << 0 << QSize(400, 250);
        QTest::newRow("smaller cell, turned") << 400.0 << 90 << QSize(250, 400);
        QTest::newRow("cell of the picture's size") << 1600.0 << 0 << QSize(1600, 1000);
        QTest::newRow("larger cell") << 2500.0 << 0 << QSize(1600, 1000);
        QTest::newRow("larger cell, turned") << 2500.0 << 90 << QSize(1000, 1600);
    }
    void printCellSize() {
        QFETCH(double, cell);
        QFETCH(int, rotation);
        QFETCH(QSize, drawn);
        output::SaveRowInput in = Input(m_jpeg, {1600, 1000}, false);
        in.printSize = cell;
        in.record.Rotation = rotation;
        QCOMPARE(output::RenderForPrint(in).size(), drawn);
    }

    // Blur and sharpen look different on fewer pixels: they keep the full-resolution road.
    void passesKeepTheFullResolution() {
        output::SaveRowInput in = Input(m_jpeg, {1600, 1000}, false);
        in.record.BlurrHits = 1;
        in.record.Rotation = 90;
        QCOMPARE(output::RenderForSave(in), output::RenderAtFullResolution(in));
    }

    // A file no longer of the size listed is rendered by the full road, as before.
    void fileChangedSinceReadingTakesTheFullRoad() {
        output::SaveRowInput in = Input(m_jpeg, {800, 500}, false);
        in.record.Invert = true;
        QCOMPARE(output::RenderForSave(in), output::RenderAtFullResolution(in));
    }

    void unchangedJpegAtFullSizeIsTheFloorsFile() {
        QFile file(m_jpeg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray floor = FloorFullSize(file.readAll());
        QVERIFY(!floor.isEmpty());
        const output::SaveRowResult saved =
            output::RenderAndEncode(Input(m_jpeg, {1600, 1000}, true));
        QCOMPARE(saved.size, QSize(1600, 1000));
        QVERIFY(saved.jpeg == floor);
    }

    // A stop raised during the encode gives it up at its next band of rows: no file's bytes, and
    // no more rows encoded.
    void aStopDuringTheEncodeGivesItUp() {
        std::atomic<bool> stop{false};
        std::atomic<int> rowsMade{0};
        // An unchanged picture runs no pass: every band told is the encoder's.
        platform::hooks().pixelBand = [&](int rows) {
            rowsMade += rows;
            stop = true;
        };
        const auto unhook = qScopeGuard([] { platform::hooks().pixelBand = nullptr; });
        output::SaveRowInput in = Input(m_jpeg, {1600, 1000}, true);
        in.cancel = &stop;
        const output::SaveRowResult result = output::RenderAndEncode(in);
        QVERIFY(result.jpeg.isEmpty());
        QVERIFY(result.error.isEmpty());
        QCOMPARE(rowsMade.load(), imaging::StopBandRows);
    }

    // A side that the contact size would round to nothing keeps one pixel, on every road.
    void narrowPictureKeepsAPixel_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("blur");
        QTest::addColumn<QSize>("saved");
        QTest::newRow("wide") << QSize(10000, 10) << 0 << 0 << QSize(142, 1);
        QTest::newRow("tall") << QSize(10, 10000) << 0 << 0 << QSize(1, 142);
        QTest::newRow("wide turned") << QSize(10000, 10) << 90 << 0 << QSize(1, 142);
        QTest::newRow("wide blurred") << QSize(10000, 10) << 0 << 1 << QSize(142, 1);
        QTest::newRow("tall blurred") << QSize(10, 10000) << 0 << 1 << QSize(1, 142);
    }
    void narrowPictureKeepsAPixel() {
        QFETCH(QSize, picture);
        QFETCH(int, rotation);
        QFETCH(int, blur);
        QFETCH(QSize, saved);
        const QString path =
            m_dir.filePath(QString("narrow%1x%2.jpg").arg(picture.width()).arg(picture.height()));
        QVERIFY(Photo(picture).save(path, "JPEG", 90));
        output::SaveRowInput in = Input(path, picture, false);
        in.printSize = 142;
        in.record.Rotation = rotation;
        in.record.BlurrHits = blur;
        const output::SaveRowResult result = output::RenderAndEncode(in);
        QCOMPARE(result.size, saved);
        QVERIFY(result.error.isEmpty());
        QImage written;
        QVERIFY(written.loadFromData(result.jpeg, "JPEG"));
        QCOMPARE(written.size(), saved);
    }

    // A file that cannot be read gives no picture, and the system's reason, at either size: gone
    // since the folder was read, or cut short while it is read.
    void unreadableFileGivesTheReason_data() {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("fullSize");
        QTest::newRow("gone, contact size") << true << false;
        QTest::newRow("gone, full size") << true << true;
        QTest::newRow("cut short while read, contact size") << false << false;
        QTest::newRow("cut short while read, full size") << false << true;
    }
    void unreadableFileGivesTheReason() {
        QFETCH(bool, gone);
        QFETCH(bool, fullSize);
        const QString path = m_dir.filePath(gone ? "gone.jpg" : "cut.jpg");
        if (!gone) {
            QVERIFY(QFile::copy(m_jpeg, path));
            platform::setReadHook([path](const QString& read) {
                if (read == path) QFile::resize(read, 100);
            });
        }
        const auto cleanup = qScopeGuard([path] {
            platform::resetHooks();
            QFile::remove(path);
        });
        const output::SaveRowInput in = Input(path, {1600, 1000}, fullSize);
        const output::SaveRowResult saved = output::RenderAndEncode(in);
        QVERIFY(saved.jpeg.isEmpty());
        QVERIFY(saved.error.isEmpty());
        QCOMPARE(saved.readError, platform::SystemErrorText(gone ? ENOENT : ENODATA));
    }
};

LUMIVANE_TEST_MAIN(TestSaveRow)
#include "tst_saverow.moc"
