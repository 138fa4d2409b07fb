// GIF and BMP decoded a row at a time give the pictures Qt's readers gave for every kind of file
// they took (exact at full size, close when averaged down), clip what a hostile file claims, and
// stop when asked.
#include "platform/PictureFile.h"
#include "platform/RowDecoders.h"
#include "support/RowWriters.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gif_lib.h>

#include <functional>

using platform::RowDecode;
using platform::RowDecoded;

namespace {

// Opaque black in ARGB, what the decoder leaves in rows that a cut file never reached.
constexpr QRgb kBlackPixel = 0xFF000000;

// ---- GIF files written by giflib's encoder.

struct GifFrame {
    QRect area;               // on the screen
    bool interlaced = false;
    QVector<QRgb> colours;    // its own table; empty for the screen's
    // Called with coordinates inside the frame, x below its width and y below its height, and
    // returns a colour index.
    std::function<int(int x, int y)> index; // of the frame's pixel
};

struct GifLayout {
    QSize screen;
    QVector<QRgb> colours; // the screen's table; empty for none
    // The screen-table index written as the background colour in the screen descriptor.
    int background = 0;
    // A colour index written in a graphics control extension before the frame; -1 writes no
    // extension.
    int transparent = -1;
    GifFrame frame;
    // When set, MakeGif adds a whole-screen checkerboard frame after the first.
    bool secondFrame = false; // a later frame that must not show
};

// giflib's output callback: gif->UserData is the QByteArray handed to EGifOpen, and returning n
// reports every byte written.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
    return n;
}

// Empty colours give nullptr, which giflib takes as no table; each map made here is freed by its
// caller with GifFreeMapObject after use.
ColorMapObject* GifMap(const QVector<QRgb>& colours) {
    if (colours.isEmpty()) return nullptr;
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), nullptr);
    for (int i = 0; i < colours.size(); ++i)
        map->Colors[i] = {GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                          GifByteType(qBlue(colours[i]))};
    return map;
}

// Maps the i-th row written to the frame's row through the four interlace passes: every 8th row
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1. For a height of 3 the passes hold
// 1, 0, 1 and 1 rows, so i = 0, 1, 2 give rows 0, 2, 1.
int InterlacedRow(int i, int height) {
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // The pass's row count: the ceiling of (height - start) / step, or 0 when the frame is no
        // taller than the pass's start.
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (i < rows) return kStart[pass] + i * kStep[pass];
        i -= rows;
    }
    // Reached only when i is not below the height.
    return -1;
}

// Writes the descriptor with the frame's own table, then its rows in the order the file keeps
// them; any failed call stops the loop.
bool PutFrame(GifFileType* gif, const GifFrame& frame) {
    ColorMapObject* local = GifMap(frame.colours);
    const QRect& a = frame.area;
    bool ok = EGifPutImageDesc(gif, a.x(), a.y(), a.width(), a.height(), frame.interlaced,
                               local) == GIF_OK;
    std::vector<GifPixelType> line(size_t(a.width()));
    for (int i = 0; ok && i < a.height(); ++i) {
        // Each line written is filled from the frame row that InterlacedRow gives for it, so an
        // interlaced frame goes out in pass order.
        const int y = frame.interlaced ? InterlacedRow(i, a.height()) : i;
        for (int x = 0; x < a.width(); ++x)
            line[size_t(x)] = GifPixelType(frame.index(x, y));
        ok = EGifPutLine(gif, line.data(), a.width()) == GIF_OK;
    }
    GifFreeMapObject(local);
    return ok;
}

// Returns the whole file, or an empty array if any giflib call fails.
QByteArray MakeGif(const GifLayout& layout) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) return {};
    // true selects GIF89, the version that carries a graphics control extension.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = GifMap(layout.colours);
    // The 8 is the colour resolution.
    bool ok = EGifPutScreenDesc(gif, layout.screen.width(), layout.screen.height(), 8,
                                layout.background, global) == GIF_OK;
    GifFreeMapObject(global);
    if (ok && layout.transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = 10;
        control.TransparentColor = layout.transparent;
        GifByteType block[4];
        // EGifGCBToExtension fills the 4-byte block and returns its length.
        const size_t length = EGifGCBToExtension(&control, block);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block) == GIF_OK;
    }
    ok = ok && PutFrame(gif, layout.frame);
    if (ok && layout.secondFrame) {
        GifFrame second;
        second.area = QRect(QPoint(0, 0), layout.screen);
        // Indices alternate 0 and 1 in a checkerboard, unlike the first frame, so any of it
        // showing makes a difference.
        second.index = [](int x, int y) { return (x + y) % 2; };
        ok = PutFrame(gif, second);
    }
    // The file is closed, writing its end, even after a failed step; a failure anywhere empties
    // the result, which the tests' non-empty check catches.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : QByteArray();
}

