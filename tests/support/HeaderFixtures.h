// Picture headers made byte by byte: TIFF and BigTIFF directories, EXIF blocks (either byte
// order, the orientation as a SHORT or a LONG), XMP, extended XMP and colour profile segments,
// and the smallest GIF, BMP, PNG and PICT heads. Offsets and lengths are the caller's, so a
// test can set them at or past a file's end.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace testsupport {

// Whole numbers of n bytes in a byte order.
inline QByteArray Bytes(quint64 value, int n, bool little) {
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[little ? i : n - 1 - i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

struct TiffEntry {
    quint16 tag;
    quint16 type; // 3 SHORT, 4 LONG
    quint64 value;
};

// A TIFF structure with one directory right after its header (or at directory, when given).
inline QByteArray TiffStructure(bool little, bool big, const QList<TiffEntry>& entries,
                                qint64 directory = -1) {
    QByteArray out = little ? "II" : "MM";
    if (big) {
        out += Bytes(43, 2, little) + Bytes(8, 2, little) + Bytes(0, 2, little);
        out += Bytes(directory < 0 ? 16 : quint64(directory), 8, little);
        out += Bytes(quint64(entries.size()), 8, little);
        for (const TiffEntry& e : entries) {
            out += Bytes(e.tag, 2, little) + Bytes(e.type, 2, little) + Bytes(1, 8, little);
            out += e.type == 3 ? Bytes(e.value, 2, little) + QByteArray(6, '\0')
                               : Bytes(e.value, 4, little) + QByteArray(4, '\0');
        }
        out += Bytes(0, 8, little);
        return out;
    }
    out += Bytes(42, 2, little) + Bytes(directory < 0 ? 8 : quint64(directory), 4, little);
    out += Bytes(quint64(entries.size()), 2, little);
    for (const TiffEntry& e : entries) {
        out += Bytes(e.tag, 2, little) + Bytes(e.type, 2, little) + Bytes(1, 4, little);
        out += e.type == 3 ? Bytes(e.value, 2, little) + QByteArray(2, '\0')
                           : Bytes(e.value, 4, little);
    }
    out += Bytes(0, 4, little);
    return out;
}

// A JPEG segment: marker, big-endian length, data.
inline QByteArray Segment(uchar marker, const QByteArray& data) {
    return QByteArray("\xFF", 1) + char(marker) + Bytes(quint64(data.size() + 2), 2, false) + data;
}

inline QByteArray ExifSegment(const QByteArray& tiff) {
    return Segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

// An EXIF block holding only the orientation, stored as a SHORT (3) or a LONG (4).
inline QByteArray ExifOrientationSegment(quint64 orientation, bool little, quint16 type) {
    return ExifSegment(TiffStructure(little, false, {{274, type, orientation}}));
}

inline QByteArray XmpSegment() {
    return Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                             "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>");
}

// Extended XMP: count segments of the most an APP1 holds, each a part of one long packet.
inline QByteArray ExtendedXmpSegments(int count) {
    const QByteArray head = QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) +
                            QByteArray("0123456789ABCDEF0123456789ABCDEF");
    const int part = 65533 - int(head.size()) - 8;
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += Segment(0xE1, head + Bytes(quint64(part) * count, 4, false) +
                                 Bytes(quint64(part) * i, 4, false) + QByteArray(part, 'x'));
    return out;
}

// A colour profile of bytes in APP2 segments of the most each holds.
inline QByteArray IccSegments(qint64 bytes) {
    const int part = 65533 - 14;
    const int count = int((bytes + part - 1) / part);
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const int n = int(std::min<qint64>(part, bytes - qint64(i) * part));
        out += Segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + char(i + 1) + char(count) +
                                 QByteArray(n, char(i)));
    }
    return out;
}

// A JPEG of picture with segments put right after its start marker.
inline QByteArray JpegWith(const QImage& picture, const QByteArray& segments, int quality = 95) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", quality)) return {};
    // Qt writes a JFIF APP0 first; the segments go before it, as cameras put theirs.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

} // namespace testsupport
