// Picture files whose data ends early or breaks midway, made in code: their headers are sound, so
// a folder read lists them, and what decodes of them is only part of the picture.
#pragma once

#include "platform/PictureDamage.h"
#include "support/HandCodedJpeg.h"
#include "support/UntrustedFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>

#include <gif_lib.h>

#include <cmath>
#include <functional>
#include <utility>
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

// Soft gradients: a photo of sky and haze, a few bytes a block.
inline QImage SmoothPattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / size.width(), y * 255 / size.height(),
                                128 + int(60 * std::sin(x * 0.03) * std::cos(y * 0.02))));
    return image;
}

// Bytes from a fixed generator, the same on every run; never 0xFF, so that no marker stands
// among them: only a scan that loses its way in them tells.
inline QByteArray GarbledBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    quint32 state = 99;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char((state >> 24) % 255);
    }
    return bytes;
}

// The JPEG with bytes laid over the middle of its scan data, as where a card lost a sector or a
// transfer garbled a block: the rest of the data and the end marker stay.
inline QByteArray JpegOverwrittenMidway(QByteArray jpeg, const QByteArray& over) {
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    if (scan < 0 || end - scan < 3 * over.size()) return {};
    jpeg.replace((scan + end - over.size()) / 2, over.size(), over);
    return jpeg;
}

// The JPEG with bytes between its header's segments, before its quantization tables, as some
// writers leave them: libjpeg passes over them (a stuffed zero too) with a warning and decodes the
// picture whole.
inline QByteArray JpegWithStrayHeaderBytes(QByteArray jpeg,
                                           const QByteArray& bytes = QByteArray("\x12\x34", 2)) {
    const qsizetype tables = jpeg.indexOf("\xFF\xDB");
    if (tables < 0) return {};
    return jpeg.insert(tables, bytes);
}

// Where the data of the JPEG's scan-th scan (from 0) begins and ends: after its header, up to the
// first marker that is neither a stuffed 0xFF nor a restart.
inline std::pair<qsizetype, qsizetype> JpegScanData(const QByteArray& jpeg, int scan) {
    qsizetype header = -2;
    for (int i = 0; i <= scan; ++i)
        if ((header = jpeg.indexOf("\xFF\xDA", header + 2)) < 0) return {-1, -1};
    const qsizetype begin = header + 2 + (uchar(jpeg[header + 2]) << 8 | uchar(jpeg[header + 3]));
    qsizetype end = begin;
    while ((end = jpeg.indexOf('\xFF', end)) >= 0 && end + 1 < jpeg.size()) {
        const uchar next = uchar(jpeg[end + 1]);
        if (next != 0x00 && (next < 0xD0 || next > 0xD7)) return {begin, end};
        end += 2;
    }
    return {-1, -1};
}

// Where the JPEG's restart marker nearest after its middle stands.
inline qsizetype JpegRestartMarker(const QByteArray& jpeg) {
    for (qsizetype at = jpeg.indexOf('\xFF', jpeg.size() / 2); at >= 0 && at + 1 < jpeg.size();
         at = jpeg.indexOf('\xFF', at + 1))
        if (uchar(jpeg[at + 1]) >= 0xD0 && uchar(jpeg[at + 1]) <= 0xD7) return at;
    return -1;
}

// The JPEG with bytes slipped into its data about back bytes before the marker at end (a scan's
// end or a restart marker), as a reader that read a few bytes twice leaves them: the scan loses
// its way there, and ends before its data does.
inline QByteArray JpegWithBytesSlippedIn(QByteArray jpeg, qsizetype end, int back,
                                         const QByteArray& bytes) {
    if (end < back + 1) return {};
    qsizetype at = end - back;
    while (at < end && (uchar(jpeg[at - 1]) == 0xFF || uchar(jpeg[at]) == 0xFF))
        ++at;
    return jpeg.insert(at, bytes);
}

// Where the JPEG's scan-th scan (from 0) has its header.
inline qsizetype JpegScanHeader(const QByteArray& jpeg, int scan) {
    qsizetype header = -2;
    for (int i = 0; i <= scan; ++i)
        if ((header = jpeg.indexOf("\xFF\xDA", header + 2)) < 0) return -1;
    return header;
}

// The JPEG with the successive approximation byte of its scan-th scan's header (the last of the
// segment) set to value, as a flipped bit or a garbled sector leaves it.
inline QByteArray JpegWithScanApproximation(QByteArray jpeg, int scan, int value) {
    const qsizetype header = JpegScanHeader(jpeg, scan);
    if (header < 0 || header + 4 > jpeg.size()) return {};
    const int length = uchar(jpeg[header + 2]) << 8 | uchar(jpeg[header + 3]);
    jpeg[header + 1 + length] = char(value);
    return jpeg;
}

