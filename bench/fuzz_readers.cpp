// Mutated picture files through every reader of a file's head and every decode: seeds made in code
// (JPEG with EXIF and XMP, PNG, TIFF, BigTIFF, GIF, BMP), bytes flipped, cut and inserted, and
// whole numbers of 2, 4 or 8 bytes set to values near 0, the file's size and the integer limits.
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
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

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

QList<QByteArray> Seeds() {
    const QImage picture = Pattern({48, 32});
    const QByteArray jpeg = Encode(picture, "JPEG");
    const QByteArray xmp = Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x/>");
    const QByteArray gif("GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                         "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x02\x00\x02\x00\x00"
                         "\x02\x02\x44\x01\x00;",
                         44);
    return {
        jpeg.left(2) + Segment(0xE1, Exif(false)) + jpeg.mid(2),
        jpeg.left(2) + xmp + Segment(0xE1, Exif(true)) + jpeg.mid(2),
        Encode(picture, "PNG"),
        Encode(picture, "TIFF"),
        BigTiff(12, 8),
        gif,
        Encode(picture, "BMP"),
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