// Colours fixed by index: 0 gives (13, 200, 7) and 1 gives (110, 253, 38).
QVector<QRgb> Colours(int count) {
    QVector<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours << qRgb((i * 97 + 13) % 256, (i * 53 + 200) % 256, (i * 31 + 7) % 256);
    return colours;
}

// Blocks of indices, so that an average is close to a smooth scaling.
std::function<int(int, int)> Blocks(int colours) {
    // Example: x 0 to 6 with y 0 to 4 give index 0, x = 7 gives 1, and y = 5 gives 3.
    return [colours](int x, int y) { return (x / 7 + (y / 5) * 3) % colours; };
}

// ---- BMP files written byte by byte.

void Put16(QByteArray& b, int at, quint32 v) {
    // Low byte first, as BMP stores its fields; Put32 writes the low word, then the high.
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(QByteArray& b, int at, quint32 v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

struct BmpSpec {
    int infoSize = 40;   // 12 for OS/2's core header
    int width = 0;
    int height = 0;      // below 0: stored top-down
    int bits = 24;
    int compression = 0; // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    QVector<QRgb> palette;
    quint32 masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    QByteArray pixels;   // as stored: padded rows, or the run-length stream
};

// Writes the headers, then the palette, then the pixels as given; fields the spec does not set
// stay zero.
QByteArray MakeBmp(const BmpSpec& s) {
    const bool core = s.infoSize == 12;
    // With a 40-byte header the three bit-field masks follow it; larger headers keep them inside.
    const bool masksAfter = s.compression == 3 && s.infoSize == 40;
    // Palette entries take 3 bytes (blue, green, red) after a 12-byte header and 4 after any
    // other.
    const int entry = core ? 3 : 4;
    // Example: a 40-byte header with bit fields gives 14 + 40 + 12 = 66; an 8-bit picture of 256
    // colours then starts its pixels at 14 + 40 + 1024 = 1078.
    const int headers = 14 + s.infoSize + (masksAfter ? 12 : 0);
    const int offBits = headers + int(s.palette.size()) * entry;
    QByteArray b(offBits, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, quint32(offBits + s.pixels.size()));
    Put32(b, 10, quint32(offBits));
    Put32(b, 14, quint32(s.infoSize));
    // The 12-byte header keeps width, height, planes and depth as 16-bit words at bytes 18 to 25.
    if (core) {
        Put16(b, 18, quint32(s.width));
        Put16(b, 20, quint32(s.height));
        Put16(b, 22, 1);
        Put16(b, 24, quint32(s.bits));
    } else {
        Put32(b, 18, quint32(s.width));
        Put32(b, 22, quint32(s.height));
        Put16(b, 26, 1);
        Put16(b, 28, quint32(s.bits));
        Put32(b, 30, quint32(s.compression));
        Put32(b, 34, quint32(s.pixels.size()));
        // 2835 pixels a metre, 72 an inch, across and down.
        Put32(b, 38, 2835);
        Put32(b, 42, 2835);
        // The colours-used count is written only for a palette shorter than 2^bits, and 0 means
        // the full count: Indexed(4, 9) writes 9, Indexed(8, 256) writes 0.
        Put32(b, 46, s.bits <= 8 && s.palette.size() < (1 << s.bits) ? quint32(s.palette.size()) : 0);
        // The masks start at byte 54, just past a 40-byte header: three for bit fields, or four
        // with alpha in headers of 56 bytes or more, written as zeros there when the compression
        // is 0.
        if (s.compression == 3 || s.infoSize >= 56) {
            const int at = 54;
            for (int i = 0; i < (s.infoSize >= 56 ? 4 : 3); ++i)
                Put32(b, at + 4 * i, s.masks[i]);
        }
        if (s.infoSize >= 108) Put32(b, 70, 0x73524742); // sRGB
    }
    for (int i = 0; i < s.palette.size(); ++i) {
        const int at = headers + i * entry;
        b[at] = char(qBlue(s.palette[i]));
        b[at + 1] = char(qGreen(s.palette[i]));
        b[at + 2] = char(qRed(s.palette[i]));
    }
    return b + s.pixels;
}

// Rows as stored (row 0 first in the file), each padded to a whole 32-bit word; value gives an
// index, a 16-bit word, 0xRRGGBB or a 32-bit word by the depth.
QByteArray PackRows(int width, int rows, int bits, const std::function<quint32(int, int)>& value) {
    // Example: 37 pixels of 24 bits are 111 bytes, padded to 112; of 1 bit they are 37 bits,
    // padded to 8 bytes.
    const int stride = (width * bits + 31) / 32 * 4;
    QByteArray out(stride * rows, '\0');
    for (int row = 0; row < rows; ++row) {
        uchar* line = reinterpret_cast<uchar*>(out.data()) + row * stride;
        for (int x = 0; x < width; ++x) {
            const quint32 v = value(x, row);
            switch (bits) {
            // The leftmost pixel goes in the high bit of its byte.
            case 1: line[x / 8] |= uchar((v & 1) << (7 - x % 8)); break;
            // The leftmost pixel goes in the high nibble.
            case 4: line[x / 2] |= uchar((v & 0xF) << (x % 2 ? 0 : 4)); break;
            case 8: line[x] = uchar(v); break;
            case 16: line[2 * x] = uchar(v); line[2 * x + 1] = uchar(v >> 8); break;
            // 0xRRGGBB goes out as blue, green, red, the order BMP keeps.
            case 24: line[3 * x] = uchar(v); line[3 * x + 1] = uchar(v >> 8); line[3 * x + 2] = uchar(v >> 16); break;
            case 32: for (int i = 0; i < 4; ++i) line[4 * x + i] = uchar(v >> (8 * i)); break;
            }
        }
    }
    return out;
}

// Each value becomes one byte, only its low 8 bits kept.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A palette of exactly colours entries and indices (x / 3 + y / 2) % colours; a negative height
// packs the same number of rows.
BmpSpec Indexed(int bits, int colours, QSize size) {
    BmpSpec s;
    s.width = size.width();
    s.height = size.height();
    s.bits = bits;
    s.palette = Colours(colours);
    s.pixels = PackRows(size.width(), std::abs(size.height()), bits, [colours](int x, int y) {
        return quint32((x / 3 + y / 2) % colours);
    });
    return s;
}

BmpSpec Direct(int bits, QSize size, const std::function<quint32(int, int)>& value) {
    BmpSpec s;
    s.width = size.width();
    s.height = size.height();
    s.bits = bits;
    s.pixels = PackRows(size.width(), std::abs(size.height()), bits, value);
    return s;
}

// Red 5x, green 7y and blue x + y, each modulo 256: (10, 3) gives 50, 21, 13.
quint32 Smooth24(int x, int y) {
    return quint32((x * 5) & 0xFF) << 16 | quint32((y * 7) & 0xFF) << 8 | quint32((x + y) & 0xFF);
}

// Qt's reader's picture, its transparent parts on white as the program draws them.
QImage QtPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage picture = reader.read();
    if (picture.isNull()) return {};
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = from[x];
            const int a = qAlpha(p);
            // Composites over white with rounding, (c * a + 255 * (255 - a) + 127) / 255: a = 0
            // gives 255 and a = 255 gives c.
            const int white = 255 * (255 - a) + 127;
            to[x] = qRgb((qRed(p) * a + white) / 255, (qGreen(p) * a + white) / 255,
                         (qBlue(p) * a + white) / 255);
        }
    }
    return out;
}