// A segment of the JPEG's header: its marker, its length, its body.
inline QByteArray JpegSegment(uchar marker, const QByteArray& body) {
    QByteArray segment;
    segment += char(0xFF);
    segment += char(marker);
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    return segment + body;
}

// The JPEG with bytes, then a segment, inserted at before (the end marker, or a scan's header).
inline QByteArray JpegWithSegmentAt(QByteArray jpeg, qsizetype before, const QByteArray& bytes,
                                    const QByteArray& segment) {
    if (before < 0) return {};
    return jpeg.insert(before, bytes + segment);
}

inline QByteArray JpegComment() {
    return JpegSegment(0xFE, "written after its scans");
}

// The JPEG cut where its last scan would begin: every row has come, but not all of its data.
inline QByteArray JpegWithoutLastScan(const QByteArray& jpeg) {
    return jpeg.left(jpeg.lastIndexOf("\xFF\xDA"));
}

// A JPEG whose header libjpeg reads, but which it refuses when a decode starts, before any of
// its data, or at the file's end; with libjpeg's words.
struct RefusedJpegFile {
    QString name;
    QByteArray bytes;
    QString words;
};

// The JPEG with the quantization table its frame gives channel (from 0) set to table.
inline QByteArray JpegWithFrameQuantTable(QByteArray jpeg, int channel, int table) {
    qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0) frame = jpeg.indexOf("\xFF\xC2");
    if (frame < 0) return {};
    jpeg[frame + 10 + 3 * channel + 2] = char(table);
    return jpeg;
}

// The JPEG with the Huffman tables (DC in the high half, AC in the low) its first scan gives
// channel (its place in the scan) set to tables.
inline QByteArray JpegWithScanTables(QByteArray jpeg, int channel, int tables) {
    const qsizetype header = JpegScanHeader(jpeg, 0);
    if (header < 0) return {};
    jpeg[header + 6 + 2 * channel] = char(tables);
    return jpeg;
}

// The kinds libjpeg refuses only at the start of a decode (a table the first scan names that no
// segment defined, a Huffman table that gives no code, progressive parameters out of bounds), and
// a file whose bytes end before its first scan, after its frame or before it.
inline QList<RefusedJpegFile> JpegsRefusedAtStart() {
    const QImage pattern = DamagedPattern({64, 48});
    const QByteArray jpeg = QtEncoded(pattern, "jpeg");
    const QByteArray progressive = QtEncoded(pattern, "jpeg", true);
    // Three codes of one bit each: more than one bit holds.
    QByteArray counts(16, '\0');
    counts[0] = 3;
    const QByteArray bogusTable = JpegSegment(0xC4, QByteArray(1, '\0') + counts + "\x00\x01\x02");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    return {
        {"quantization table undefined.jpg", JpegWithFrameQuantTable(jpeg, 0, 3),
         "Quantization table 0x03 was not defined"},
        {"Huffman table undefined.jpg", JpegWithScanTables(jpeg, 0, 0x22),
         "Huffman table 0x02 was not defined"},
        {"Huffman table bogus.jpg",
         JpegWithSegmentAt(jpeg, JpegScanHeader(jpeg, 0), {}, bogusTable),
         "Bogus Huffman table definition"},
        {"progressive parameters.jpg", JpegWithScanApproximation(progressive, 0, 0x0E),
         "Invalid progressive parameters Ss=0 Se=0 Ah=0 Al=14"},
        {"ends after its frame.jpg", jpeg.left(JpegScanHeader(jpeg, 0)),
         "Invalid JPEG file structure: missing SOS marker"},
        {"ends before its frame.jpg", jpeg.left(frame), "JPEG datastream contains no image"},
    };
}

// The pattern in colour as libjpeg writes it, with settings (a scan script, arithmetic coding).
inline QByteArray PatternJpeg(QSize size, const std::function<void(jpeg_compress_struct&)>& settings) {
    const QImage pattern = DamagedPattern(size);
    return EncodeJpeg(size, 3, 90, settings, [&pattern](int x, int y, int c) {
        const QRgb pixel = pattern.pixel(x, y);
        return JSAMPLE(c == 0 ? qRed(pixel) : c == 1 ? qGreen(pixel) : qBlue(pixel));
    });
}

