// Picture files no one should trust, made in code: headers that claim far more pixels than
// their data holds.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QSize>

#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

// A small JPEG whose frame header claims size: its scan ends long before such a picture would.
inline QByteArray JpegClaiming(QSize size) {
    QImage noise(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            noise.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!noise.save(&buffer, "JPEG", 90)) return {};
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0) return {};
    // Marker, length, precision, then height and width, big-endian.
    QDataStream out(&jpeg, QIODevice::ReadWrite);
    out.device()->seek(frame + 5);
    out << quint16(size.height()) << quint16(size.width());
    return jpeg;
}

inline quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray PngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    const QByteArray typed = QByteArray(type) + data;
    out.writeRawData(typed.constData(), int(typed.size()));
    out << Crc32(typed);
    return chunk;
}

// A grey PNG of zeros whose header claims size; its data holds the first rows only, as the
// whole of them would take seconds to compress.
inline QByteArray PngOfZerosClaiming(QSize size) {
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << quint32(size.width()) << quint32(size.height());
    out << quint8(8) << quint8(0) << quint8(0) << quint8(0) << quint8(0); // 8-bit grey
    const QByteArray rows(qsizetype(size.width() + 1) * 4, '\0');
    const QByteArray zlib = qCompress(rows).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

// A GIF of 35 bytes claiming size: a two-colour table and one pixel of data.
inline QByteArray GifClaiming(QSize size) {
    QByteArray gif("GIF89a");
    QDataStream out(&gif, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(size.width()) << quint16(size.height()) << quint8(0x80) << quint8(0)
        << quint8(0); // two-colour table follows
    out << quint8(0) << quint8(0) << quint8(0) << quint8(255) << quint8(255) << quint8(255);
    out << quint8(0x2C) << quint16(0) << quint16(0) << quint16(size.width())
        << quint16(size.height()) << quint8(0);                                 // image descriptor
    out << quint8(2) << quint8(2) << quint8(0x44) << quint8(0x01) << quint8(0); // clear, 0, end
    out << quint8(0x3B);
    return gif;
}

// An 8-bit BMP of run-length data claiming size: runs of 255 pixels, dataBytes of them in all,
// then the end of the picture.
inline QByteArray RleBmpClaiming(QSize size, int dataBytes) {
    QByteArray runs;
    for (int i = 0; i + 4 <= dataBytes; i += 2)
        runs.append(char(255)).append(char(0));
    runs.append(char(0)).append(char(1));
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    const quint32 offset = 14 + 40 + 8;
    out << quint32(offset + runs.size()) << quint32(0) << offset;
    out << quint32(40) << qint32(size.width()) << qint32(size.height());   // info header
    out << quint16(1) << quint16(8) << quint32(1) << quint32(runs.size()); // 8-bit, RLE8
    out << qint32(2835) << qint32(2835) << quint32(2) << quint32(0);
    out << quint32(0) << quint32(0x00FFFFFF); // black, white
    out.writeRawData(runs.constData(), int(runs.size()));
    return bmp;
}

// A progressive JPEG of size with components (1 grey, 3 colour) of many scans: each
// coefficient of each component in a scan of its own, in levels steps of successive
// approximation, so components x levels x 64 scans in all. Empty when libjpeg refuses.
QByteArray ProgressiveJpeg(QSize size, int components, int levels);

// A JPEG written by libjpeg, grey (1 component), RGB (3) or CMYK (4: libjpeg writes Adobe's
// marker unless settings say otherwise), at quality, with settings applied
// after libjpeg's defaults (a scan script, arithmetic coding) and each sample from sample.
// Empty when libjpeg refuses.
QByteArray EncodeJpeg(QSize size, int components, int quality,
                      const std::function<void(jpeg_compress_struct&)>& settings,
                      const std::function<JSAMPLE(int x, int y, int c)>& sample);

// Whether libjpeg reads the JPEG's header up to its first scan (jpeg_read_header), its warnings
// unheard: what the program's listing must agree with.
bool LibjpegReadsHeader(const QByteArray& jpeg);

// libjpeg's own words when it refuses the JPEG's header; empty when it reads it.
QString LibjpegHeaderRefusal(const QByteArray& jpeg);

// libjpeg's own words when it refuses the JPEG's header or the start of its decode (asked for
// 32-bit pixels, or inks), where a progressive file's scans are all read; empty when it starts.
QString LibjpegStartRefusal(const QByteArray& jpeg);

// A JPEG of channels (2, or 5 to 10) that libjpeg writes and opens but gives in no colours:
// each channel in a scan of its own, as one scan holds four at most.
inline QByteArray JpegOfChannels(QSize size, int channels) {
    std::vector<jpeg_scan_info> scans(static_cast<size_t>(channels));
    return EncodeJpeg(
        size, channels, 90,
        [&scans](jpeg_compress_struct& info) {
            info.in_color_space = JCS_UNKNOWN;
            jpeg_set_colorspace(&info, JCS_UNKNOWN);
            for (int c = 0; c < int(scans.size()); ++c) {
                scans[size_t(c)] = {};
                scans[size_t(c)].comps_in_scan = 1;
                scans[size_t(c)].component_index[0] = c;
                scans[size_t(c)].Se = DCTSIZE2 - 1;
            }
            info.scan_info = scans.data();
            info.num_scans = int(scans.size());
        },
        [](int x, int y, int c) { return JSAMPLE((x * 4 + y * 5 + c * 40) % 256); });
}

// A colour JPEG whose frame header says its three channels are sampled h x v as given (its
// data is written for libjpeg's own 2 x 2, 1 x 1, 1 x 1).
inline QByteArray JpegSampledAs(QSize size, QSize luma, QSize blue, QSize red) {
    QByteArray jpeg = EncodeJpeg(
        size, 3, 90, [](jpeg_compress_struct&) {},
        [](int x, int y, int c) { return JSAMPLE((x * 3 + y * 7 + c * 60) % 256); });
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0) return {};
    const QSize sampling[3] = {luma, blue, red};
    for (int c = 0; c < 3; ++c)
        jpeg[frame + 11 + 3 * c] = char(sampling[c].width() << 4 | sampling[c].height());
    return jpeg;
}

// A 24-bit BMP header claiming size, with no pixel data at all.
inline QByteArray BmpClaiming(QSize size) {
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54) << quint32(0) << quint32(54);                     // file size, offset
    out << quint32(40) << qint32(size.width()) << qint32(size.height()); // info header
    out << quint16(1) << quint16(24) << quint32(0) << quint32(0);
    out << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bmp;
}
} // namespace testsupport