// Picks the decoder by signature, and anything not PNG, TIFF or GIF goes to the BMP decoder. The
// reduction ignores the stored size and returns factor.
RowDecoded Decode(const QByteArray& bytes, int factor, const std::atomic<bool>* cancel = nullptr) {
    const auto reduction = [factor](QSize) { return factor; };
    if (platform::LooksLikePng(bytes)) return platform::DecodePngRows(bytes, reduction, cancel);
    if (platform::LooksLikeTiff(bytes)) return platform::DecodeTiffRows(bytes, reduction, cancel);
    return platform::LooksLikeGif(bytes) ? platform::DecodeGifRows(bytes, reduction, cancel)
                                         : platform::DecodeBmpRows(bytes, reduction, cancel);
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mean of each factor x factor block (fewer at the right and bottom edges).
QImage BlockMeans(const QImage& picture, int factor) {
    // Ceiling division: 61 x 47 by 3 gives 21 x 16, the last column averaging one pixel across and
    // the last row two down.
    const int w = (picture.width() + factor - 1) / factor;
    const int h = (picture.height() + factor - 1) / factor;
    QImage out(w, h, QImage::Format_RGB32);
    for (int by = 0; by < h; ++by)
        for (int bx = 0; bx < w; ++bx) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int y = by * factor; y < std::min(picture.height(), (by + 1) * factor); ++y)
                for (int x = bx * factor; x < std::min(picture.width(), (bx + 1) * factor); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
                }
            out.setPixel(bx, by, qRgb(qRound(r / n), qRound(g / n), qRound(b / n)));
        }
    return out;
}

