// Mutated picture files through every reader of a file's head and every decode: seeds made in code
// (JPEG with EXIF and XMP, progressive JPEG, JPEG with bytes between its segments and zero padding,
// with restart markers, arithmetic-coded, PNG, TIFF, BigTIFF, GIF with plain, interlaced and
// offset frames, BMP plain, RLE8, RLE4, with bit fields and with OS/2's core header), bytes
// flipped, cut and inserted, and whole numbers of 2, 4 or 8 bytes set to values near 0, the file's
// size and the integer limits.
// Meant for a sanitizer build: any report ends the run. Prints what was read.
//
//   build-asan/bench/fuzz_readers [count] [seed]
#include "platform/FolderItem.h"
#include "platform/PictureFile.h"
#include "platform/PictureHeader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gif_lib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include <jpeglib.h>

using namespace platform;

namespace {

QByteArray Bytes(quint64 value, int n, bool little) {
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[little ? i : n - 1 - i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

QImage Pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xFF));
    return image;
}

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray Progressive(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// The picture as libjpeg writes it with settings of its own (restart markers, arithmetic coding);
// empty when libjpeg refuses.
QByteArray LibjpegEncoded(const QImage& picture,
                          const std::function<void(jpeg_compress_struct&)>& settings) {
    struct Exit {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    } exit;
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&exit.manager);
    exit.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<Exit*>(common->err)->jump, 1);
    };
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (setjmp(exit.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    settings(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(picture.width()) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, int(info.next_scanline));
            row[size_t(x) * 3] = JSAMPLE(qRed(pixel));
            row[size_t(x) * 3 + 1] = JSAMPLE(qGreen(pixel));
            row[size_t(x) * 3 + 2] = JSAMPLE(qBlue(pixel));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QByteArray Segment(uchar marker, const QByteArray& data) {
    return QByteArray("\xFF", 1) + char(marker) + Bytes(quint64(data.size() + 2), 2, false) + data;
}

// A TIFF structure of one directory: the orientation, or a BigTIFF's grey strip of w x h.
QByteArray Exif(bool little) {
    QByteArray tiff = QByteArray(little ? "II" : "MM") + Bytes(42, 2, little) + Bytes(8, 4, little);
    tiff += Bytes(2, 2, little);
    tiff += Bytes(274, 2, little) + Bytes(3, 2, little) + Bytes(1, 4, little) + Bytes(6, 2, little) +
            Bytes(0, 2, little);
    tiff += Bytes(0x8769, 2, little) + Bytes(4, 2, little) + Bytes(1, 4, little) + Bytes(38, 4, little);
    tiff += Bytes(0, 4, little);
    tiff += Bytes(1, 2, little) + Bytes(0x9000, 2, little) + Bytes(7, 2, little) +
            Bytes(4, 4, little) + QByteArray("0230") + Bytes(0, 4, little);
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray BigTiff(int w, int h) {
    const bool l = true;
    struct Entry {
        quint16 tag, type;
        quint64 value;
    };
    const int count = 9;
    const quint64 data = 16 + 8 + count * 20 + 8;
    const QList<Entry> entries = {{256, 3, quint64(w)}, {257, 3, quint64(h)}, {258, 3, 8},
                                  {259, 3, 1},          {262, 3, 1},          {273, 16, data},
                                  {277, 3, 1},          {278, 3, quint64(h)}, {279, 16, quint64(w * h)}};
    QByteArray out = QByteArray("II") + Bytes(43, 2, l) + Bytes(8, 2, l) + Bytes(0, 2, l) +
                     Bytes(16, 8, l) + Bytes(count, 8, l);
    for (const Entry& e : entries)
        out += Bytes(e.tag, 2, l) + Bytes(e.type, 2, l) + Bytes(1, 8, l) + Bytes(e.value, 8, l);
    out += Bytes(0, 8, l);
    for (int i = 0; i < w * h; ++i)
        out += char(i * 13);
    return out;
}

// A BMP of headers of infoSize bytes (12: OS/2's core header), its palette, its masks when
// compression is 3 (after a 40-byte header, else inside it), then pixels as stored.
QByteArray Bmp(int infoSize, int width, int height, int bits, int compression, int colours,
               const QList<quint32>& masks, const QByteArray& pixels) {
    const bool core = infoSize == 12;
    const bool masksAfter = compression == 3 && infoSize == 40;
    const int headers = 14 + infoSize + (masksAfter ? 12 : 0);
    const int offBits = headers + colours * (core ? 3 : 4);
    QByteArray info = Bytes(quint64(infoSize), 4, true);
    if (core) {
        info += Bytes(quint64(width), 2, true) + Bytes(quint64(height), 2, true) +
                Bytes(1, 2, true) + Bytes(quint64(bits), 2, true);
    } else {
        info += Bytes(quint32(width), 4, true) + Bytes(quint32(height), 4, true) +
                Bytes(1, 2, true) + Bytes(quint64(bits), 2, true) +
                Bytes(quint64(compression), 4, true) + Bytes(quint64(pixels.size()), 4, true) +
                Bytes(2835, 4, true) + Bytes(2835, 4, true) + Bytes(quint64(colours), 4, true) +
                Bytes(0, 4, true);
        for (const quint32 mask : masks)
            if (!masksAfter && info.size() < infoSize) info += Bytes(mask, 4, true);
        info += QByteArray(infoSize - info.size(), '\0');
        if (masksAfter)
            for (const quint32 mask : masks.mid(0, 3))
                info += Bytes(mask, 4, true);
    }
    QByteArray palette;
    for (int i = 0; i < colours; ++i) {
        palette += char(i * 40);
        palette += char(255 - i * 30);
        palette += char(i * 17);
        if (!core) palette += '\0';
    }
    return QByteArray("BM") + Bytes(quint64(offBits + pixels.size()), 4, true) +
           Bytes(0, 4, true) + Bytes(quint64(offBits), 4, true) + info + palette + pixels;
}

// Rows of a plain BMP: each row's bytes from the pattern, padded to a whole word.
QByteArray BmpRows(int width, int height, int bits) {
    const int stride = (width * bits + 31) / 32 * 4;
    QByteArray rows;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < stride; ++i)
            rows += char((i * 29 + y * 7) & (bits <= 8 ? (1 << bits) - 1 : 0xFF));
    return rows;
}

int GifWriteTo(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
    return n;
}

// A GIF written by giflib: a 40 x 30 screen of 8 colours, then one frame at area, interlaced or
// not, with a local table of 4 colours when asked, and a transparent colour.
QByteArray Gif(QRect area, bool interlaced, bool localTable) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWriteTo, &error);
    if (!gif) return {};
    ColorMapObject* screen = GifMakeMapObject(8, nullptr);
    ColorMapObject* local = localTable ? GifMakeMapObject(4, nullptr) : nullptr;
    for (int i = 0; i < 8; ++i)
        screen->Colors[i] = {GifByteType(i * 30), GifByteType(200 - i * 20), GifByteType(i * 9)};
    for (int i = 0; local && i < 4; ++i)
        local->Colors[i] = {GifByteType(255 - i * 60), GifByteType(i * 60), GifByteType(128)};
    GraphicsControlBlock control{};
    control.TransparentColor = 2;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    bool ok = EGifPutScreenDesc(gif, 40, 30, 8, 1, screen) == GIF_OK &&
              EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block) == GIF_OK &&
              EGifPutImageDesc(gif, area.x(), area.y(), area.width(), area.height(), interlaced,
                               local) == GIF_OK;
    GifFreeMapObject(screen);
    GifFreeMapObject(local);
    std::vector<GifPixelType> line(size_t(area.width()));
    for (int y = 0; ok && y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            line[size_t(x)] = GifPixelType((x / 3 + y) % (localTable ? 4 : 8));
        ok = EGifPutLine(gif, line.data(), area.width()) == GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : QByteArray();
}

