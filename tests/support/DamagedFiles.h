// Picture files whose data ends early or breaks midway, made in code: their headers are sound, so
// a folder read lists them, and what decodes of them is only part of the picture.
#pragma once

#include "platform/PictureDamage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>

#include <gif_lib.h>

#include <vector>

namespace testsupport {

struct DamagedFile {
    QString name;
    QByteArray bytes;
    platform::PictureDamage damage;
    bool picture; // part of the picture decodes
};

// Smooth bands with fine grain, so that every format spends bytes on every row.
inline QImage DamagedPattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 26);
            image.setPixel(x, y, qRgb((x * 3 + grain) % 256, (y * 5 + grain) % 256, 90 + grain));
        }
    return image;
}

inline QByteArray QtEncoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

// A grey TIFF whose directory comes first and whose strips follow it, as cameras and scanners
// write them: cut short, it keeps its header and loses its last strips.
inline QByteArray GreyTiff(QSize size, int rowsPerStrip) {
    const auto put16 = [](QByteArray& b, quint32 v) { b += char(v & 0xFF); b += char(v >> 8); };
    const auto put32 = [&](QByteArray& b, quint32 v) { put16(b, v & 0xFFFF); put16(b, v >> 16); };
    const int strips = (size.height() + rowsPerStrip - 1) / rowsPerStrip;
    const int entries = 9;
    const quint32 arrays = 8 + 2 + entries * 12 + 4;
    const quint32 data = arrays + quint32(strips) * 8;
    QByteArray b("II*\0", 4);
    put32(b, 8);
    put16(b, entries);
    const auto entry = [&](quint32 tag, quint32 type, quint32 count, quint32 value) {
        put16(b, tag);
        put16(b, type);
        put32(b, count);
        if (type == 3 && count == 1) {
            put16(b, value);
            put16(b, 0);
        } else {
            put32(b, value);
        }
    };
    entry(256, 3, 1, quint32(size.width()));
    entry(257, 3, 1, quint32(size.height()));
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);  // no compression
    entry(262, 3, 1, 1);  // black is zero
    entry(273, 4, quint32(strips), arrays);
    entry(277, 3, 1, 1);
    entry(278, 3, 1, quint32(rowsPerStrip));
    entry(279, 4, quint32(strips), arrays + quint32(strips) * 4);
    put32(b, 0);
    for (int s = 0; s < strips; ++s)
        put32(b, data + quint32(s * rowsPerStrip * size.width()));
    for (int s = 0; s < strips; ++s)
        put32(b, quint32(std::min(rowsPerStrip, size.height() - s * rowsPerStrip) * size.width()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            b += char((x * 7 + y * 3) & 0xFF);
    return b;
}

inline int GifWriteTo(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
    return n;
}

// A GIF of one frame, 16 colours, no extension, written by giflib's encoder.
inline QByteArray SmallGif(QSize size) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWriteTo, &error);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(16, nullptr);
    for (int i = 0; i < 16; ++i)
        map->Colors[i] = {GifByteType(i * 16), GifByteType(255 - i * 16), GifByteType(i * 5)};
    bool ok = EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, nullptr) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(size_t(size.width()));
    quint32 state = 7;
    for (int y = 0; ok && y < size.height(); ++y) {
        for (GifPixelType& p : line) {
            state = state * 1664525u + 1013904223u;
            p = GifPixelType(state >> 28);
        }
        ok = EGifPutLine(gif, line.data(), size.width()) == GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : QByteArray();
}

// The same GIF with the LZW code size of its frame set to value (at most 8 is valid).
inline QByteArray GifWithCodeSize(QByteArray gif, int value) {
    const int table = (uchar(gif[10]) & 0x80) ? 3 * (1 << ((uchar(gif[10]) & 7) + 1)) : 0;
    const int descriptor = 13 + table;
    if (gif.size() <= descriptor + 10 || gif[descriptor] != ',') return {};
    gif[descriptor + 10] = char(value);
    return gif;
}

// A JPEG whose scan data holds a restart marker halfway, where none belongs: the rest of its scan
// never decodes.
inline QByteArray JpegBrokenMidway(QByteArray jpeg) {
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    if (scan < 0) return {};
    qsizetype at = scan + (jpeg.size() - scan) / 2;
    while (at < jpeg.size() - 4 && (uchar(jpeg[at - 1]) == 0xFF || uchar(jpeg[at]) == 0xFF))
        ++at;
    jpeg[at] = char(0xFF);
    jpeg[at + 1] = char(0xD3);
    return jpeg;
}

// A progressive JPEG whose second scan names a component its frame lacks: libjpeg gives up while
// it reads the scans, before any row is out.
inline QByteArray JpegWithBrokenScan(QByteArray jpeg) {
    const qsizetype second = jpeg.indexOf("\xFF\xDA", jpeg.indexOf("\xFF\xDA") + 2);
    if (second < 0) return {};
    jpeg[second + 5] = char(99); // the scan's first component selector
    return jpeg;
}

// Every reader's damaged files; each name tells its format by its extension.
inline QList<DamagedFile> DamagedFiles() {
    using platform::PictureDamage;
    const QImage pattern = DamagedPattern({160, 120});
    const auto half = [](const QByteArray& whole) { return whole.left(whole.size() / 2); };
    const QByteArray jpeg = QtEncoded(pattern, "jpeg");
    const QByteArray gif = SmallGif({64, 48});
    return {
        {"cut.jpg", half(jpeg), PictureDamage::EndsEarly, true},
        {"cut-progressive.jpg", half(QtEncoded(pattern, "jpeg", true)), PictureDamage::EndsEarly,
         true},
        {"broken.jpg", JpegBrokenMidway(jpeg), PictureDamage::Corrupt, true},
        {"broken-scan.jpg", JpegWithBrokenScan(QtEncoded(pattern, "jpeg", true)),
         PictureDamage::Corrupt, false},
        {"cut.png", half(QtEncoded(pattern, "png")), PictureDamage::EndsEarly, true},
        {"cut.tiff", half(GreyTiff({64, 48}, 8)), PictureDamage::EndsEarly, true},
        {"cut.gif", half(gif), PictureDamage::EndsEarly, true},
        {"codesize.gif", GifWithCodeSize(gif, 12), PictureDamage::Corrupt, false},
        {"cut.bmp", half(QtEncoded(pattern, "bmp")), PictureDamage::EndsEarly, true},
    };
}

} // namespace testsupport