// Empty when the sizes match and each red, green and blue value lies within most of Qt's;
// otherwise the sizes or the first pixel apart, row by row. Alpha is not compared.
QString FirstDifference(const QImage& a, const QImage& b, int most = 0) {
    if (a.size() != b.size())
        return QString("size %1x%2, Qt's %3x%4")
            .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    const auto apart = [most](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) > most || std::abs(qGreen(p) - qGreen(q)) > most ||
               std::abs(qBlue(p) - qBlue(q)) > most;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (apart(a.pixel(x, y), b.pixel(x, y)))
                return QString("at %1,%2: %3, Qt's %4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
    return {};
}

} // namespace

class TestRowDecoders : public QObject {
    Q_OBJECT

    // The variants: each as Qt's reader takes it.
    void variants() {
        // A plain private method rather than a slot, so QTest does not run it on its own; both
        // _data slots call it to share the same rows.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reference"); // Qt's reading of it is the picture; empty: bytes
        const QVector<QRgb> sixteen = Colours(16);

        GifLayout g;
        g.screen = {61, 47};
        g.colours = Colours(16);
        g.frame = {QRect(0, 0, 61, 47), false, {}, Blocks(16)};
        QTest::newRow("GIF whole screen") << MakeGif(g) << QByteArray();
        g.frame.interlaced = true;
        QTest::newRow("GIF interlaced") << MakeGif(g) << QByteArray();
        // A three-row interlaced frame, whose passes give rows 0, 2, 1; the rest of the screen is
        // background.
        g.frame.area = QRect(0, 0, 61, 3);
        QTest::newRow("GIF interlaced, three rows") << MakeGif(g) << QByteArray();
        g.frame = {QRect(9, 5, 30, 20), false, {}, Blocks(16)};
        g.background = 5;
        QTest::newRow("GIF smaller frame on the background") << MakeGif(g) << QByteArray();
        g.frame.interlaced = true;
        QTest::newRow("GIF smaller interlaced frame") << MakeGif(g) << QByteArray();
        g.frame.interlaced = false;
        g.transparent = 3;
        QTest::newRow("GIF transparent, smaller frame") << MakeGif(g) << QByteArray();
        // The frame reaches to 80 x 60 on a 61 x 47 screen, so its part past the screen is
        // clipped.
        g.frame.area = QRect(40, 30, 40, 30);
        QTest::newRow("GIF frame past the screen") << MakeGif(g) << QByteArray();
        g.transparent = -1;
        QTest::newRow("GIF frame past the screen, opaque") << MakeGif(g) << QByteArray();
        g.frame = {QRect(0, 0, 61, 47), false, Colours(4), Blocks(4)};
        g.frame.colours[1] = qRgb(1, 2, 3);
        g.transparent = 2;
        QTest::newRow("GIF own colour table, transparent") << MakeGif(g) << QByteArray();
        // Without a screen table, the frame's own 4 colours are the only ones.
        g.colours.clear();
        g.frame.area = QRect(3, 2, 50, 40);
        g.transparent = -1;
        QTest::newRow("GIF no screen table, smaller frame") << MakeGif(g) << QByteArray();
        g.colours = Colours(2);
        // One bit of pattern per pixel, for a two-colour table.
        g.frame = {QRect(0, 0, 61, 47), false, {}, [](int x, int y) { return (x ^ y) & 1; }};
        g.secondFrame = true;
        QTest::newRow("GIF two colours, two frames") << MakeGif(g) << QByteArray();

        // Qt's own writer's BMPs.
        const auto written = [](const QImage& picture) {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "bmp");
            writer.write(picture);
            return out;
        };
        QImage rgb(53, 31, QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                rgb.setPixel(x, y, 0xFF000000 | Smooth24(x, y));
        QTest::newRow("BMP Qt's, 24 bits") << written(rgb) << QByteArray();
        QTest::newRow("BMP Qt's, 8 bits") << written(rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)) << QByteArray();
        QTest::newRow("BMP Qt's, 1 bit") << written(rgb.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)) << QByteArray();
        QImage argb = rgb.convertToFormat(QImage::Format_ARGB32);
        // Alpha of x * 4, from 0 up to 208 at x = 52.
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                argb.setPixel(x, y, (argb.pixel(x, y) & 0xFFFFFF) | quint32(x * 4) << 24);
        QTest::newRow("BMP Qt's, with alpha") << written(argb) << QByteArray();

        // Written here: every depth, both ways up, both headers.
        const QSize size(37, 23);
        QTest::newRow("BMP 1 bit") << MakeBmp(Indexed(1, 2, size)) << QByteArray();
        QTest::newRow("BMP 4 bits") << MakeBmp(Indexed(4, 16, size)) << QByteArray();
        QTest::newRow("BMP 4 bits, 9 colours") << MakeBmp(Indexed(4, 9, size)) << QByteArray();
        QTest::newRow("BMP 8 bits") << MakeBmp(Indexed(8, 256, size)) << QByteArray();
        QTest::newRow("BMP 8 bits, 100 colours") << MakeBmp(Indexed(8, 100, size)) << QByteArray();
        // A negative height stores the same 23 rows top-down.
        BmpSpec s = Indexed(8, 50, {size.width(), -size.height()});
        QTest::newRow("BMP 8 bits, top-down") << MakeBmp(s) << QByteArray();
        s = Direct(24, size, Smooth24);
        QTest::newRow("BMP 24 bits") << MakeBmp(s) << QByteArray();
        s.height = -s.height;
        QTest::newRow("BMP 24 bits, top-down") << MakeBmp(s) << QByteArray();
        s = Direct(24, size, Smooth24);
        s.infoSize = 12;
        QTest::newRow("BMP OS/2, 24 bits") << MakeBmp(s) << QByteArray();
        s = Indexed(8, 256, size);
        s.infoSize = 12;
        QTest::newRow("BMP OS/2, 8 bits") << MakeBmp(s) << QByteArray();
        s = Indexed(1, 2, size);
        s.infoSize = 12;
        QTest::newRow("BMP OS/2, 1 bit") << MakeBmp(s) << QByteArray();
        s = Indexed(4, 16, size);
        s.infoSize = 124;
        QTest::newRow("BMP version 5 header, 4 bits") << MakeBmp(s) << QByteArray();
        const auto word16 = [](int x, int y) { return quint32((x * 1777 + y * 311) & 0xFFFF); };
        // No compression and no masks: the 16-bit words read as 5-5-5.
        QTest::newRow("BMP 16 bits, 5-5-5") << MakeBmp(Direct(16, size, word16)) << QByteArray();
        s = Direct(16, size, word16);
        s.compression = 3;
        // 5-6-5 masks for red, green and blue.
        s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
        QTest::newRow("BMP 16 bits, 5-6-5 fields") << MakeBmp(s) << QByteArray();
        // An opaque alpha field of 4 bits is opaque, where Qt's reader took it for 240 of 255:
        // the same colours without the field are what Qt's reader shows.
        s = Direct(16, size, [&](int x, int y) { return 0xF000 | (word16(x, y) & 0x0FFF); });
        s.compression = 3;
        s.infoSize = 108;
        // An alpha mask of 0 means no alpha field, which gives the reference file.
        s.masks[0] = 0x0F00, s.masks[1] = 0x00F0, s.masks[2] = 0x000F, s.masks[3] = 0;
        const QByteArray noAlpha = MakeBmp(s);
        s.masks[3] = 0xF000;
        QTest::newRow("BMP 16 bits, 4-4-4-4 fields, version 4") << MakeBmp(s) << noAlpha;
        const auto word32 = [](int x, int y) {
            return Smooth24(x, y) | quint32((x * 9 + y) & 0xFF) << 24;
        };
        QTest::newRow("BMP 32 bits") << MakeBmp(Direct(32, size, word32)) << QByteArray();
        s = Direct(32, {size.width(), -size.height()}, word32);
        s.compression = 3;
        // Channels taken from other byte positions than usual, in top-down rows.
        s.masks[0] = 0x0000FF00, s.masks[1] = 0x00FF0000, s.masks[2] = 0xFF000000;
        QTest::newRow("BMP 32 bits, fields, top-down") << MakeBmp(s) << QByteArray();
        s.infoSize = 124;
        s.masks[0] = 0x00FF0000, s.masks[1] = 0x0000FF00, s.masks[2] = 0x000000FF,
        s.masks[3] = 0xFF000000;
        QTest::newRow("BMP 32 bits, fields with alpha, version 5") << MakeBmp(s) << QByteArray();
        // Fields of 10 bits keep their top 8, where Qt's reader gave black: they show as the
        // same picture in fields of 8 bits.
        const auto ten = [](quint32 v) { return v << 2 | v >> 6; };
        s = Direct(32, size, [&](int x, int y) {
            const quint32 p = Smooth24(x, y);
            // Red in bits 20 to 29, green in 10 to 19, blue in 0 to 9, matching the masks below.
            return ten(p >> 16) << 20 | ten((p >> 8) & 0xFF) << 10 | ten(p & 0xFF);
        });
        s.compression = 3;
        s.infoSize = 124;
        s.masks[0] = 0x3FF00000, s.masks[1] = 0x000FFC00, s.masks[2] = 0x000003FF;
        // The reference is a 24-bit file of the same colours.
        QTest::newRow("BMP 32 bits, 10-10-10 fields") << MakeBmp(s)
                                                       << MakeBmp(Direct(24, size, Smooth24));

        // Run lengths that cover every pixel: runs, literal runs (odd ones padded), ends of rows,
        // the end of the picture.
        s = BmpSpec();
        // 13 wide and 4 high on 12 colours; the stream is written as given, its length recorded as
        // the image size.
        s.width = 13;
        s.height = 4;
        s.bits = 8;
        s.compression = 1;
        s.palette = Colours(12);
        s.pixels = Bytes({4, 1, 0, 3, 2, 3, 4, 0, 6, 5, 0, 0, 13, 6, 0, 0,
                          0, 5, 1, 2, 3, 4, 5, 0, 8, 9, 0, 0,
                          2, 7, 0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 1});
        QTest::newRow("BMP RLE8") << MakeBmp(s) << QByteArray();
        // The same size and palette in 4 bits, two pixels to each byte of a run.
        s.bits = 4;
        s.compression = 2;
        s.pixels = Bytes({5, 0x12, 0, 3, 0x34, 0x50, 5, 0x67, 0, 0, 13, 0x89, 0, 0,
                          0, 13, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xB1, 0x20, 0, 0, 0,
                          0, 6, 0xAB, 0x12, 0x30, 0, 7, 0x45, 0, 1});
        QTest::newRow("BMP RLE4") << MakeBmp(s) << QByteArray();

    }

    QTemporaryDir m_dir;