// Run lengths: runs of one index, literal runs, a jump, ends of rows and the end of the picture.
QByteArray RunLengths(bool four) {
    const char literal = four ? char(0x12) : char(1);
    QByteArray s;
    s += QByteArray("\x05", 1) + (four ? char(0x23) : char(2)); // a run of 5
    s += QByteArray("\x00\x04", 2) + literal + (four ? char(0x30) : char(3)) +
         (four ? QByteArray("\x00\x00", 2) : QByteArray("\x00\x01", 2)); // 4 literals
    s += QByteArray("\x00\x00", 2);                                       // end of the row
    s += QByteArray("\x00\x02\x03\x01", 4);                               // jump right 3, down 1
    s += QByteArray("\x07", 1) + (four ? char(0x31) : char(1));
    s += QByteArray("\x00\x00\x10", 3) + (four ? char(0x02) : char(2)) + QByteArray("\x00\x01", 2);
    return s;
}

QList<QByteArray> Seeds() {
    const QImage picture = Pattern({48, 32});
    const QByteArray jpeg = Encode(picture, "JPEG");
    const QByteArray xmp = Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x/>");
    // Bytes between the header's segments, zero padding before the end marker.
    QByteArray odd = jpeg;
    odd.insert(odd.indexOf("\xFF\xDB"), "\x12\x34", 2);
    odd.insert(odd.size() - 2, 24, '\0');
    const QByteArray gif("GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                         "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x02\x00\x02\x00\x00"
                         "\x02\x02\x44\x01\x00;",
                         44);
    return {
        jpeg.left(2) + Segment(0xE1, Exif(false)) + jpeg.mid(2),
        jpeg.left(2) + xmp + Segment(0xE1, Exif(true)) + jpeg.mid(2),
        Progressive(picture),
        odd,
        LibjpegEncoded(picture, [](jpeg_compress_struct& info) { info.restart_interval = 2; }),
        LibjpegEncoded(picture, [](jpeg_compress_struct& info) { info.arith_code = TRUE; }),
        Encode(picture, "PNG"),
        Encode(picture, "TIFF"),
        BigTiff(12, 8),
        gif,
        Gif(QRect(0, 0, 40, 30), true, false),   // interlaced
        Gif(QRect(7, 5, 20, 17), false, true),   // placed off the corner, with its own table
        Gif(QRect(30, 20, 20, 17), true, true),  // interlaced, running past the screen
        Encode(picture, "BMP"),
        Bmp(40, 13, 6, 8, 1, 4, {}, RunLengths(false)),                     // RLE8
        Bmp(40, 13, -6, 4, 2, 4, {}, RunLengths(true)),                     // RLE4, top-down
        Bmp(40, 9, 5, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, BmpRows(9, 5, 16)), // bit fields after
        Bmp(56, 9, 5, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, BmpRows(9, 5, 32)),
        Bmp(108, 9, 5, 32, 3, 0, {0xFF000000u, 0xFF0000, 0xFF00, 0xFF}, BmpRows(9, 5, 32)),
        Bmp(12, 11, 7, 8, 0, 16, {}, BmpRows(11, 7, 8)),                    // OS/2 core header
        Bmp(12, 11, 7, 24, 0, 0, {}, BmpRows(11, 7, 24)),
        Bmp(40, 17, 4, 1, 0, 2, {}, BmpRows(17, 4, 1)),
    };
}