// Every reader's damaged files; each name tells its format by its extension.
inline QList<DamagedFile> DamagedFiles() {
    using platform::PictureDamage;
    const QImage pattern = DamagedPattern({160, 120});
    const auto half = [](const QByteArray& whole) { return whole.left(whole.size() / 2); };
    const auto third = [](const QByteArray& whole) { return whole.left(whole.size() / 3); };
    const QByteArray jpeg = QtEncoded(pattern, "jpeg");
    const QByteArray gif = SmallGif({64, 48});
    const QByteArray photo = QtEncoded(DamagedPattern({640, 480}), "jpeg");
    const QByteArray progressive = QtEncoded(pattern, "jpeg", true);
    const QByteArray restarts =
        PatternJpeg({160, 120}, [](jpeg_compress_struct& info) { info.restart_interval = 4; });
    const QByteArray stray = JpegWithStrayHeaderBytes(photo);
    const QByteArray progressiveArithmetic =
        PatternJpeg({160, 120}, [](jpeg_compress_struct& info) {
            info.arith_code = TRUE;
            jpeg_simple_progression(&info);
        });
    static const jpeg_scan_info componentScans[] = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    return {
        {"cut.jpg", half(jpeg), PictureDamage::EndsEarly, true},
        {"cut-progressive.jpg", half(QtEncoded(pattern, "jpeg", true)), PictureDamage::EndsEarly,
         true},
        // Every row comes from the scans before the missing one, coarser than the file's.
        {"last-scan-missing-progressive.jpg", JpegWithoutLastScan(QtEncoded(pattern, "jpeg", true)),
         PictureDamage::EndsEarly, true},
        {"last-scan-missing-sequential.jpg",
         JpegWithoutLastScan(PatternJpeg({160, 120},
                                         [](jpeg_compress_struct& info) {
                                             info.scan_info = componentScans;
                                             info.num_scans = 3;
                                         })),
         PictureDamage::EndsEarly, true},
        // Cut where libjpeg's arithmetic decoder says nothing of the bytes it lacks.
        {"cut-arithmetic.jpg",
         third(PatternJpeg({160, 120}, [](jpeg_compress_struct& info) { info.arith_code = TRUE; })),
         PictureDamage::EndsEarly, true},
        // The scan stops short of its data, or runs on into the end marker.
        {"lost-sector.jpg", JpegOverwrittenMidway(photo, QByteArray(4096, '\0')),
         PictureDamage::Corrupt, true},
        {"garbled-block.jpg", JpegOverwrittenMidway(photo, GarbledBytes(512)),
         PictureDamage::Corrupt, true},
        {"garbled-block-smooth.jpg",
         JpegOverwrittenMidway(QtEncoded(SmoothPattern({640, 480}), "jpeg"), GarbledBytes(512)),
         PictureDamage::Corrupt, true},
        {"broken.jpg", JpegBrokenMidway(jpeg), PictureDamage::Corrupt, true},
        // Bytes between the header's segments are no damage; the scans' are told as ever.
        {"stray-header-lost-sector.jpg", JpegOverwrittenMidway(stray, QByteArray(4096, '\0')),
         PictureDamage::Corrupt, true},
        {"stray-header-cut.jpg", half(stray), PictureDamage::EndsEarly, true},
        // Cut short where a copy or a download had set the file's length first: zeros to the end.
        {"cut-zero-filled.jpg", photo.left(photo.size() / 2) + QByteArray(photo.size() / 2, '\0'),
         PictureDamage::EndsEarly, true},
        // A scan that loses its way near its end leaves a few bytes of its data unread: before
        // the end marker, before a restart marker, before the next scan's tables.
        {"few-left-before-end.jpg",
         JpegWithBytesSlippedIn(photo, JpegScanData(photo, 0).second, 16, GarbledBytes(13)),
         PictureDamage::Corrupt, true},
        {"few-left-before-restart.jpg",
         JpegWithBytesSlippedIn(restarts, JpegRestartMarker(restarts), 8, GarbledBytes(5)),
         PictureDamage::Corrupt, true},
        {"few-left-between-scans-progressive.jpg",
         JpegWithBytesSlippedIn(progressive, JpegScanData(progressive, 1).second, 8,
                                GarbledBytes(13)),
         PictureDamage::Corrupt, true},
        {"broken-scan.jpg", JpegWithBrokenScan(progressive), PictureDamage::Corrupt, false},
        // A code no table holds, which the decoder's fast path, reading from memory, turns into
        // an end of block without a word; the scan goes on in step.
        {"bad-code-in-step.jpg", HandCodedJpeg{{128, 128}, HandFrame::Baseline, 100}.Bytes(),
         PictureDamage::Corrupt, true},
        // Scans that refine what no scan before them gave: libjpeg's "inconsistent progression".
        {"scan-header-damaged-progressive-arithmetic.jpg",
         JpegWithScanApproximation(progressiveArithmetic, 1, 0x00), PictureDamage::Corrupt, true},
        {"scan-header-damaged-progressive.jpg", JpegWithScanApproximation(progressive, 1, 0x00),
         PictureDamage::Corrupt, true},
        // Zeros a scan left before the next scan are its data, a comment between them or not;
        // bytes other than zeros before a comment after the last scan too.
        {"zeros-then-comment-between-scans-progressive.jpg",
         JpegWithSegmentAt(progressive, JpegScanHeader(progressive, 2), QByteArray(20, '\0'),
                           JpegComment()),
         PictureDamage::Corrupt, true},
        {"bytes-then-comment-after-scan.jpg",
         JpegWithSegmentAt(photo, photo.lastIndexOf("\xFF\xD9"), GarbledBytes(20), JpegComment()),
         PictureDamage::Corrupt, true},
        {"cut.png", half(QtEncoded(pattern, "png")), PictureDamage::EndsEarly, true},
        {"cut.tiff", half(GreyTiff({64, 48}, 8)), PictureDamage::EndsEarly, true},
        {"cut.gif", half(gif), PictureDamage::EndsEarly, true},
        {"codesize.gif", GifWithCodeSize(gif, 12), PictureDamage::Corrupt, false},
        {"cut.bmp", half(QtEncoded(pattern, "bmp")), PictureDamage::EndsEarly, true},
    };
}

