#include "platform/FileOps.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "support/DamagedFiles.h"
#include "support/HandCodedJpeg.h"
#include "support/PictureCompare.h"
#include "support/RowWriters.h"
#include "support/TestMain.h"
#include "support/UntrustedFiles.h"

// Standard
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

// Qt
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentMap>

// GraphicsMagick, to write the fixtures Qt has no writer for
#include <Magick++.h>

using namespace platform;
using testsupport::MeanDifference;

namespace {

// Left half red, right half blue: a wrong turn, mirror or channel order shows at once.
QImage Halves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

QImage Noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

QByteArray Encode(const QImage& image, const QByteArray& format) {
    if (format == "gif" || format == "pict" || format == "pcx") {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        Magick::Image magick(rgba.width(), rgba.height(), "RGBA", Magick::CharPixel,
                             rgba.constBits());
        magick.matte(false);
        magick.magick(format.toUpper().toStdString());
        Magick::Blob blob;
        magick.write(&blob);
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

// An APP1 EXIF segment holding only the orientation tag, right after the JPEG's start marker.
QByteArray WithExifOrientation(const QByteArray& jpeg, quint16 orientation) {
    QByteArray exif;
    QDataStream out(&exif, QIODevice::WriteOnly); // big-endian, as the "MM" TIFF header says
    out.writeRawData("Exif\0\0", 6);
    out.writeRawData("MM", 2);
    out << quint16(42) << quint32(8);                   // TIFF header, first IFD at 8
    out << quint16(1);                                  // one entry
    out << quint16(0x0112) << quint16(3) << quint32(1); // Orientation, SHORT, one value
    out << quint16(orientation) << quint16(0);          // value, padded to four bytes
    out << quint32(0);                                  // no next IFD
    QByteArray segment("\xFF\xE1", 2);
    QDataStream length(&segment, QIODevice::Append);
    length << quint16(exif.size() + 2);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// Red across, green down: every mirror and turn shows as a gradient running the wrong way.
QImage Gradients(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), 96));
    return image;
}

// Ink amounts (cyan, magenta, yellow, black) and the colour each makes on white.
struct Ink {
    int c, m, y, k;
    QRgb OnWhite() const {
        const auto left = [this](int ink) { return (255 - ink) * (255 - k) / 255; };
        return qRgb(left(c), left(m), left(y));
    }
};
constexpr Ink kInks[] = {{0, 0, 0, 0},   {255, 0, 0, 0}, {0, 255, 0, 0},     {0, 0, 255, 0},
                         {0, 0, 0, 255}, {0, 0, 0, 128}, {200, 100, 50, 30}, {40, 160, 220, 0}};
constexpr int kInkBlock = 64; // four blocks across, two down

// The inks in blocks, written by libjpeg as CMYK or YCCK: with Adobe's marker, every amount
// inverted as Adobe stores it, or without it, plain.
QByteArray InkJpeg(J_COLOR_SPACE space, bool adobe) {
    return testsupport::EncodeJpeg(
        {4 * kInkBlock, 2 * kInkBlock}, 4, 100,
        [=](jpeg_compress_struct& info) {
            jpeg_set_colorspace(&info, space);
            info.write_Adobe_marker = adobe;
        },
        [=](int x, int y, int c) {
            const Ink& ink = kInks[(y / kInkBlock) * 4 + x / kInkBlock];
            const int amount = c == 0 ? ink.c : c == 1 ? ink.m : c == 2 ? ink.y : ink.k;
            return JSAMPLE(adobe ? 255 - amount : amount);
        });
}

bool Near(QRgb pixel, QColor expected) {
    return qAbs(qRed(pixel) - expected.red()) < 48 && qAbs(qGreen(pixel) - expected.green()) < 48 &&
           qAbs(qBlue(pixel) - expected.blue()) < 48;
}

// Red on the left and blue on the right, or red on top and blue below.
bool RedThenBlue(const QImage& image, Qt::Orientation along) {
    const int w = image.width(), h = image.height();
    if (along == Qt::Horizontal)
        return Near(image.pixel(w / 4, h / 2), Qt::red) &&
               Near(image.pixel(w * 3 / 4, h / 2), Qt::blue);
    return Near(image.pixel(w / 2, h / 4), Qt::red) &&
           Near(image.pixel(w / 2, h * 3 / 4), Qt::blue);
}


} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    FolderItem Write(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return FolderItem(file.fileName());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        InitPictureReading(); // also starts GraphicsMagick for the fixtures
    }
    void cleanup() { resetHooks(); }

    void eachFormatOpensAtItsSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("viaQt");
        QTest::newRow("JPG") << "a.JPG" << QByteArray("jpeg") << true;
        QTest::newRow("PNG") << "a.png" << QByteArray("png") << true;
        QTest::newRow("BMP") << "a.bmp" << QByteArray("bmp") << true;
        QTest::newRow("GIF") << "a.gif" << QByteArray("gif") << true;
        QTest::newRow("TIFF") << "a.tiff" << QByteArray("tiff") << true;
        QTest::newRow("PCT") << "a.PCT" << QByteArray("pict") << false;
        QTest::newRow("JPEG named .gif") << "jpeg.gif" << QByteArray("jpeg") << true;
        QTest::newRow("PNG named .jpg") << "png.jpg" << QByteArray("png") << true;
        QTest::newRow("PICT named .jpg") << "pict.jpg" << QByteArray("pict") << false;
    }

    void eachFormatOpensAtItsSize() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, viaQt);
        const QSize size(61, 30);
        const FolderItem item = Write(name, Encode(Halves(size), format));
        QVERIFY(!item.isNull());
        QImageReader qt(item.NativePath());
        qt.setDecideFormatFromContent(true);
        QCOMPARE(qt.canRead(), viaQt); // the PICT rows do reach GraphicsMagick

        const QImage whole = OpenAsPicture(item);
        QCOMPARE(whole.size(), size);
        QVERIFY(RedThenBlue(whole, Qt::Horizontal));

        const PictureInfo info = ProbePicture(item);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), size);

        QCOMPARE(OpenAsPictureScaled(item, 61).size(), size);
        const QImage reduced = OpenAsPictureScaled(item, 20);
        QCOMPARE(reduced.size(), QSize(20, 10)); // 30 * 20 / 61 = 9.8, rounded up
        QVERIFY(RedThenBlue(reduced, Qt::Horizontal));
    }

    void notAPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = Encode(Noise({64, 64}), "jpeg");
        QByteArray garbage(4096, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(garbage.data()), 1024);
        QTest::newRow("text named .jpg")
            << "notes.jpg" << QByteArray("Not a picture.\n").repeated(40);
        QTest::newRow("empty .png") << "empty.png" << QByteArray();
        QTest::newRow("noise named .pct") << "noise.pct" << garbage;
        // GraphicsMagick reads PCX, but only its PICT coder ever sees our files.
        QTest::newRow("PCX named .pct") << "pcx.pct" << Encode(Halves({8, 8}), "pcx");
        // Tables and frame header but no scan: nothing to draw.
        QTest::newRow("JPEG cut before its scan")
            << "cut.jpg" << jpeg.left(jpeg.indexOf("\xFF\xDA"));
    }

    void notAPicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const FolderItem item = Write(name, bytes);
        QVERIFY(!item.isNull());
        QVERIFY(OpenAsPicture(item).isNull());
        QVERIFY(!ProbePicture(item).ok);
        QVERIFY(OpenAsPictureScaled(item, 100).isNull());
    }

    void folderNamedLikeAPictureIsNotOne() {
        QVERIFY(QDir(m_dir.path()).mkdir("album.jpg"));
        const FolderItem folder(m_dir.filePath("album.jpg"));
        QVERIFY(OpenAsPicture(folder).isNull());
        QVERIFY(!ProbePicture(folder).ok);
    }

    void pixelRule_data() {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("24 MP camera") << qint64(6000) << qint64(4000) << true;
        QTest::newRow("250 MP panorama") << qint64(50000) << qint64(5000) << true;
        QTest::newRow("one pixel more") << qint64(50000) << qint64(5000) + 1 << false;
        QTest::newRow("one row of 250 M") << qint64(250'000'000) << qint64(1) << true;
        QTest::newRow("20000 square") << qint64(20000) << qint64(20000) << false;
        QTest::newRow("no area") << qint64(0) << qint64(100) << false;
        QTest::newRow("negative") << qint64(-5) << qint64(-5) << false;
        QTest::newRow("would overflow") << (qint64(1) << 40) << (qint64(1) << 40) << false;
    }
    void pixelRule() {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(bool, allowed);
        QCOMPARE(PictureSizeAllowed(width, height), allowed);
    }

    // Files no one should trust: a header claiming more than the rule admits is refused before
    // any pixel is decoded, so none of them costs the memory it claims.
    void claimsOverTheRuleAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JPEG header claiming 20000 x 20000")
            << "claim.jpg" << testsupport::JpegClaiming({20000, 20000});
        QTest::newRow("JPEG header claiming 60000 x 60000")
            << "claim60.jpg" << testsupport::JpegClaiming({60000, 60000});
        QTest::newRow("PNG of zeros claiming 20000 x 20000")
            << "zeros.png" << testsupport::PngOfZerosClaiming({20000, 20000});
        QTest::newRow("PNG claiming 60000 x 60000") << "zeros60.png"
                                                   << testsupport::PngOfZerosClaiming({60000, 60000});
        QTest::newRow("BMP header claiming 20000 x 20000")
            << "claim.bmp" << testsupport::BmpClaiming({20000, 20000});
    }
    void claimsOverTheRuleAreRefused() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes.size() < 4096);
        const FolderItem item = Write(name, bytes);
        QVERIFY(!item.isNull());
        QVERIFY(!ProbePicture(item).ok);
        QVERIFY(OpenAsPicture(item).isNull());
        QVERIFY(OpenAsPictureScaled(item, 800).isNull());
        const ReducedPicture reduced = OpenAsPictureAtLeast(item, {100, 100});
        QVERIFY(reduced.picture.isNull());
        QVERIFY(reduced.whole.isEmpty());
        QVERIFY(reduced.error.isEmpty());
    }

    // Claims under the pixel limit are listed from their headers whatever their data: what a
    // picture costs is bounded when it is decoded, not guessed from the file's size.
    void claimsUnderThePixelLimitAreListedFromTheirHeaders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("35-byte GIF claiming 15800 x 15800")
            << "tiny.gif" << testsupport::GifClaiming({15800, 15800}) << QSize(15800, 15800);
        QTest::newRow("1 KB RLE BMP claiming 15800 x 15800")
            << "rle.bmp" << testsupport::RleBmpClaiming({15800, 15800}, 1024)
            << QSize(15800, 15800);
        QTest::newRow("PNG of zeros claiming 15800 x 15800")
            << "zeros.png" << testsupport::PngOfZerosClaiming({15800, 15800})
            << QSize(15800, 15800);
        QTest::newRow("JPEG claiming 16000 x 15000")
            << "liar.jpg" << testsupport::JpegClaiming({16000, 15000}) << QSize(16000, 15000);
    }
    void claimsUnderThePixelLimitAreListedFromTheirHeaders() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const FolderItem item = Write(name, bytes);
        const quint64 decodes = PictureDecodes();
        const PictureInfo info = ProbePicture(item);
        QVERIFY(info.ok);
        QVERIFY(!info.refused);
        QCOMPARE(QSize(info.width, info.height), size);
        QCOMPARE(PictureDecodes(), decodes);
    }

    // A progressive JPEG's scans are bounded by the decoder: one of more than it decodes is
    // listed from its header, then refused when decoded, with the decoder's reason; one of fewer,
    // however many, decodes.
    void manyScanJpegIsRefusedByTheDecoder_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("576 scans") << testsupport::ProgressiveJpeg({64, 48}, 3, 3) << false;
        QTest::newRow("768 scans") << testsupport::ProgressiveJpeg({64, 48}, 3, 4) << false;
        QTest::newRow("448 scans") << testsupport::ProgressiveJpeg({64, 48}, 1, 7) << true;
    }
    void manyScanJpegIsRefusedByTheDecoder() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QVERIFY(!bytes.isEmpty());
        const FolderItem item = Write("scans.jpg", bytes);
        const PictureInfo info = ProbePicture(item);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), QSize(64, 48));
        const ReducedPicture reduced = OpenAsPictureAtLeast(item, {64, 48});
        QCOMPARE(!reduced.picture.isNull(), decodes);
        if (decodes) {
            QVERIFY(reduced.error.isEmpty());
        } else {
            QVERIFY2(reduced.error.contains(QStringLiteral("500 scans")), qPrintable(reduced.error));
            QVERIFY(OpenAsPicture(item).isNull());
        }
    }

    // Listing reads a file's head, never its picture data: whatever the format, the size or the
    // number of scans, no more than the header takes is read from any file.
    void listingReadsOnlyTheHead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QImage noise = Noise({1500, 1000});
        QTest::newRow("progressive JPEG, 192 scans")
            << "p.jpg" << testsupport::ProgressiveJpeg({2000, 1500}, 1, 3) << QSize(2000, 1500);
        QTest::newRow("baseline JPEG turned by EXIF")
            << "b.jpg" << WithExifOrientation(Encode(noise, "jpeg"), 6) << QSize(1000, 1500);
        QTest::newRow("PNG") << "n.png" << Encode(noise, "png") << QSize(1500, 1000);
        QTest::newRow("BMP") << "n.bmp" << Encode(noise, "bmp") << QSize(1500, 1000);
        QTest::newRow("TIFF") << "n.tiff" << Encode(noise, "tiff") << QSize(1500, 1000);
        QTest::newRow("GIF") << "n.gif" << Encode(noise, "gif") << QSize(1500, 1000);
        QTest::newRow("PICT") << "n.pct" << Encode(noise, "pict") << QSize(1500, 1000);
    }
    void listingReadsOnlyTheHead() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QVERIFY(bytes.size() > 1024 * 1024);
        const FolderItem item = Write(name, bytes);
        const auto taken = std::make_shared<std::atomic<qint64>>(0);
        setBytesReadHook([taken, path = item.NativePath()](const QString& read, qint64 bytes) {
            if (read == path) *taken += bytes;
        });
        const PictureInfo info = ProbePicture(item);
        setBytesReadHook(nullptr);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), size);
        // A block or two of the head, against more than a megabyte of file.
        QVERIFY2(*taken > 0 && *taken <= 64 * 1024, qPrintable(QString::number(taken->load())));
    }

    // The same data, honest about its size, is a picture: only the claim was refused.
    void honestSmallFilesOpen_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("GIF") << testsupport::GifClaiming({1, 1}) << QSize(1, 1);
        QTest::newRow("RLE BMP") << testsupport::RleBmpClaiming({255, 4}, 16) << QSize(255, 4);
    }
    void honestSmallFilesOpen() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const FolderItem item = Write("honest", bytes);
        const PictureInfo info = ProbePicture(item);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), size);
        QCOMPARE(OpenAsPicture(item).size(), size);
    }

    // Listing reads a JPEG's markers and header, never its scans, progressive or not; showing
    // it decodes once, at the reduced size asked.
    void jpegIsListedWithoutDecodingItsScans_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("progressive, 384 scans") << testsupport::ProgressiveJpeg({640, 480}, 3, 2);
        QTest::newRow("progressive grey, 192 scans")
            << testsupport::ProgressiveJpeg({640, 480}, 1, 3);
        QTest::newRow("baseline") << Encode(Noise({640, 480}), "jpeg");
    }
    void jpegIsListedWithoutDecodingItsScans() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const FolderItem item = Write("scans.jpg", bytes);
        const quint64 before = PictureDecodes();
        const PictureInfo info = ProbePicture(item);
        QCOMPARE(PictureDecodes(), before);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), QSize(640, 480));
        const ReducedPicture reduced = OpenAsPictureAtLeast(item, {80, 60});
        QCOMPARE(PictureDecodes(), before + 1);
        QCOMPARE(reduced.picture.size(), QSize(80, 60));
        QCOMPARE(reduced.whole, QSize(640, 480));
    }

    // A file cut short between the moment its size is taken and the read of its bytes is not
    // readable, whatever its format, and says why; nothing reads past its end.
    void fileCutShortWhileReadIsNotReadable_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("JPEG") << QByteArray("jpeg");
        QTest::newRow("PNG") << QByteArray("png");
        QTest::newRow("PICT") << QByteArray("pict");
    }
    void fileCutShortWhileReadIsNotReadable() {
        QFETCH(QByteArray, format);
        const QByteArray bytes = Encode(Noise({300, 200}), format);
        const FolderItem item = Write("cut." + format, bytes);
        setReadHook([item, size = bytes.size()](const QString& path) {
            if (path == item.NativePath()) QFile::resize(path, size / 2);
        });
        const ReducedPicture cut = OpenAsPictureAtLeast(item, {});
        QVERIFY(cut.picture.isNull());
        QCOMPARE(cut.error, SystemErrorText(ENODATA));
        Write("cut." + format, bytes);
        QVERIFY(!ProbePicture(item).ok);
        Write("cut." + format, bytes);
        QVERIFY(OpenAsPictureScaled(item, 100).isNull());
        resetHooks();
        Write("cut." + format, bytes);
        QCOMPARE(OpenAsPicture(item).size(), QSize(300, 200));
    }

    // The same kind of file under the rule is listed: only the rule refused the ones above.
    // A claim of a few megapixels costs little whatever the bytes behind it: such a file is
    // listed.
    void smallClaimsAreListed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JPEG claiming 2000 x 2000")
            << "under.jpg" << testsupport::JpegClaiming({2000, 2000});
        QTest::newRow("GIF claiming 2000 x 2000")
            << "under.gif" << testsupport::GifClaiming({2000, 2000});
    }
    void smallClaimsAreListed() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const PictureInfo info = ProbePicture(Write(name, bytes));
        QVERIFY(info.ok);
        QVERIFY(!info.refused);
        QCOMPARE(QSize(info.width, info.height), QSize(2000, 2000));
    }

    // A lying JPEG the rules admit is listed and shown as far as its data goes; the screen and
    // the contact size decode it at an eighth, never at the size it claims.
    void lyingJpegUnderTheRuleDecodesReduced() {
        const FolderItem item = Write("lying.jpg", testsupport::JpegClaiming({2400, 1600}));
        const PictureInfo info = ProbePicture(item);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), QSize(2400, 1600));
        const ReducedPicture reduced = OpenAsPictureAtLeast(item, {320, 200});
        QCOMPARE(reduced.whole, QSize(2400, 1600));
        QCOMPARE(reduced.picture.size(), QSize(600, 400));
        QCOMPARE(OpenAsPictureScaled(item, 800).size(), QSize(800, 534));
    }

    // The smallest eighth that still covers the size asked, a PNG or BMP divided by the largest
    // whole factor that does.
    void reducedDecodeTakesTheSmallestEighthAtLeastAsked_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("JPEG an eighth") << QByteArray("jpeg") << QSize(100, 60) << QSize(100, 75);
        QTest::newRow("JPEG just over an eighth")
            << QByteArray("jpeg") << QSize(101, 60) << QSize(200, 150);
        QTest::newRow("JPEG three eighths")
            << QByteArray("jpeg") << QSize(300, 200) << QSize(300, 225);
        QTest::newRow("JPEG half") << QByteArray("jpeg") << QSize(250, 250) << QSize(400, 300);
        QTest::newRow("JPEG whole") << QByteArray("jpeg") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("JPEG no minimum") << QByteArray("jpeg") << QSize() << QSize(800, 600);
        QTest::newRow("PNG by eight") << QByteArray("png") << QSize(100, 60) << QSize(100, 75);
        QTest::newRow("PNG by three") << QByteArray("png") << QSize(250, 200) << QSize(267, 200);
        QTest::newRow("PNG whole") << QByteArray("png") << QSize(401, 60) << QSize(800, 600);
        QTest::newRow("BMP by eight") << QByteArray("bmp") << QSize(100, 60) << QSize(100, 75);
        QTest::newRow("BMP whole") << QByteArray("bmp") << QSize(401, 60) << QSize(800, 600);
    }
    void reducedDecodeTakesTheSmallestEighthAtLeastAsked() {
        QFETCH(QByteArray, format);
        QFETCH(QSize, minimum);
        QFETCH(QSize, decoded);
        const FolderItem item = Write("eighths." + format, Encode(Halves({800, 600}), format));
        const ReducedPicture reduced = OpenAsPictureAtLeast(item, minimum);
        QCOMPARE(reduced.whole, QSize(800, 600));
        QCOMPARE(reduced.picture.size(), decoded);
        QVERIFY(RedThenBlue(reduced.picture, Qt::Horizontal));
    }

    // A camera photo larger than the head a listing reads: listed from its head the way up, with
    // no decode, and opened whole all the same.
    void largeSequentialJpegIsListedFromItsHead() {
        const QByteArray jpeg = Encode(Noise({1200, 900}), "jpeg");
        QVERIFY(jpeg.size() > 256 * 1024);
        const FolderItem item = Write("camera.jpg", WithExifOrientation(jpeg, 6));
        const quint64 before = PictureDecodes();
        const PictureInfo info = ProbePicture(item);
        QCOMPARE(PictureDecodes(), before);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), QSize(900, 1200));
        QCOMPARE(OpenAsPicture(item).size(), QSize(900, 1200));
    }

    // Every EXIF and TIFF orientation comes the way up as Qt's reader turns it, whole and reduced
    // (the picture is turned as its rows come, a band at a time).
    void everyOrientationComesTheWayUp_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("orientation");
        for (const char* format : {"jpeg", "tiff"})
            for (int orientation = 2; orientation <= 8; ++orientation)
                QTest::addRow("%s %d", format, orientation) << QByteArray(format) << orientation;
    }
    void everyOrientationComesTheWayUp() {
        QFETCH(QByteArray, format);
        QFETCH(int, orientation);
        const QSize stored(203, 131);
        const QImage picture = Gradients(stored);
        const QString path = m_dir.filePath("oriented." + format);
        if (format == "jpeg") {
            const QByteArray jpeg =
                WithExifOrientation(Encode(picture, "jpeg"), quint16(orientation));
            QVERIFY(!Write("oriented.jpeg", jpeg).isNull());
        } else {
            testsupport::TiffLayout layout;
            layout.size = stored;
            layout.orientation = orientation;
            QVERIFY(testsupport::WriteTiff(path, layout, [&](int y, unsigned char* row) {
                for (int x = 0; x < stored.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    row[3 * x] = uchar(qRed(p));
                    row[3 * x + 1] = uchar(qGreen(p));
                    row[3 * x + 2] = uchar(qBlue(p));
                }
            }));
        }
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage reference = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(reference.size(), orientation >= 5 ? stored.transposed() : stored);

        const QImage whole = OpenAsPicture(FolderItem(path));
        QCOMPARE(whole.size(), reference.size());
        const double off = MeanDifference(whole, reference);
        QVERIFY2(off < 2, qPrintable(QString::number(off)));
        const ReducedPicture reduced = OpenAsPictureAtLeast(FolderItem(path), reference.size() / 4);
        QVERIFY(!reduced.picture.isNull());
        QVERIFY(reduced.picture.width() < reference.width() / 2);
        const QImage scaled = reference.scaled(reduced.picture.size(), Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation);
        const double apart = MeanDifference(reduced.picture, scaled);
        QVERIFY2(apart < 4, qPrintable(QString::number(apart)));
    }

    // Print files: CMYK as Adobe writes it (its marker, every ink inverted), CMYK without the
    // marker (plain amounts), YCCK (the marker, inverted). Each shows its colours, whole and at
    // a quarter of its size straight from the decoder.
    void inkJpegShowsItsColours_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::newRow("CMYK, Adobe's") << InkJpeg(JCS_CMYK, true);
        QTest::newRow("CMYK, plain") << InkJpeg(JCS_CMYK, false);
        QTest::newRow("YCCK, Adobe's") << InkJpeg(JCS_YCCK, true);
    }
    void inkJpegShowsItsColours() {
        QFETCH(QByteArray, jpeg);
        QVERIFY(!jpeg.isEmpty());
        const FolderItem item = Write("inks.jpg", jpeg);
        const QSize size(4 * kInkBlock, 2 * kInkBlock);
        QCOMPARE(QSize(ProbePicture(item).width, ProbePicture(item).height), size);
        const QImage whole = OpenAsPicture(item);
        const ReducedPicture quarter = OpenAsPictureAtLeast(item, size / 4);
        QCOMPARE(whole.size(), size);
        QCOMPARE(quarter.picture.size(), size / 4);
        QCOMPARE(quarter.whole, size);
        for (const QImage& picture : {whole, quarter.picture}) {
            const int block = kInkBlock * picture.width() / size.width();
            for (int i = 0; i < int(std::size(kInks)); ++i) {
                const QRgb shown =
                    picture.pixel(i % 4 * block + block / 2, i / 4 * block + block / 2);
                const QRgb expected = kInks[i].OnWhite();
                const bool near = std::abs(qRed(shown) - qRed(expected)) <= 6 &&
                                  std::abs(qGreen(shown) - qGreen(expected)) <= 6 &&
                                  std::abs(qBlue(shown) - qBlue(expected)) <= 6;
                QVERIFY2(near, qPrintable(QString("ink %1 at %2 pixels: %3, not %4")
                                              .arg(i)
                                              .arg(picture.width())
                                              .arg(shown, 8, 16)
                                              .arg(expected, 8, 16)));
            }
        }
    }

    // A phone photo stored on its side with orientation 6 (turn a quarter clockwise); bytes
    // between its header's segments change nothing: listed, decoded and reduced the same.
    void exifOrientationTurnsThePicture_data() {
        QTest::addColumn<QByteArray>("jpeg");
        const QByteArray phone = WithExifOrientation(Encode(Halves({320, 160}), "jpeg"), 6);
        QTest::newRow("plain") << phone;
        QTest::newRow("stray bytes between its segments")
            << testsupport::JpegWithStrayHeaderBytes(phone);
    }
    void exifOrientationTurnsThePicture() {
        QFETCH(QByteArray, jpeg);
        QVERIFY(!jpeg.isEmpty());
        const FolderItem item = Write("phone.jpg", jpeg);

        const PictureInfo info = ProbePicture(item);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), QSize(160, 320));

        const QImage whole = OpenAsPicture(item);
        QCOMPARE(whole.size(), QSize(160, 320));
        QVERIFY(RedThenBlue(whole, Qt::Vertical)); // the stored left side is now on top

        const QImage reduced = OpenAsPictureScaled(item, 80);
        QCOMPARE(reduced.size(), QSize(40, 80));
        QVERIFY(RedThenBlue(reduced, Qt::Vertical));
        QCOMPARE(OpenAsPictureScaled(item, 320).size(), QSize(160, 320));

        // Decoded at a quarter by libjpeg's scaling, not whole and then reduced.
        const ReducedPicture quarter = OpenAsPictureAtLeast(item, {40, 80});
        QCOMPARE(quarter.picture.size(), QSize(40, 80));
        QCOMPARE(quarter.whole, QSize(160, 320));
        QCOMPARE(quarter.damage, PictureDamage::None);
        QVERIFY(RedThenBlue(quarter.picture, Qt::Vertical));
    }

    void extremeRatio_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("reduced");
        QTest::newRow("JPEG 1 by 10000") << QByteArray("jpeg") << QSize(1, 10000) << QSize(1, 500);
        QTest::newRow("PNG 10000 by 1") << QByteArray("png") << QSize(10000, 1) << QSize(500, 1);
    }

    void extremeRatio() {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(QSize, reduced);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const FolderItem item = Write("thin." + format, Encode(image, format));
        QCOMPARE(OpenAsPicture(item).size(), size);
        const PictureInfo info = ProbePicture(item);
        QVERIFY(info.ok);
        QCOMPARE(QSize(info.width, info.height), size);
        QCOMPARE(OpenAsPictureScaled(item, 500).size(), reduced);
    }

    // libjpeg fills what is missing and reports it as a warning: the file counts as a picture
    // and the screen shows the part that decodes.
    void jpegCutInItsDataShowsWhatDecodes() {
        const QByteArray jpeg = Encode(Noise({200, 200}), "jpeg");
        const FolderItem item = Write("cut-data.jpg", jpeg.left(jpeg.size() * 6 / 10));
        QCOMPARE(OpenAsPicture(item).size(), QSize(200, 200));
        QVERIFY(ProbePicture(item).ok);
        QCOMPARE(OpenAsPictureScaled(item, 50).size(), QSize(50, 50));
    }

    // Data that ends early or breaks midway is told beside what decodes of it (the rest filled),
    // on every road that opens the file: whole, reduced for a contact, fitted to the screen. A
    // decoder that fails before any row gives no picture but still says how the file is damaged.
    void damagedDataIsTold_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureDamage>("damage");
        QTest::addColumn<bool>("picture");
        for (const testsupport::DamagedFile& f : testsupport::DamagedFiles())
            QTest::newRow(qPrintable(f.name)) << f.name << f.bytes << f.damage << f.picture;
    }
    void damagedDataIsTold() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(PictureDamage, damage);
        QFETCH(bool, picture);
        const FolderItem item = Write(name, bytes);
        QVERIFY(ProbePicture(item).ok); // listed: its header is sound
        const ReducedPicture whole = OpenAsPictureAtLeast(item, {});
        QCOMPARE(whole.damage, damage);
        QCOMPARE(!whole.picture.isNull(), picture);
        const ReducedPicture contact = OpenAsPictureAtLeast(item, {16, 12});
        QCOMPARE(contact.damage, damage);
        QCOMPARE(!contact.picture.isNull(), picture);
        PictureDamage shown = PictureDamage::None;
        QCOMPARE(!OpenAsPictureScaled(item, 40, nullptr, nullptr, &shown).isNull(), picture);
        QCOMPARE(shown, damage);
    }

    // A file that is odd but whole (no end marker, padding before it, data after it) is whole on
    // every road: its pixels are the file's it was made from, whole and reduced, and nothing says
    // it is damaged.
    void oddFileIsWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("whole");
        for (const testsupport::OddFile& f : testsupport::OddButWholeFiles())
            QTest::newRow(qPrintable(f.name)) << f.name << f.bytes << f.whole;
    }
    void oddFileIsWhole() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, whole);
        const FolderItem item = Write(name, bytes);
        const FolderItem reference = Write("whole-" + name, whole);
        const PictureInfo listed = ProbePicture(item);
        QVERIFY(listed.ok);
        const QSize size = OpenAsPicture(reference).size();
        QCOMPARE(QSize(listed.width, listed.height), size);
        for (const QSize minimum : {QSize(), QSize(16, 12)}) {
            const ReducedPicture odd = OpenAsPictureAtLeast(item, minimum);
            QCOMPARE(odd.damage, PictureDamage::None);
            QVERIFY(!odd.picture.isNull());
            QCOMPARE(odd.picture, OpenAsPictureAtLeast(reference, minimum).picture);
        }
        PictureDamage shown = PictureDamage::Corrupt;
        QVERIFY(!OpenAsPictureScaled(item, 40, nullptr, nullptr, &shown).isNull());
        QCOMPARE(shown, PictureDamage::None);
    }

    // libjpeg reads a JPEG through windows of its bytes: zero padding before the end marker, with
    // fill bytes before the marker or without the marker, is padding wherever a window ends in it;
    // bytes a scan left there are its data, wherever a window ends in them (past the 8 its bit
    // buffer may have read ahead, which no reader tells from its data).
    void paddingIsToldWhereverAWindowEnds() {
        const QByteArray jpeg =
            testsupport::QtEncoded(testsupport::DamagedPattern({160, 120}), "jpeg");
        const QImage whole = OpenAsPictureAtLeast(Write("whole.jpg", jpeg), {}).picture;
        QVERIFY(!whole.isNull());
        const QByteArray end("\xFF\xD9", 2);
        for (int count = 1; count <= 300; ++count) {
            const QByteArray zeros(count, '\0');
            const QByteArray data = jpeg.chopped(2);
            QList<std::pair<QByteArray, PictureDamage>> files = {
                {data + zeros + end, PictureDamage::None},
                {data + zeros + "\xFF\xFF" + end, PictureDamage::None},
            };
            if (count <= 8) files.append({data + zeros, PictureDamage::None});
            if (count > 8)
                files.append(
                    {data + testsupport::GarbledBytes(count) + end, PictureDamage::Corrupt});
            for (const auto& [bytes, damage] : files) {
                const ReducedPicture opened = OpenAsPictureAtLeast(Write("padded.jpg", bytes), {});
                QVERIFY2(opened.damage == damage,
                         qPrintable(QString("%1 bytes: %2").arg(count).arg(int(opened.damage))));
                if (damage == PictureDamage::None) QVERIFY(opened.picture == whole);
            }
        }
    }

    // A JPEG of a kind libjpeg does not decode is no picture, and is told as what it is when it is
    // listed and when a decode meets it (the file changed since it was listed): never as damaged.
    // So is one whose colours libjpeg gives in no form taken here, and one whose header libjpeg
    // refuses, or whose decode it refuses at its start, with libjpeg's own words. The same coding in a baseline frame is listed and
    // decodes whole.
    void jpegKindsNotReadAreToldAsWhatTheyAre_data() {
        using testsupport::HandCodedJpeg;
        using testsupport::HandFrame;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<UnreadKind>("kind");
        QTest::newRow("12-bit") << HandCodedJpeg{{64, 48}, HandFrame::TwelveBit}.Bytes()
                                << UnreadKind::TwelveBitJpeg;
        QTest::newRow("lossless") << HandCodedJpeg{{64, 48}, HandFrame::Lossless}.Bytes()
                                  << UnreadKind::LosslessJpeg;
        QTest::newRow("height in DNL")
            << HandCodedJpeg{{64, 48}, HandFrame::HeightInDnl}.Bytes() << UnreadKind::DnlJpeg;
        QTest::newRow("two channels")
            << testsupport::JpegOfChannels({64, 48}, 2) << UnreadKind::TwoChannelJpeg;
        QTest::newRow("five channels")
            << testsupport::JpegOfChannels({64, 48}, 5) << UnreadKind::ManyChannelJpeg;
        QTest::newRow("channels sampled 3 and 2 across")
            << testsupport::JpegSampledAs({64, 48}, {3, 1}, {2, 1}, {1, 1})
            << UnreadKind::SamplingJpeg;
        QTest::newRow("twelve blocks in a unit of the scan")
            << testsupport::JpegSampledAs({64, 48}, {2, 2}, {2, 2}, {2, 2})
            << UnreadKind::SamplingJpeg;
        const QByteArray baseline = HandCodedJpeg{{64, 48}, HandFrame::Baseline}.Bytes();
        const qsizetype scan = baseline.indexOf("\xFF\xDA");
        QTest::newRow("reserved marker")
            << QByteArray(baseline).insert(scan, QByteArray("\xFF\xF0\x00\x04\x00\x00", 6))
            << UnreadKind::RefusedJpeg;
        QTest::newRow("restart interval of length 5")
            << QByteArray(baseline).insert(scan, QByteArray("\xFF\xDD\x00\x05\x00\x00\x00", 7))
            << UnreadKind::RefusedJpeg;
        // Refused only when a decode starts, or where the bytes end before the first scan.
        for (const testsupport::RefusedJpegFile& file : testsupport::JpegsRefusedAtStart())
            QTest::newRow(qPrintable(file.name)) << file.bytes << UnreadKind::RefusedJpeg;
        QTest::newRow("baseline") << baseline << UnreadKind::None;
    }
    void jpegKindsNotReadAreToldAsWhatTheyAre() {
        QFETCH(QByteArray, bytes);
        QFETCH(UnreadKind, kind);
        const bool read = kind == UnreadKind::None;
        const FolderItem item = Write("kind.jpg", bytes);
        const QString libjpegSays =
            kind == UnreadKind::RefusedJpeg ? testsupport::LibjpegStartRefusal(bytes) : QString();
        QCOMPARE(libjpegSays.isEmpty(), kind != UnreadKind::RefusedJpeg);
        const PictureInfo listed = ProbePicture(item);
        QCOMPARE(listed.ok, read);
        QCOMPARE(listed.unread, kind);
        QVERIFY(listed.error.isEmpty());
        QCOMPARE(listed.refusal, libjpegSays);
        for (const QSize minimum : {QSize(), QSize(16, 12)}) {
            const ReducedPicture opened = OpenAsPictureAtLeast(item, minimum);
            QCOMPARE(opened.damage, PictureDamage::None);
            QCOMPARE(opened.unread, kind);
            QCOMPARE(opened.picture.isNull(), !read);
            QCOMPARE(opened.error, libjpegSays);
        }
        if (read) QCOMPARE(OpenAsPicture(item).size(), QSize(64, 48));
    }

    // A JPEG of two channels has no colours libjpeg gives: it is not listed, and a decode that
    // meets it says nothing of damage.
    void twoChannelJpegIsNoPictureAndNotDamaged() {
        const QByteArray jpeg = testsupport::EncodeJpeg(
            {64, 48}, 2, 90,
            [](jpeg_compress_struct& info) {
                info.in_color_space = JCS_UNKNOWN;
                jpeg_set_colorspace(&info, JCS_UNKNOWN);
            },
            [](int x, int y, int c) { return JSAMPLE(c == 0 ? x * 4 : y * 5); });
        QVERIFY(!jpeg.isEmpty());
        const FolderItem item = Write("two.jpg", jpeg);
        QVERIFY(!ProbePicture(item).ok);
        const ReducedPicture opened = OpenAsPictureAtLeast(item, {});
        QVERIFY(opened.picture.isNull());
        QCOMPARE(opened.damage, PictureDamage::None);
    }

    // A JPEG decode asked to stop gives up at its next band of rows, or at the next step of a
    // progressive file's scans, long before its end: no picture and no reason.
    void jpegDecodeStopsBetweenBands_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<int>("raiseAtScan"); // 0: once the first band of rows is out
        const QByteArray baseline = Encode(Noise({640, 480}), "jpeg");
        QTest::newRow("whole") << baseline << QSize() << 0;
        QTest::newRow("a quarter") << baseline << QSize(160, 120) << 0;
        QTest::newRow("progressive, during its scans")
            << testsupport::ProgressiveJpeg({640, 480}, 3, 1) << QSize() << 3;
        QTest::newRow("CMYK, a quarter")
            << testsupport::EncodeJpeg(
                   {640, 480}, 4, 90, [](jpeg_compress_struct&) {},
                   [](int x, int y, int c) { return JSAMPLE((x * 7 + y * 13 + c * 50) % 256); })
            << QSize(160, 120) << 0;
    }
    void jpegDecodeStopsBetweenBands() {
        QFETCH(QByteArray, jpeg);
        QFETCH(QSize, minimum);
        QFETCH(int, raiseAtScan);
        QVERIFY(!jpeg.isEmpty());
        const FolderItem item = Write("stopped.jpg", jpeg);
        std::atomic<bool> stop{false};
        int mostRows = 0, lastScan = 0;
        hooks().jpegDecodeStep = [&](int scan, int rows) {
            mostRows = std::max(mostRows, rows);
            lastScan = scan;
            if (raiseAtScan == 0 ? rows > 0 : scan >= raiseAtScan) stop = true;
        };
        const ReducedPicture reduced = OpenAsPictureAtLeast(item, minimum, &stop);
        QVERIFY2(stop, "the decoder never looked in");
        QVERIFY(reduced.picture.isNull());
        QVERIFY2(reduced.error.isEmpty(), qPrintable(reduced.error));
        if (raiseAtScan == 0) {
            // One band out, then nothing more.
            const int height = minimum.isEmpty() ? 480 : minimum.height();
            QVERIFY2(mostRows > 0 && mostRows <= height / 4, qPrintable(QString::number(mostRows)));
        } else {
            QCOMPARE(mostRows, 0);
            QVERIFY2(lastScan < raiseAtScan + 2, qPrintable(QString::number(lastScan)));
        }
        // The same file, not stopped, decodes whole.
        hooks().jpegDecodeStep = nullptr;
        QCOMPARE(OpenAsPictureAtLeast(item, minimum).picture.isNull(), false);
    }

    // 6000 by 6000 at 32 bits is 144 MB, over the 128 MB Qt allows by default.
    void photoOverQtsDefaultLimitOpens() {
        QImage image(6000, 6000, QImage::Format_RGB32);
        image.fill(Qt::gray);
        const FolderItem item = Write("big.jpg", Encode(image, "jpeg"));
        image = QImage();
        QCOMPARE(OpenAsPicture(item).size(), QSize(6000, 6000));
        QVERIFY(ProbePicture(item).ok);
    }

    // A reduction past a factor of 4100 would sum more than 2^32 levels in a block: a white
    // picture asked at one pixel stays white.
    void largeReductionKeepsTheMean() {
        const QString path = m_dir.filePath("white.png");
        testsupport::PngLayout layout;
        layout.size = {4200, 4200};
        QVERIFY(testsupport::WritePng(path, layout, [](int, unsigned char* row) {
            std::memset(row, 0xFF, 4200 * 3);
        }));
        const ReducedPicture reduced = OpenAsPictureAtLeast(FolderItem(path), {1, 1});
        QVERIFY(!reduced.picture.isNull());
        QVERIFY(reduced.picture.width() <= 4 && reduced.picture.height() <= 4);
        for (int y = 0; y < reduced.picture.height(); ++y)
            for (int x = 0; x < reduced.picture.width(); ++x)
                QCOMPARE(reduced.picture.pixel(x, y), qRgb(255, 255, 255));
    }

    // The save run decodes on worker threads, GraphicsMagick's PICT included.
    void readsOnWorkerThreads() {
        const QList<FolderItem> items = {
            Write("w1.jpg", Encode(Halves({90, 40}), "jpeg")),
            Write("w2.pct", Encode(Halves({90, 40}), "pict")),
            Write("w3.gif", Encode(Halves({90, 40}), "gif")),
        };
        QList<FolderItem> work;
        for (int i = 0; i < 8; ++i)
            work += items;
        const QList<QSize> sizes = QtConcurrent::blockingMapped<QList<QSize>>(
            work, [](const FolderItem& item) { return OpenAsPicture(item).size(); });
        QCOMPARE(sizes, QList<QSize>(work.size(), QSize(90, 40)));
    }
};

LUMIVANE_TEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