// Values a reader must bound: near 0, near the file's size, near every integer limit.
quint64 Edge(QRandomGenerator& random, qint64 size) {
    const quint64 values[] = {0,
                              1,
                              2,
                              quint64(size) - 1,
                              quint64(size),
                              quint64(size) + 1,
                              0x7FFF,
                              0xFFFF,
                              0x7FFFFFFF,
                              0xFFFFFFFF,
                              0xFFFFFFF8,
                              quint64(std::numeric_limits<qint64>::max()),
                              quint64(std::numeric_limits<qint64>::max()) - 7,
                              std::numeric_limits<quint64>::max(),
                              std::numeric_limits<quint64>::max() - 7,
                              random.generate64()};
    return values[random.bounded(int(std::size(values)))];
}

QByteArray Mutate(QByteArray bytes, QRandomGenerator& random) {
    const int steps = 1 + random.bounded(6);
    for (int s = 0; s < steps && !bytes.isEmpty(); ++s) {
        const int at = random.bounded(int(bytes.size()));
        switch (random.bounded(6)) {
        case 0: bytes[at] = char(bytes[at] ^ (1 << random.bounded(8))); break;
        case 1: bytes[at] = char(random.bounded(256)); break;
        case 2: bytes.truncate(std::max(1, at)); break;
        case 3: bytes.insert(at, QByteArray(1 + random.bounded(64), char(random.bounded(256)))); break;
        default: {
            const int n = 1 << (1 + random.bounded(3)); // 2, 4 or 8 bytes
            if (at + n > bytes.size()) break;
            bytes.replace(at, n, Bytes(Edge(random, bytes.size()), n, random.bounded(2) == 0));
            break;
        }
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the program's start-up hooks expect the widgets' application
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 3000;
    const quint32 seed = argc > 2 ? QByteArray(argv[2]).toUInt() : 1;
    InitPictureReading();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QList<QByteArray> seeds = Seeds();
    QRandomGenerator random(seed);
    int sound = 0, decoded = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes = Mutate(seeds[i % seeds.size()], random);
        const QString path = dir.filePath(QString("f%1").arg(i % 16));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return 1;
        file.close();
        const FolderItem item(path);
        const PictureHeader fromBytes = ReadPictureHeaderFromBytes(bytes);
        const PictureHeader fromFile = ReadPictureHeader(path);
        if (fromBytes.sound != fromFile.sound || fromBytes.size != fromFile.size) {
            std::fprintf(stderr, "file %d: the two header reads differ\n", i);
            return 2;
        }
        sound += ProbePicture(item).ok;
        decoded += !OpenAsPictureAtLeast(item, {8, 8}).picture.isNull();
        OpenAsPictureScaled(item, 24);
    }
    std::printf("%d files from %lld seeds (seed %u): %d with a sound header, %d decoded, %.1f s\n",
                count, qlonglong(seeds.size()), seed, sound, decoded, clock.elapsed() / 1000.0);
    return 0;
}
