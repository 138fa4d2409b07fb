// Large flat pictures (a poster of four colours, a 16-bit gradient, a fax strip with one line, a
// chart) are decoded a band of rows at a time and averaged down: shown and saved at both sizes
// they look as Qt's own decode of the whole picture makes them, and a padded 250-megapixel PNG
// is shown and saved at the contact size in well under a gigabyte. A raised flag stops a decode;
// what a save row is charged against the run's budget is what its road really holds.
#include "imaging/Geometry.h"
#include "mainwindow/Pictures.h"
#include "output/ContactSize.h"
#include "output/RowCost.h"
#include "output/SaveRow.h"
#include "platform/FolderItem.h"
#include "platform/Memory.h"
#include "platform/PictureFile.h"
#include "platform/RowDecoders.h"
#include "platform/System.h"
#include "support/HeaderFixtures.h"
#include "support/RowWriters.h"
#include "support/SaveRowFixtures.h"
#include "support/TestMain.h"
#include "support/UntrustedFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using testsupport::PngLayout;
using testsupport::RowFill;
using testsupport::TiffLayout;

namespace {

enum class Kind { Png, Tiff };

struct Fixture {
    QString file; // its name in the test's folder, written once for every test that reads it
    Kind kind = Kind::Png;
    PngLayout png;
    TiffLayout tiff;
    RowFill fill;
};

void Put16(unsigned char* at, int value) {
    at[0] = uchar(value >> 8);
    at[1] = uchar(value & 0xFF);
}

// Each large picture is as small as keeps the factor its decode is reduced by for the screen and
// the contact size (from its longer side) and whether the last blocks of that reduction are
// partial: the cost of every road is its pixels.

// The four colours of a poster, in blocks, two bits a pixel; reduced by 4.
Fixture PalettePoster() {
    Fixture f;
    f.file = "poster";
    f.png.size = {6800, 1000};
    f.png.colourType = 3;
    f.png.depth = 2;
    f.png.palette = {qRgb(255, 255, 255), qRgb(200, 30, 30), qRgb(20, 40, 160), qRgb(0, 0, 0)};
    f.fill = [](int y, unsigned char* row) {
        for (int byte = 0; byte < 6800 / 4; ++byte) {
            unsigned char packed = 0;
            for (int i = 0; i < 4; ++i) {
                const int x = byte * 4 + i;
                packed = uchar(packed << 2 | ((x / 430 + y / 250) % 4));
            }
            row[byte] = packed;
        }
    };
    return f;
}

// Reduced by 3, its last blocks partial.
Fixture Gradient16() {
    Fixture f;
    f.file = "gradient16";
    f.png.size = {4801, 1201};
    f.png.depth = 16;
    f.fill = [](int y, unsigned char* row) {
        for (int x = 0; x < 4801; ++x) {
            Put16(row + x * 6, x * 65535 / 4800);
            Put16(row + x * 6 + 2, y * 65535 / 1200);
            Put16(row + x * 6 + 4, 65535 - x * 65535 / 4800);
        }
    };
    return f;
}

// A strip of a 600 dpi page, white but for one ruled line; reduced by 4. It is stored in one strip,
// as scanners do, which the decode reads in parts of 32 MB of pixels: the line lies in the second.
Fixture FaxPage() {
    Fixture f;
    f.file = "faxpage";
    f.kind = Kind::Tiff;
    f.tiff.size = {1300, 6600};
    f.tiff.kind = TiffLayout::FaxPage;
    f.fill = [](int y, unsigned char* row) {
        std::memset(row, 0, 1300 / 8 + 1);
        if (y >= 6462 && y < 6468) std::memset(row + 10, 0xFF, 140);
    };
    return f;
}

// Axes and a curve four pixels wide on white; reduced by 3, its last blocks partial.
Fixture LineChart() {
    Fixture f;
    f.file = "linechart";
    f.png.size = {4801, 1201};
    f.fill = [](int y, unsigned char* row) {
        std::memset(row, 255, 4801 * 3);
        for (int x = 0; x < 4801; ++x) {
            const double curve = 600 + 450 * std::sin(x / 600.0);
            const bool axis = (x >= 300 && x < 304) || (y >= 1100 && y < 1104);
            if (axis || std::abs(y - curve) < 2.0) {
                row[x * 3] = axis ? 0 : 20;
                row[x * 3 + 1] = axis ? 0 : 60;
                row[x * 3 + 2] = axis ? 0 : 200;
            }
        }
    };
    return f;
}

// Adam7, with a colour of the palette transparent and another half so.
Fixture InterlacedPalette() {
    Fixture f;
    f.file = "interlacedpalette";
    f.png.size = {1203, 805};
    f.png.colourType = 3;
    f.png.depth = 4;
    f.png.interlaced = true;
    f.png.palette = {qRgba(0, 0, 0, 0), qRgba(200, 30, 30, 128), qRgb(20, 40, 160), qRgb(0, 90, 0)};
    f.fill = [](int y, unsigned char* row) {
        for (int x = 0; x < 1203; x += 2) {
            const int a = (x / 50 + y / 40) % 4, b = ((x + 1) / 50 + y / 40) % 4;
            row[x / 2] = uchar(a << 4 | b);
        }
    };
    return f;
}

Fixture GreyAlpha16() {
    Fixture f;
    f.file = "greyalpha16";
    f.png.size = {999, 701};
    f.png.colourType = 4;
    f.png.depth = 16;
    f.png.interlaced = true;
    f.fill = [](int y, unsigned char* row) {
        for (int x = 0; x < 999; ++x) {
            Put16(row + x * 4, (x * 37 + y * 11) % 65536);
            Put16(row + x * 4 + 2, x * 65535 / 998);
        }
    };
    return f;
}

// RGB strips stored turned: orientation 6 shows them a quarter turn clockwise.
Fixture TurnedTiff() {
    Fixture f;
    f.file = "turnedtiff";
    f.kind = Kind::Tiff;
    f.tiff.size = {900, 600};
    f.tiff.orientation = 6;
    f.fill = [](int y, unsigned char* row) {
        for (int x = 0; x < 900; ++x) {
            row[x * 3] = uchar(x * 255 / 899);
            row[x * 3 + 1] = uchar(y < 100 ? 0 : 180);
            row[x * 3 + 2] = uchar((x / 30 + y / 30) % 2 ? 255 : 0);
        }
    };
    return f;
}

Fixture TiledAlphaTiff() {
    Fixture f;
    f.file = "tiledalphatiff";
    f.kind = Kind::Tiff;
    f.tiff.size = {700, 500};
    f.tiff.kind = TiffLayout::RgbaTiled;
    f.fill = [](int y, unsigned char* row) {
        for (int x = 0; x < 700; ++x) {
            row[x * 4] = uchar(x * 255 / 699);
            row[x * 4 + 1] = uchar(y * 255 / 499);
            row[x * 4 + 2] = 90;
            row[x * 4 + 3] = uchar((x / 70) % 2 ? 255 : x % 256);
        }
    };
    return f;
}

bool Write(const QString& path, const Fixture& f) {
    return f.kind == Kind::Png ? testsupport::WritePng(path, f.png, f.fill)
                               : testsupport::WriteTiff(path, f.tiff, f.fill);
}

// Qt's own decode of the whole file, the way up, drawn on white.
QImage QtDecodeOnWhite(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage decoded = reader.read();
    if (decoded.isNull()) return {};
    QImage picture(decoded.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(0, 0, decoded);
    return picture;
}

struct Difference {
    double mean = 0;
    int most = 0;
};

// The mean difference of the channels, and the largest difference of the means of 4 x 4 blocks:
// a line resampled otherwise differs in a pixel or two, a line missing or moved in its block.
Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    const QSize blocks((a.width() + 3) / 4, (a.height() + 3) / 4);
    const QImage p4 = a.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage q4 = b.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x) {
            const QRgb p = p4.pixel(x, y), q = q4.pixel(x, y);
            d.most = std::max({d.most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q))});
        }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                   std::abs(qBlue(p[x]) - qBlue(q[x]));
        }
    }
    d.mean = sum / (3.0 * a.width() * a.height());
    return d;
}