private slots:
    // InitPictureReading runs once, before any decode.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        platform::InitPictureReading();
    }

    void sameAsQtsReader_data() { variants(); }
    void sameAsQtsReader() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reference);
        QVERIFY(!bytes.isEmpty());
        // With a reference, the decode must match Qt's picture of that file, not of bytes.
        const QImage qts = QtPicture(reference.isEmpty() ? bytes : reference);
        QVERIFY2(!qts.isNull(), "Qt's reader takes it");
        // Factor 1 decodes at full size, and the comparison allows no difference at all.
        const RowDecoded decoded = Decode(bytes, 1);
        QCOMPARE(decoded.status, RowDecode::Picture);
        QCOMPARE(decoded.stored, qts.size());
        const QString difference = FirstDifference(decoded.picture, qts);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A file cut short gives the rows it holds, as Qt's reader did, and black for the others
    // (where Qt's reader left whatever its memory held, or copies of the rows of an interlaced
    // frame's first passes).
    void cutFilesGiveWhatTheyHold_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QSize size(61, 47);
        // 61 pixels of 24 bits make rows of 184 bytes, 8648 for 47 rows; taking 2000 off leaves 36
        // whole rows and part of one more, and the rows are stored bottom-up, so the lost ones are
        // at the top.
        QTest::newRow("BMP") << MakeBmp(Direct(24, size, Smooth24)).chopped(2000);
        GifLayout g;
        g.screen = size;
        g.colours = Colours(16);
        g.frame = {QRect(QPoint(0, 0), size), false, {}, Blocks(16)};
        const auto cut = [](const QByteArray& whole) { return whole.left(whole.size() * 2 / 3); };
        QTest::newRow("GIF") << cut(MakeGif(g));
        g.frame.interlaced = true;
        QTest::newRow("GIF interlaced") << cut(MakeGif(g));
    }
    void cutFilesGiveWhatTheyHold() {
        QFETCH(QByteArray, bytes);
        const QImage qts = QtPicture(bytes);
        QVERIFY(!qts.isNull());
        const RowDecoded decoded = Decode(bytes, 1);
        QCOMPARE(decoded.status, RowDecode::Picture);
        QCOMPARE(decoded.picture.size(), qts.size());
        int same = 0, black = 0;
        // Each row counts as Qt's or as black at both ends; a row that is neither makes the sum
        // fall short of the height.
        for (int y = 0; y < qts.height(); ++y) {
            const QImage row = decoded.picture.copy(0, y, qts.width(), 1);
            if (FirstDifference(row, qts.copy(0, y, qts.width(), 1)).isEmpty())
                ++same;
            else if (row.pixel(0, 0) == kBlackPixel && row.pixel(qts.width() - 1, 0) == kBlackPixel)
                ++black;
        }
        QVERIFY2(same >= 10 && black >= 5 && same + black == qts.height(),
                 qPrintable(QString("%1 rows as Qt's, %2 black").arg(same).arg(black)));
    }

    // Run lengths that claim pixels past their row or rows past the picture are clipped (Qt's
    // reader wrote them into the next row); pixels no run reaches are transparent, on white (Qt's
    // reader left whatever its memory held); a stream cut short ends the picture there.
    void runLengthsClipped_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("rows"); // from the top: an index in hex, W for white
        const QString white(13, 'W');
        // The rows are listed from the top, but the file keeps them bottom-up, so the stream's
        // first row is the last string.
        QTest::newRow("RLE8 past the row, past the picture")
            << 8
            << Bytes({20, 1, 0, 0, 0, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2, 3, 4, 5, 6, 7,
                      8, 9, 0, 0, 0, 2, 200, 1, 4, 3, 0, 0, 0, 2, 0, 200, 5, 5, 0, 1})
            << QStringList{white, white, white, white, "123456789ab12", "1111111111111"};
        QTest::newRow("RLE8 a jump") << 8
                                     << Bytes({2, 7, 0, 2, 3, 1, 2, 8, 0, 0, 3, 10, 0, 1})
                                     << QStringList{white, white, white, "aaaWWWWWWWWWW",
                                                    "WWWWW88WWWWWW", "77WWWWWWWWWWW"};
        QTest::newRow("RLE8 cut short") << 8 << Bytes({5, 3, 0, 0, 4, 4})
                                        << QStringList{white, white, white, white,
                                                       "4444WWWWWWWWW", "33333WWWWWWWW"};
        QTest::newRow("RLE4 past the row")
            << 4
            << Bytes({30, 0x12, 0, 0, 0, 17, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xB1, 0x23, 0x45,
                      0x60, 0, 0, 0, 255, 0x33})
            << QStringList{white, white, white, "3333333333333", "123456789ab12",
                           "1212121212121"};
        QTest::newRow("RLE4 a literal run cut short")
            << 4 << Bytes({3, 0x45, 0, 40, 0x12})
            << QStringList{white, white, white, white, white, "454WWWWWWWWWW"};
    }
    void runLengthsClipped() {
        QFETCH(int, bits);
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, rows);
        BmpSpec s;
        s.width = 13;
        // 13 x 6 on a 12-colour palette, compression 1 for 8 bits and 2 for 4.
        s.height = 6;
        s.bits = bits;
        s.compression = bits == 8 ? 1 : 2;
        s.palette = Colours(12);
        s.pixels = stream;
        const RowDecoded decoded = Decode(MakeBmp(s), 1);
        QCOMPARE(decoded.status, RowDecode::Picture);
        QCOMPARE(decoded.picture.size(), QSize(13, 6));
        QStringList seen;
        for (int y = 0; y < 6; ++y) {
            QString row;
            for (int x = 0; x < 13; ++x) {
                const QRgb p = decoded.picture.pixel(x, y);
                // Each pixel goes back to its palette index as one hex digit, W for opaque white,
                // ? for anything else.
                const int i = s.palette.indexOf(p);
                row += p == 0xFFFFFFFF ? QChar('W') : i < 0 ? QChar('?') : QString::number(i, 16)[0];
            }
            seen << row;
        }
        QCOMPARE(seen, rows);
    }

    // A flag raised after some bands of rows stops the decode there: not a band more, no
    // picture, no reason.
    void aFlagRaisedHalfwayStopsTheDecodeThere_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QSize size(120, 640);
        // 120 pixels of 3 bytes, 360 a row, each byte (i + y) modulo 256.
        const auto fill = [](int y, unsigned char* row) {
            for (int i = 0; i < 120 * 3; ++i)
                row[i] = uchar(i + y);
        };
        const QString png = m_dir.filePath("halfway.png");
        testsupport::PngLayout layout;
        layout.size = size;
        QVERIFY(testsupport::WritePng(png, layout, fill));
        QTest::newRow("PNG") << FileBytes(png);
        layout.interlaced = true;
        QVERIFY(testsupport::WritePng(png, layout, fill));
        QTest::newRow("interlaced PNG") << FileBytes(png);
        const QString tiff = m_dir.filePath("halfway.tif");
        QVERIFY(testsupport::WriteTiff(tiff, {size, testsupport::TiffLayout::Rgb, 1}, fill));
        QTest::newRow("TIFF") << FileBytes(tiff);
        GifLayout g;
        g.screen = size;
        g.colours = Colours(16);
        g.frame = {QRect(QPoint(0, 0), size), false, {}, Blocks(16)};
        QTest::newRow("GIF") << MakeGif(g);
        g.frame.interlaced = true;
        QTest::newRow("interlaced GIF") << MakeGif(g);
        QTest::newRow("BMP") << MakeBmp(Direct(24, size, Smooth24));
        // Indexed with no rows gives the palette and empty pixels; the height is then set and each
        // row encoded as two runs of 60 pixels followed by the 0, 0 end-of-row pair.
        BmpSpec rle = Indexed(8, 16, {120, 0});
        rle.height = 640;
        rle.compression = 1;
        for (int y = 0; y < 640; ++y)
            rle.pixels += Bytes({60, y % 16, 60, (y + 1) % 16, 0, 0});
        QTest::newRow("RLE BMP") << MakeBmp(rle);
    }
    void aFlagRaisedHalfwayStopsTheDecodeThere() {
        QFETCH(QByteArray, bytes);
        int bands = 0;
        std::atomic<bool> cancel{false};
        // The hook is called each time a band is decoded; here it counts them.
        platform::DecodedBandHook() = [&] { ++bands; };
        // Clears the hook on leaving, even when a check returns early, so nothing after this test
        // counts bands.
        const auto unhook = qScopeGuard([] { platform::DecodedBandHook() = nullptr; });
        QCOMPARE(Decode(bytes, 2, &cancel).status, RowDecode::Picture);
        const int whole = bands;
        // At least 9 bands keep stopAt at 3 or more, a stop well inside the decode.
        QVERIFY2(whole >= 9, qPrintable(QString::number(whole)));

        // Example: 12 bands give a stop at 4.
        const int stopAt = whole / 3;
        bands = 0;
        platform::DecodedBandHook() = [&] {
            // The flag goes up during the stopAt-th band; the decode must return before another,
            // so bands ends at stopAt.
            if (++bands == stopAt) cancel = true;
        };
        const RowDecoded stopped = Decode(bytes, 2, &cancel);
        QCOMPARE(stopped.status, RowDecode::Cancelled);
        QVERIFY(stopped.picture.isNull());
        QCOMPARE(bands, stopAt);

        // Through the program's call.
        const QString path = m_dir.filePath("stopped");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(bytes) == bytes.size());
        file.close();
        // The flag and count are reset while the hook still raises the flag at stopAt, so the
        // program's own open must stop there too, with no picture and no error.
        cancel = false;
        bands = 0;
        const platform::ReducedPicture none =
            platform::OpenAsPictureAtLeast(platform::FolderItem(path), {40, 200}, &cancel);
        QVERIFY(none.picture.isNull());
        QVERIFY(none.error.isEmpty());
        QCOMPARE(bands, stopAt);
    }

    // Averaged down by 3: each pixel the mean of the block of Qt's picture it covers.
    void reducedAsQtsPictureAveraged_data() { variants(); }
    void reducedAsQtsPictureAveraged() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reference);
        const QImage qts = QtPicture(reference.isEmpty() ? bytes : reference);
        // Reduced by 3 and compared to block means of Qt's picture, within 1 a channel for
        // rounding.
        const RowDecoded decoded = Decode(bytes, 3);
        QCOMPARE(decoded.status, RowDecode::Picture);
        const QImage averaged = BlockMeans(qts, 3);
        QCOMPARE(decoded.picture.size(), averaged.size());
        const QString difference = FirstDifference(decoded.picture, averaged, 1);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

LUMIVANE_TEST_MAIN(TestRowDecoders)
#include "tst_rowdecoders.moc"
