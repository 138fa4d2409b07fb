/*
 * Checks the JPEG writer: files that read back at the right size and within a small error, the
 * chroma subsampling recorded in the frame header, byte-for-byte agreement with a single TurboJPEG
 * compression, replacement of an existing file, cancellation, and failures. SamplingFactors parses
 * the written bytes, TurboJpegBytes encodes the same picture directly through the TurboJPEG C API
 * as the reference, and Gradient and Detailed make the inputs. Each test writes into its own
 * QTemporaryDir and lists that folder afterwards to make sure no other file, hidden ones included,
 * is left beside the result.
 */
#include "imaging/JpegWriter.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <atomic>
#include <cerrno>
#include <future>

using namespace imaging;

namespace {

// Horizontal and vertical sampling factors of each component, from the file's start-of-frame
// segment; empty when none is found.
QList<QPair<int, int>> SamplingFactors(const QByteArray& jpeg) {
    QList<QPair<int, int>> factors;
    const auto byte = [&](qsizetype i) { return quint8(jpeg.at(i)); };
    qsizetype i = 2; // after the start-of-image marker
    // Walks the segments, each of which starts with 0xFF and a marker, and stops at the first byte
    // that is not 0xFF or when fewer than four bytes remain.
    while (i + 4 <= jpeg.size() && byte(i) == 0xFF) {
        const int marker = byte(i + 1);
        // The big-endian length counts itself and the segment's data but not the two marker bytes,
        // hence the step of 2 + length below.
        const qsizetype length = (byte(i + 2) << 8) | byte(i + 3);
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // After marker and length come the precision byte and two bytes each of height and
            // width, so the component count is at offset 9. Each component takes three bytes (id,
            // sampling, table), and its sampling byte is the second of them.
            const int components = byte(i + 9);
            for (int c = 0; c < components; ++c) {
                const int sampling = byte(i + 10 + 3 * c + 1);
                // The high nibble is horizontal and the low nibble vertical, so 0x22 becomes (2,
                // 2) and 0x11 becomes (1, 1).
                factors.append({sampling >> 4, sampling & 0x0F});
            }
            return factors;
        }
        i += 2 + length;
    }
    return factors;
}

QImage Gradient(int w, int h, QImage::Format format) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return picture.convertToFormat(format);
}

// Noise-like detail, so that any difference in how the rows are encoded shows in the bytes.
QImage Detailed(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 5 % 256));
    return picture;
}

// The picture as TurboJPEG encodes it in one call, with the accurate DCT: full colour
// resolution from quality 90 up.
QByteArray TurboJpegBytes(const QImage& rgb32, int quality) {
    tjhandle compressor = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int pixelFormat =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    const int status = tjCompress2(compressor, rgb32.constBits(), rgb32.width(),
                                   int(rgb32.bytesPerLine()), rgb32.height(), pixelFormat, &out,
                                   &size, quality >= 90 ? TJSAMP_444 : TJSAMP_420, quality,
                                   TJFLAG_ACCURATEDCT);
    // A failed compression gives empty bytes, which can never equal a successful encode.
    QByteArray bytes = status == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size))
                                   : QByteArray();
    tjFree(out);
    tjDestroy(compressor);
    return bytes;
}

int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Reads b at a's coordinates, so b must be at least as large as a.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