// A picture file that is odd but whole, and the file it was made from.
struct OddFile {
    QString name;
    QByteArray bytes;
    QByteArray whole;
};

// Files whose every row and scan is whole: a JPEG without its end marker, with zero bytes of
// padding before it or before a comment or APP block after its last scan (of any length), with
// bytes between its header's segments (a stuffed zero too) or right after its start marker, data
// after a picture's end, a GIF without its trailer. Each name tells its format by its extension and
// is its own once saved as a JPEG.
inline QList<OddFile> OddButWholeFiles() {
    const QImage pattern = DamagedPattern({160, 120});
    const QByteArray jpeg = QtEncoded(pattern, "jpeg");
    const QByteArray progressive = QtEncoded(pattern, "jpeg", true);
    const QByteArray arithmetic =
        PatternJpeg({160, 120}, [](jpeg_compress_struct& info) { info.arith_code = TRUE; });
    const QByteArray png = QtEncoded(pattern, "png");
    const QByteArray gif = SmallGif({64, 48});
    const QByteArray bmp = QtEncoded(pattern, "bmp");
    const QByteArray tiff = GreyTiff({64, 48}, 8);
    const QByteArray after = GarbledBytes(1000);
    const auto padded = [](QByteArray file, int zeros) {
        return file.insert(file.size() - 2, zeros, '\0');
    };
    const auto paddedThen = [](const QByteArray& file, int zeros, const QByteArray& segment) {
        return JpegWithSegmentAt(file, file.size() - 2, QByteArray(zeros, '\0'), segment);
    };
    return {
        {"jpeg-no-end.jpg", jpeg.chopped(2), jpeg},
        {"progressive-no-end.jpg", progressive.chopped(2), progressive},
        {"jpeg-padded.jpg", padded(jpeg, 3), jpeg},
        {"progressive-padded.jpg", padded(progressive, 3), progressive},
        {"jpeg-padded-20.jpg", padded(jpeg, 20), jpeg},
        {"jpeg-padded-64.jpg", padded(jpeg, 64), jpeg},
        {"progressive-padded-4096.jpg", padded(progressive, 4096), progressive},
        {"arithmetic-padded-20.jpg", padded(arithmetic, 20), arithmetic},
        {"jpeg-padded-no-end.jpg", padded(jpeg, 20).chopped(2), jpeg},
        {"jpeg-stray-header.jpg", JpegWithStrayHeaderBytes(jpeg), jpeg},
        {"jpeg-stuffed-zero-header.jpg", JpegWithStrayHeaderBytes(jpeg, QByteArray("\xFF\x00", 2)),
         jpeg},
        {"jpeg-stray-after-start.jpg", QByteArray(jpeg).insert(2, '\0'), jpeg},
        // Zeros after the last scan, then a comment or an APP block: padding as before the end.
        {"jpeg-padded-comment.jpg", paddedThen(jpeg, 20, JpegComment()), jpeg},
        {"progressive-padded-app.jpg", paddedThen(progressive, 300, JpegSegment(0xE1, after)),
         progressive},
        {"arithmetic-padded-comment.jpg", paddedThen(arithmetic, 20, JpegComment()), arithmetic},
        {"jpeg-padded-comment-no-end.jpg", paddedThen(jpeg, 20, JpegComment()).chopped(2), jpeg},
        {"progressive-stray-header.jpg", JpegWithStrayHeaderBytes(progressive), progressive},
        {"jpeg-data-after.jpg", jpeg + after, jpeg},
        {"png-data-after.png", png + after, png},
        {"gif-no-trailer.gif", gif.chopped(1), gif},
        {"gif-data-after.gif", gif + after, gif},
        {"bmp-data-after.bmp", bmp + after, bmp},
        {"tiff-data-after.tiff", tiff + after, tiff},
    };
}

} // namespace testsupport