QString Describe(const Difference& d) {
    return QString("mean %1, most %2").arg(d.mean, 0, 'f', 2).arg(d.most);
}

output::SaveRowInput Input(const QString& path, QSize size, bool fullSize) {
    return testsupport::RowInput(path, size, fullSize, 800);
}

// Smooth light, hard edges and fine grain, as in a camera's photo.
QImage Photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // The light's two waves, once per column and once per row.
    std::vector<double> across(size_t(size.width()));
    for (int x = 0; x < size.width(); ++x)
        across[size_t(x)] = 60 * std::sin(x * 0.01);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double down = 50 * std::cos(y * 0.013);
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28) - 8;
            const int edge = ((x / 37 + y / 23) % 3) * 40;
            const int base = 128 + int(across[size_t(x)] + down);
            line[x] =
                qRgb(qBound(0, base + edge + grain, 255), qBound(0, base - edge / 2 + grain, 255),
                     qBound(0, 255 - base + grain, 255));
        }
    }
    return image;
}

// The photo as a camera or a print shop stores it: as shot (orientation 1), stored on its side or
// upside down with an EXIF orientation, or in CMYK with Adobe's marker (the inks inverted, as
// Adobe writes them).
bool WritePhoto(const QString& path, const QImage& photo, int orientation, bool inks) {
    QByteArray bytes;
    if (inks) {
        bytes = testsupport::EncodeJpeg(
            photo.size(), 4, 92, [](jpeg_compress_struct&) {},
            [&photo](int x, int y, int c) {
                const QRgb p = reinterpret_cast<const QRgb*>(photo.constScanLine(y))[x];
                return JSAMPLE(c == 0 ? qRed(p) : c == 1 ? qGreen(p) : c == 2 ? qBlue(p) : 255);
            });
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        if (!writer.write(photo)) return false;
    }
    if (orientation != 1)
        bytes = bytes.left(2) +
                testsupport::ExifOrientationSegment(quint64(orientation), false, 3) + bytes.mid(2);
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(Fixture)

class TestFlatPictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The fixture's file, written by the first test that asks for it.
    QString FixtureFile(const Fixture& fixture) {
        const QString path = m_dir.filePath(fixture.file);
        if (QFile::exists(path) || Write(path, fixture)) return path;
        QFile::remove(path);
        return {};
    }

private slots:
    void initTestCase() {
        // Qt's own decode of the whole picture, for reference.
        platform::InitPictureReading();
    }

    void shownAndSavedAsQtDecodesThem_data() {
        QTest::addColumn<Fixture>("fixture");
        QTest::newRow("4-colour palette PNG 6800x1000") << PalettePoster();
        QTest::newRow("16-bit gradient PNG 4801x1201") << Gradient16();
        QTest::newRow("G4 TIFF strip 1300x6600 with one line") << FaxPage();
        QTest::newRow("line chart PNG 4801x1201") << LineChart();
        QTest::newRow("interlaced palette PNG, transparent colours") << InterlacedPalette();
        QTest::newRow("interlaced 16-bit grey and alpha PNG") << GreyAlpha16();
        QTest::newRow("RGB TIFF stored turned") << TurnedTiff();
        QTest::newRow("tiled RGBA TIFF") << TiledAlphaTiff();
    }
    void shownAndSavedAsQtDecodesThem() {
        QFETCH(Fixture, fixture);
        const QString path = FixtureFile(fixture);
        QVERIFY(!path.isEmpty());
        const QImage reference = QtDecodeOnWhite(path);
        QVERIFY(!reference.isNull());
        const platform::FolderItem item(path);

        // On the screen.
        const QImage shown = platform::OpenAsPictureScaled(item, 1600);
        QVERIFY(!shown.isNull());
        const QSize fitted = std::max(reference.width(), reference.height()) > 1600
                                 ? reference.size().scaled(1600, 1600, Qt::KeepAspectRatio)
                                 : reference.size();
        QVERIFY2(std::abs(shown.width() - fitted.width()) <= 1 &&
                     std::abs(shown.height() - fitted.height()) <= 1,
                 qPrintable(QString("%1x%2").arg(shown.width()).arg(shown.height())));
        const Difference screen = Compare(
            shown, reference.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY2(screen.mean < 1.5 && screen.most <= 40, qPrintable(Describe(screen)));

        // Saved at the contact size and at full size.
        const QImage contact = output::RenderForSave(Input(path, reference.size(), false));
        QCOMPARE(contact.size(), output::ContactSize(reference.size(), 800));
        const Difference small = Compare(contact, imaging::ScaleSmooth(reference, contact.size()));
        QVERIFY2(small.mean < 1.5 && small.most <= 40, qPrintable(Describe(small)));

        const QImage full = output::RenderForSave(Input(path, reference.size(), true));
        QCOMPARE(full.size(), reference.size());
        const Difference whole = Compare(full, reference);
        QVERIFY2(whole.mean < 0.5 && whole.most <= 2, qPrintable(Describe(whole)));
    }

    // A PNG of zeros padded with text to pass for a file that holds its claim: its memory
    // follows the size shown and saved, not the 250 megapixels it claims.
    void paddedGiantPngUnderAGigabyte() {
        const QString path = m_dir.filePath("giant.png");
        PngLayout layout;
        layout.size = {15800, 15800};
        layout.colourType = 0; // grey: a third of the data to write
        layout.filtered = false; // rows of zeros: nothing for a filter to find
        layout.textBytes = 600'000;
        QVERIFY(testsupport::WritePng(path, layout,
                                      [](int, unsigned char* row) { std::memset(row, 0, 15800); }));
        platform::ReleaseFreeMemory();
        testsupport::resetPeakResident();

        const QImage shown = platform::OpenAsPictureScaled(platform::FolderItem(path), 1920);
        QCOMPARE(shown.size(), QSize(1920, 1920));
        QCOMPARE(shown.pixel(960, 960), qRgb(0, 0, 0));
        const output::SaveRowResult saved =
            output::RenderAndEncode(Input(path, layout.size, false));
        QVERIFY(!saved.jpeg.isEmpty());
        QCOMPARE(saved.size, QSize(800, 800));

        const qint64 peak = testsupport::peakResidentMegabytes();
        QVERIFY(peak > 0);
        QVERIFY2(peak < 1024, qPrintable(QString("%1 MB at the peak").arg(peak)));
    }

    // A 35-byte GIF and a run-length BMP of a kilobyte that claim 15800 x 15800 pixels (within
    // the pixel limit): shown and saved at the contact size with memory that follows those sizes,
    // where a whole decode would hold a gigabyte.
    void gifAndBmpClaimsUnderHalfAGigabyte_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRgb>("colour"); // of the picture's middle
        // The screen, a black and white table, a frame of one pixel, its data, the trailer.
        const QByteArray gif = QByteArray::fromHex("474946383961b83db83d800000"
                                                   "000000ffffff"
                                                   "2c0000000001000100"
                                                   "000202440100"
                                                   "3b");
        QTest::newRow("GIF") << gif << qRgb(0, 0, 0);
        // 8 bits run-length coded: 200 rows of runs at the bottom, the rest never reached.
        QByteArray bmp = QByteArray::fromHex("424d00000000000000003e000000"
                                             "28000000b83d0000b83d0000010008000100000000000000"
                                             "130b0000130b00000200000000000000"
                                             "3264c800ffffff00");
        for (int row = 0; row < 200; ++row)
            bmp += QByteArray::fromHex(row % 2 ? "ff01ff0000" "00" : "ff00ff0100" "00");
        bmp += QByteArray::fromHex("0001");
        QTest::newRow("RLE BMP") << bmp << qRgb(255, 255, 255);
    }
    void gifAndBmpClaimsUnderHalfAGigabyte() {
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, colour);
        const QString path = m_dir.filePath("claim");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const QSize claim(15800, 15800);
        platform::ReleaseFreeMemory();
        testsupport::resetPeakResident();

        const QImage shown = platform::OpenAsPictureScaled(platform::FolderItem(path), 1920);
        QCOMPARE(shown.size(), QSize(1920, 1920));
        QCOMPARE(shown.pixel(960, 960), colour);
        const output::SaveRowResult saved = output::RenderAndEncode(Input(path, claim, false));
        QVERIFY(!saved.jpeg.isEmpty());
        QCOMPARE(saved.size, QSize(800, 800));

        const qint64 peak = testsupport::peakResidentMegabytes();
        QVERIFY(peak > 0);
        QVERIFY2(peak < 512, qPrintable(QString("%1 MB at the peak").arg(peak)));
    }

    void aRaisedFlagStopsTheDecode_data() {
        QTest::addColumn<Fixture>("fixture");
        QTest::newRow("PNG") << LineChart();
        QTest::newRow("interlaced PNG") << GreyAlpha16();
        QTest::newRow("TIFF") << FaxPage();
    }
    void aRaisedFlagStopsTheDecode() {
        QFETCH(Fixture, fixture);
        const QString path = FixtureFile(fixture);
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const bool png = fixture.kind == Kind::Png;
        const auto decode = [&](const platform::ReductionForStored& reduction,
                                const std::atomic<bool>* cancel) {
            return png ? platform::DecodePngRows(bytes, reduction, cancel)
                       : platform::DecodeTiffRows(bytes, reduction, cancel);
        };
        // Raised once the header is read: not a row more is made.
        std::atomic<bool> cancel{false};
        const platform::RowDecoded stopped = decode(
            [&](QSize) {
                cancel = true;
                return 4;
            },
            &cancel);
        QCOMPARE(stopped.status, platform::RowDecode::Cancelled);
        QVERIFY(stopped.picture.isNull());
        cancel = false;
        const platform::RowDecoded done = decode([](QSize) { return 4; }, &cancel);
        QCOMPARE(done.status, platform::RowDecode::Picture);

        // Through the program's calls: no picture, and no reason to tell.
        cancel = true;
        const platform::FolderItem item(path);
        QVERIFY(platform::OpenAsPictureScaled(item, 800, &cancel).isNull());
        QVERIFY(platform::OpenAsPicture(item, &cancel).isNull());
        const platform::ReducedPicture none = platform::OpenAsPictureAtLeast(item, {}, &cancel);
        QVERIFY(none.picture.isNull());
        QVERIFY(none.error.isEmpty());
        cancel = false;
        QVERIFY(!platform::OpenAsPictureScaled(item, 800, &cancel).isNull());
    }

    // What a row is charged is what its road holds at its peak, measured: at least that, so the
    // run keeps to its budget, and not much more, so a full-size run keeps every core busy. A
    // photo stored turned or upside down is turned as it is decoded, with no second copy; a CMYK
    // one is decoded at the reduced size like any other.
    void rowCostIsWhatTheRoadHolds_data() {
        QTest::addColumn<bool>("fullSize");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("orientation"); // EXIF's
        QTest::addColumn<bool>("inks");       // CMYK
        QTest::addColumn<double>("most");     // of the charge over the measure
        QTest::newRow("unchanged, full size") << true << 0 << 0 << 1 << false << 1.4;
        QTest::newRow("turned, full size") << true << 90 << 0 << 1 << false << 1.6;
        QTest::newRow("brighter, full size") << true << 0 << 20 << 1 << false << 1.6;
        QTest::newRow("stored on its side, full size") << true << 0 << 0 << 6 << false << 1.4;
        QTest::newRow("stored upside down, full size") << true << 0 << 0 << 4 << false << 1.4;
        QTest::newRow("unchanged, contact size") << false << 0 << 0 << 1 << false << 3.0;
        QTest::newRow("turned, contact size") << false << 90 << 0 << 1 << false << 3.0;
        QTest::newRow("CMYK, contact size") << false << 0 << 0 << 1 << true << 3.0;
    }
    void rowCostIsWhatTheRoadHolds() {
        QFETCH(bool, fullSize);
        QFETCH(int, rotation);
        QFETCH(int, brightness);
        QFETCH(int, orientation);
        QFETCH(bool, inks);
        QFETCH(double, most);
        const QSize size = orientation >= 5 ? QSize(3200, 4800) : QSize(4800, 3200);
        const auto photoPath = [this](int orientation, bool inks) {
            return m_dir.filePath(
                QString("photo-%1%2.jpg").arg(orientation).arg(inks ? "-cmyk" : ""));
        };
        const QString path = photoPath(orientation, inks);
        if (!QFile::exists(path)) {
            // Every row's photo is the same one as stored, made once.
            const QImage stored = Photo(QSize(4800, 3200));
            for (const auto& [o, cmyk] : {std::pair(1, false), std::pair(6, false),
                                          std::pair(4, false), std::pair(1, true)})
                QVERIFY(WritePhoto(photoPath(o, cmyk), stored, o, cmyk));
        }
        output::SaveRowInput in = Input(path, size, fullSize);
        in.record.Rotation = rotation;
        in.record.BrigthNess = brightness;
        in.printSize = 1024;
        // Once first, so that what the first decode and encode set up is not counted.
        QVERIFY(!output::RenderAndEncode(in).jpeg.isEmpty());

        platform::ReleaseFreeMemory();
        const qint64 before = testsupport::residentMegabytes();
        testsupport::resetPeakResident();
        const output::SaveRowResult held = output::RenderAndEncode(in);
        QVERIFY(!held.jpeg.isEmpty());
        const qint64 measured = testsupport::peakResidentMegabytes() - before;
        const double charged = double(output::RowCost(in)) / (1024 * 1024);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer holds a byte of shadow for every eight of the program's, and its own
        // allocator decides what stays resident: only a charge short of the program's share fails.
        const bool withinCharge = measured > 0 && charged >= double(measured) * 8 / 9;
#else
        // 4 MB either side for what the measure takes in besides the road: the bands' workers
        // free their rows in another order on a busy machine (2 to 3 MB more seen there).
        const bool withinCharge = measured > 0 && charged + 4 >= double(measured) &&
                                  charged <= most * double(measured) + 4;
#endif
        QVERIFY2(withinCharge, qPrintable(QString("charged %1 MB, held %2 MB, written %3 MB")
                                              .arg(charged)
                                              .arg(measured)
                                              .arg(held.jpeg.size() >> 20)));
    }

    // A picture of two rows and millions of columns holds more in the rows its decoder reads
    // through than in its pixels, and cannot be decoded smaller than whole: its charge covers
    // both.
    void wideRowsAreCharged_data() {
        QTest::addColumn<QByteArray>("bmp");
        const QSize size(6'000'000, 2);
        QTest::newRow("BMP, run-length") << testsupport::RleBmpClaiming(size, 4000);
        QByteArray plain = testsupport::BmpClaiming(size);
        plain[28] = 8; // 8 bits a pixel, then a palette of two colours and every row's bytes
        plain[46] = 2;
        plain[10] = char(54 + 8);
        plain +=
            QByteArray::fromHex("00000000ffffff00") + QByteArray(qsizetype(size.width()) * 2, '\1');
        QTest::newRow("BMP, 8 bits a pixel") << plain;
    }
    void wideRowsAreCharged() {
        QFETCH(QByteArray, bmp);
        const QString path = m_dir.filePath("wide.bmp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bmp), bmp.size());
        file.close();
        const output::SaveRowInput in = Input(path, QSize(6'000'000, 2), false);
        platform::ReleaseFreeMemory();
        const qint64 before = testsupport::residentMegabytes();
        testsupport::resetPeakResident();
        const output::SaveRowResult saved = output::RenderAndEncode(in);
        QVERIFY(!saved.jpeg.isEmpty());
        const qint64 measured = testsupport::peakResidentMegabytes() - before;
        const double charged = double(output::RowCost(in)) / (1024 * 1024);
        QVERIFY2(measured > 0 && charged >= double(measured),
                 qPrintable(QString("charged %1 MB, held %2 MB").arg(charged).arg(measured)));
    }

    // A whole picture is weighed by its pixels against the memory pictures may hold before it is
    // decoded: one at the budget opens, one a row over does not, though it is still shown and
    // saved reduced.
    void wholePictureWeighedAgainstTheBudget_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("whole");
        QTest::newRow("PNG at the budget") << QByteArray("png") << 1500 << true;
        QTest::newRow("PNG a row over") << QByteArray("png") << 1501 << false;
        QTest::newRow("JPEG at the budget") << QByteArray("jpeg") << 1500 << true;
        QTest::newRow("JPEG a row over") << QByteArray("jpeg") << 1501 << false;
    }
    void wholePictureWeighedAgainstTheBudget() {
        QFETCH(QByteArray, format);
        QFETCH(int, rows);
        QFETCH(bool, whole);
        const QString path = m_dir.filePath("budget." + format);
        QImage picture(2000, rows, QImage::Format_RGB32);
        picture.fill(qRgb(40, 90, 200));
        QVERIFY(picture.save(path, format.constData()));
        // A quarter of the machine's memory: 2000 x 1500 pictures of 4 bytes a pixel.
        platform::hooks().physicalMemory = [] { return qint64(4) * 2000 * 1500 * 4; };
        const auto restore = qScopeGuard([] { platform::resetHooks(); });
        QCOMPARE(platform::PictureMemoryBudget(), qint64(2000) * 1500 * 4);

        const platform::FolderItem item(path);
        QCOMPARE(platform::OpenAsPicture(item).isNull(), !whole);
        QCOMPARE(platform::OpenAsPictureScaled(item, 800).size(),
                 QSize(800, rows == 1500 ? 600 : 601));
        QVERIFY(!platform::OpenAsPictureAtLeast(item, {1000, 700}).picture.isNull());
    }
};

LUMIVANE_TEST_MAIN(TestFlatPictures)
#include "tst_flatpictures.moc"