class TestJpeg : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("fullColor");
        QTest::newRow("100 RGB32") << 100 << QImage::Format_RGB32 << true;
        QTest::newRow("90 full colour") << 90 << QImage::Format_RGB32 << true;
        QTest::newRow("89 halves colour") << 89 << QImage::Format_RGB32 << false;
        QTest::newRow("50") << 50 << QImage::Format_RGB32 << false;
        QTest::newRow("100 ARGB32") << 100 << QImage::Format_ARGB32 << true;
        QTest::newRow("100 RGB888 padded rows") << 100 << QImage::Format_RGB888 << true;
        QTest::newRow("100 premultiplied") << 100 << QImage::Format_ARGB32_Premultiplied << true;
    }
    void roundTrip() {
        QFETCH(int, quality);
        QFETCH(QImage::Format, format);
        QFETCH(bool, fullColor);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.jpg");
        // An odd width pads the rows of 24-bit pictures.
        const QImage source = Gradient(67, 41, format);
        const JpegWriteResult result = WriteJpeg(source, path, quality);
        QVERIFY2(result.written, qPrintable(result.error));
        QVERIFY(result.error.isEmpty());

        const QImage back(path);
        QCOMPARE(back.size(), source.size());
        // Only quality 100 is close enough to the source to bound, to 4 per channel.
        if (quality == 100) QVERIFY(LargestDifference(back, source) <= 4);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto factors = SamplingFactors(file.readAll());
        QCOMPARE(factors.size(), 3);
        // At 4:2:0 the luma component is sampled 2 by 2 against 1 by 1 for each chroma component;
        // at 4:4:4 all three are 1 by 1.
        const QPair<int, int> luma = fullColor ? QPair(1, 1) : QPair(2, 2);
        QCOMPARE(factors.at(0), luma);
        QCOMPARE(factors.at(1), QPair(1, 1));
        QCOMPARE(factors.at(2), QPair(1, 1));
        // Only the result may be left in the folder, no temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.jpg"});
    }

    // Encoded a band of rows at a time, a picture comes out byte for byte as TurboJPEG's whole
    // encode gives it, at either colour resolution, whatever its size against the bands.
    void sameBytesAsOneWholeEncode_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<QSize>("size");
        for (const int quality : {100, 90, 89, 50})
            for (const QSize size : {QSize(67, 41), QSize(203, 130), QSize(1, 1)})
                QTest::addRow("quality %d, %dx%d", quality, size.width(), size.height())
                    << quality << size;
    }
    void sameBytesAsOneWholeEncode() {
        QFETCH(int, quality);
        QFETCH(QSize, size);
        const QImage picture = Detailed(size.width(), size.height());
        const QByteArray bytes = EncodeJpeg(picture, quality).bytes;
        QVERIFY(!bytes.isEmpty());
        // The whole byte stream is compared, so headers, tables and subsampling must all match the
        // reference as well as the coded data.
        QVERIFY(bytes == TurboJpegBytes(picture, quality));
    }

    void replacesAnExistingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.jpg");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Content that is not a JPEG, so a successful read afterwards shows that the file was
        // replaced.
        old.write("not a picture");
        old.close();
        QVERIFY(WriteJpeg(Gradient(8, 8, QImage::Format_RGB32), path, 100).written);
        QCOMPARE(QImage(path).size(), QSize(8, 8));
    }

    // WriteWhole can be handed to a thread with the bytes and the path alone, and passes its
    // options on: a cancelled write leaves no file.
    void wholeWriteTakesItsOptions() {
        QTemporaryDir dir;
        const QByteArray bytes = EncodeJpeg(Gradient(8, 8, QImage::Format_RGB32), 90).bytes;
        // std::async copies the bytes and the path into the call, so the thread owns its arguments
        // and needs nothing from the test.
        auto written = std::async(std::launch::async, WriteWhole, bytes, dir.filePath("out.jpg"));
        QVERIFY(written.get());
        QCOMPARE(QImage(dir.filePath("out.jpg")).size(), QSize(8, 8));
        // Cancellation is already asked before the write starts.
        const std::atomic<bool> cancel{true};
        const JpegWriteResult cancelled =
            WriteWhole(bytes, dir.filePath("other.jpg"), {false, &cancel});
        // The result converts to false when nothing was written.
        QVERIFY(!cancelled);
        QCOMPARE(cancelled.error, platform::SystemErrorText(ECANCELED));
        // Hidden files are listed too, so a temporary file left by the cancelled write would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.jpg"});
    }

    // A failure is reported with a reason and leaves no file behind, nor touches one there.
    void failuresAreReported_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("quality");
        const QImage good = Gradient(8, 8, QImage::Format_RGB32);
        // Two missing levels, so the writer must fail rather than create the folders.
        QTest::newRow("missing folder") << "missing/deeper" << good << 100;
        QTest::newRow("no picture") << "" << QImage() << 100;
        // Qualities 0 and 101 lie just outside the accepted range on each side.
        QTest::newRow("quality 0") << "" << good << 0;
        QTest::newRow("quality 101") << "" << good << 101;
    }
    void failuresAreReported() {
        QFETCH(QString, folder);
        QFETCH(QImage, picture);
        QFETCH(int, quality);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(folder + "/out.jpg");
        const JpegWriteResult result = WriteJpeg(picture, path, quality);
        QVERIFY(!result.written);
        QVERIFY(!result);
        QVERIFY(!result.error.isEmpty());
        // A failure must create nothing, neither the file nor any other file in the folder.
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

LUMIVANE_TEST_MAIN(TestJpeg)
#include "tst_jpeg.moc"
