// Picture files no one should trust, made in code: headers that claim far more pixels than
// their data holds.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QSize>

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
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", zlib) + PngChunk("IEND", {});
}

// A 24-bit BMP header claiming size, with no pixel data at all.
inline QByteArray BmpClaiming(QSize size) {
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54) << quint32(0) << quint32(54);                   // file size, offset
    out << quint32(40) << qint32(size.width()) << qint32(size.height()); // info header
    out << quint16(1) << quint16(24) << quint32(0) << quint32(0);
    out << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bmp;
}
} // namespace testsupport
