#include "platform/PictureHeader.h"

#include "platform/FileOps.h"
#include "platform/RowDecoders.h"

#include <QBuffer>
#include <QImageReader>

#include <array>
#include <csetjmp>
#include <functional>

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

namespace platform {
namespace {

// The file's head, read in blocks as the header walk asks for it, from the file or from its bytes
// in memory. What the walk asks for is counted against MaxHeaderBytes, what is read against
// MaxHeaderReadBytes; a segment passed over is neither.
class Head {
public:
    explicit Head(FileHead& file) : m_file(&file), m_size(file.Size()) {}
    explicit Head(const QByteArray& bytes) : m_bytes(&bytes), m_size(bytes.size()) {}

    // n bytes at offset into out; false when they do not lie in the file, could not be read
    // (error is then set) or the walk has used its allowance.
    bool Get(quint64 offset, quint64 n, QByteArray& out) {
        if (!InFile(offset, n, m_size)) {
            ranOut = true;
            return false;
        }
        if (n > quint64(MaxHeaderBytes - m_needed)) return false;
        m_needed += qint64(n);
        if (!Holds(offset, n)) {
            const qint64 want = std::min<qint64>(std::max<qint64>(qint64(n), kBlock),
                                                 m_size - qint64(offset));
            if (want > MaxHeaderReadBytes - m_read) return false;
            m_read += want;
            m_at = qint64(offset);
            if (m_bytes) {
                m_block = QByteArray::fromRawData(m_bytes->constData() + m_at, qsizetype(want));
            } else {
                const FileResult read = m_file->Read(m_at, want, m_block);
                if (!read) {
                    m_at = -1;
                    error = read.reason;
                    return false;
                }
            }
            // A file cut short since it was opened.
            if (!Holds(offset, n)) return false;
        }
        out = m_block.mid(qsizetype(offset - quint64(m_at)), qsizetype(n));
        return true;
    }

    // Where the first byte of that value lies at or after offset, looked for in the block held,
    // then a block at a time past it; false when none does within the file and the walk's
    // allowance. A byte or two between segments costs no read, and counts as what was looked at.
    bool Find(quint64 offset, char value, quint64& found) {
        QByteArray first;
        while (offset < quint64(m_size)) {
            if (!Get(offset, 1, first)) return false;
            const qsizetype from = qsizetype(offset - quint64(m_at));
            const qsizetype at = m_block.indexOf(value, from);
            const qsizetype end = at >= 0 ? at + 1 : m_block.size();
            const qint64 lookedAt = qint64(end - from) - 1; // its first byte counted by Get
            if (lookedAt > MaxHeaderBytes - m_needed) return false;
            m_needed += lookedAt;
            if (at >= 0) {
                found = quint64(m_at) + quint64(at);
                return true;
            }
            offset = quint64(m_at) + quint64(m_block.size());
        }
        ranOut = true;
        return false;
    }

    qint64 Size() const { return m_size; }

    QString error;
    bool ranOut = false; // something was asked past the file's end

private:
    bool Holds(quint64 offset, quint64 n) const {
        return m_at >= 0 && offset >= quint64(m_at) &&
               InFile(offset - quint64(m_at), n, m_block.size());
    }

    // Small enough that a segment passed over is hardly read: its marker and length are what the
    // walk needs, and the next block is read where the next segment starts.
    static constexpr qint64 kBlock = 4 * 1024;
    FileHead* m_file = nullptr;
    const QByteArray* m_bytes = nullptr;
    qint64 m_size = 0;
    QByteArray m_block;
    qint64 m_at = -1;
    qint64 m_needed = 0;
    qint64 m_read = 0;
};

quint32 Big16(const QByteArray& b, int at) {
    return quint32(uchar(b[at])) << 8 | uchar(b[at + 1]);
}
quint32 Big32(const QByteArray& b, int at) {
    return Big16(b, at) << 16 | Big16(b, at + 2);
}
quint32 Little16(const QByteArray& b, int at) {
    return quint32(uchar(b[at + 1])) << 8 | uchar(b[at]);
}
quint32 Little32(const QByteArray& b, int at) {
    return Little16(b, at + 2) << 16 | Little16(b, at);
}

// The picture the way up: orientations 5 to 8 turn it a quarter.
QSize Oriented(QSize stored, int orientation) {
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

// A value out of TIFF's eight is no orientation: the picture stands as stored.
int KnownOrientation(quint64 value) {
    return value >= 1 && value <= 8 ? int(value) : 1;
}

// ---- TIFF structure, in a TIFF file or a JPEG's EXIF block: the first directory's width, height
// and orientation.

using Reader = std::function<bool(quint64 offset, quint64 n, QByteArray& out)>;

struct TiffFields {
    quint64 width = 0;
    quint64 height = 0;
    int orientation = 1;
};

bool ReadTiffDirectory(const Reader& read, TiffFields& fields) {
    QByteArray b;
    if (!read(0, 16, b) && !read(0, 8, b)) return false;
    const bool little = b.startsWith("II");
    if (!little && !b.startsWith("MM")) return false;
    const auto u16 = [little](const QByteArray& d, int at) {
        return little ? Little16(d, at) : Big16(d, at);
    };
    const auto u32 = [little](const QByteArray& d, int at) {
        return little ? Little32(d, at) : Big32(d, at);
    };
    const auto u64 = [&](const QByteArray& d, int at) {
        const quint64 low = u32(d, little ? at : at + 4);
        const quint64 high = u32(d, little ? at + 4 : at);
        return high << 32 | low;
    };
    const quint32 magic = u16(b, 2);
    const bool big = magic == 43;
    if (magic != 42 && !big) return false;
    if (big && b.size() < 16) return false;
    const quint64 directory = big ? u64(b, 8) : u32(b, 4);
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    // The reader has checked the count lies in the file: past it, the entries' offset cannot wrap.
    if (!read(directory, countBytes, b)) return false;
    const quint64 count = big ? u64(b, 0) : u16(b, 0);
    if (count == 0 || count > 4096) return false;
    QByteArray entries;
    if (!read(directory + countBytes, count * entryBytes, entries)) return false;
    for (int e = 0; e < int(count); ++e) {
        const int at = e * entryBytes;
        const quint32 tag = u16(entries, at);
        const quint32 type = u16(entries, at + 2);
        const quint64 values = big ? u64(entries, at + 4) : u32(entries, at + 4);
        const int value = at + (big ? 12 : 8);
        if (values != 1) continue;
        quint64 number = 0;
        if (type == 3) // SHORT
            number = u16(entries, value);
        else if (type == 4) // LONG
            number = u32(entries, value);
        else if (type == 16 && big) // LONG8
            number = u64(entries, value);
        else
            continue;
        if (tag == 256) fields.width = number;
        if (tag == 257) fields.height = number;
        if (tag == 274) fields.orientation = KnownOrientation(number);
    }
    return true;
}

// ---- JPEG: the markers up to the first scan's header, skipping the segments not needed.

bool DecodedSof(uchar marker) {
    // Baseline, extended, progressive, each with Huffman or arithmetic coding: what libjpeg
    // decodes. Lossless and hierarchical frames it does not.
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

bool LosslessSof(uchar marker) {
    return marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
}

// Frames libjpeg refuses at their marker: hierarchical ones and JPG. (Lossless ones too, but
// those are told by their kind.)
bool RefusedSof(uchar marker) {
    return marker == 0xC5 || marker == 0xC6 || marker == 0xC8 || marker == 0xCD || marker == 0xCE;
}

// Segments libjpeg passes over whatever their length says: APP blocks, comments, DNL. Given a
// length under 2, it reads on right after it.
bool PassedOverSegment(uchar marker) {
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
}

// The markers libjpeg's header reader knows; any other (DHP, EXP, the reserved ones) it refuses.
bool KnownMarker(uchar marker) {
    return (marker >= 0xC0 && marker <= 0xCF) || marker == 0xDA || marker == 0xDB ||
           marker == 0xDD || PassedOverSegment(marker);
}

// libjpeg's own words for one of its refusals, from its message table.
QString LibjpegWords(int code, int first = 0, int second = 0) {
    jpeg_error_mgr errors;
    jpeg_std_error(&errors);
    errors.msg_code = code;
    errors.msg_parm.i[0] = first;
    errors.msg_parm.i[1] = second;
    jpeg_common_struct common{}; // the message is made from the error manager alone
    common.err = &errors;
    char text[JMSG_LENGTH_MAX] = {};
    errors.format_message(&common, text);
    return QString::fromLatin1(text);
}

// A table segment's body checked as libjpeg reads it: the refusal's message code and its
// parameters, or 0 when it takes the segment. remaining is the segment's length less its own two
// bytes; body holds them, and for DAC the byte after them, which an odd length makes it read.
struct Refusal {
    int code = 0;
    int first = 0;
    int second = 0;
};

Refusal CheckHuffmanTables(const QByteArray& body, qint64 remaining) {
    int at = 0;
    while (remaining > 16) {
        int index = uchar(body[at]);
        int count = 0;
        for (int i = 1; i <= 16; ++i)
            count += uchar(body[at + i]);
        at += 17;
        remaining -= 17;
        if (count > 256 || count > remaining) return {JERR_BAD_HUFF_TABLE};
        at += count;
        remaining -= count;
        if (index & 0x10) index -= 0x10;
        if (index >= NUM_HUFF_TBLS) return {JERR_DHT_INDEX, index};
    }
    return remaining != 0 ? Refusal{JERR_BAD_LENGTH} : Refusal{};
}

Refusal CheckQuantTables(const QByteArray& body, qint64 remaining) {
    int at = 0;
    while (remaining > 0) {
        const int byte = uchar(body[at]);
        if ((byte & 0x0F) >= NUM_QUANT_TBLS) return {JERR_DQT_INDEX, byte & 0x0F};
        // A table longer than the segment is read on past it: the length then comes out wrong.
        const int values = byte >> 4 ? 2 * DCTSIZE2 : DCTSIZE2;
        at += 1 + values;
        remaining -= 1 + values;
    }
    return remaining != 0 ? Refusal{JERR_BAD_LENGTH} : Refusal{};
}

Refusal CheckArithmeticTables(const QByteArray& body, qint64 remaining) {
    int at = 0;
    while (remaining > 0) {
        const int index = uchar(body[at]);
        // The file's end gives libjpeg an end marker, whose first byte it reads here.
        const int value = at + 1 < body.size() ? uchar(body[at + 1]) : 0xFF;
        at += 2;
        remaining -= 2;
        if (index >= 2 * NUM_ARITH_TBLS) return {JERR_DAC_INDEX, index};
        if (index < NUM_ARITH_TBLS && (value & 0x0F) > value >> 4) return {JERR_DAC_VALUE, value};
    }
    return remaining != 0 ? Refusal{JERR_BAD_LENGTH} : Refusal{};
}

// The frame's channels as the first scan's header names them: each selector must name a channel
// among the first four, one not yet named by this scan (libjpeg takes the first such, and counts
// one only from the scan's place on).
Refusal CheckScanChannels(const QByteArray& channels, const QByteArray& selectors,
                          QList<int>& chosen) {
    const int count = int(channels.size() / 3);
    for (int i = 0; i < int(selectors.size() / 2); ++i) {
        const int id = uchar(selectors[2 * i]);
        int found = -1;
        for (int c = i; c < std::min(count, MAX_COMPS_IN_SCAN) && found < 0; ++c)
            if (uchar(channels[3 * c]) == id) found = c;
        for (int before = 0; before < i && found >= 0; ++before)
            if (chosen[before] == found) found = -1;
        if (found < 0) return {JERR_BAD_COMPONENT_ID, id};
        chosen.append(found);
    }
    return {};
}

// What libjpeg asks of the frame once it meets the first scan: its size, 8 bits a sample, at
// most MAX_COMPONENTS channels, each sampled 1 to 4 times.
Refusal CheckFrame(int precision, QSize stored, const QByteArray& channels) {
    if (stored.width() > JPEG_MAX_DIMENSION || stored.height() > JPEG_MAX_DIMENSION)
        return {JERR_IMAGE_TOO_BIG, int(JPEG_MAX_DIMENSION)};
    if (precision != 8) return {JERR_BAD_PRECISION, precision};
    const int count = int(channels.size() / 3);
    if (count > MAX_COMPONENTS) return {JERR_COMPONENT_COUNT, count, MAX_COMPONENTS};
    for (int c = 0; c < count; ++c) {
        const int h = uchar(channels[3 * c + 1]) >> 4;
        const int v = uchar(channels[3 * c + 1]) & 0x0F;
        if (h < 1 || h > MAX_SAMP_FACTOR || v < 1 || v > MAX_SAMP_FACTOR)
            return {JERR_BAD_SAMPLING};
    }
    return {};
}

QList<QSize> Sampling(const QByteArray& channels) {
    QList<QSize> sampling;
    for (int c = 0; c < int(channels.size() / 3); ++c)
        sampling.append(
            QSize(uchar(channels[3 * c + 1]) >> 4, uchar(channels[3 * c + 1]) & 0x0F));
    return sampling;
}

// The EXIF block's TIFF structure, at the start of an APP1 segment's data: its first directory's
// orientation, read from the segment alone.
int ExifOrientation(const QByteArray& segment) {
    const QByteArray tiff = segment.mid(6);
    const Reader inSegment = [&tiff](quint64 offset, quint64 n, QByteArray& out) {
        if (!InFile(offset, n, tiff.size())) return false;
        out = tiff.mid(qsizetype(offset), qsizetype(n));
        return true;
    };
    TiffFields fields;
    return ReadTiffDirectory(inSegment, fields) ? fields.orientation : 1;
}

// libjpeg leaves the start of a decode through a jump back to it. Nothing here but libjpeg's
// state lives across the jump: it skips every destructor.
struct StartExit {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is one to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void StartFailed(j_common_ptr info) {
    auto* leave = reinterpret_cast<StartExit*>(info->err);
    (*info->err->format_message)(info, leave->message);
    std::longjmp(leave->jump, 1);
}

void NoStartWarning(j_common_ptr, int) {}

// Whether libjpeg starts a decode of the frame and first scan the skeleton holds (the header's
// tables, frame and first scan header, then an end marker), as the decode asks for its rows.
// False with libjpeg's words in leave.message. The frame is one block unit, so a progressive
// file's first scan costs libjpeg one unit of no data: no pixel of the file is decoded.
[[gnu::noinline]] bool LibjpegStarts(const QByteArray& skeleton, StartExit& leave) {
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&leave.manager);
    leave.manager.error_exit = StartFailed;
    leave.manager.emit_message = NoStartWarning;
    if (setjmp(leave.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(skeleton.constData()),
                 static_cast<unsigned long>(skeleton.size()));
    jpeg_read_header(&info, TRUE);
    // The colours the decode asks for: inks as they are, any other kind as 32-bit pixels.
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRX;
    if (info.jpeg_color_space != JCS_UNKNOWN) jpeg_start_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// A segment as it stands in the file: its marker, its length, its body.
QByteArray Segment(uchar marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    QByteArray segment;
    segment.reserve(length + 2);
    segment.append(char(0xFF)).append(char(marker));
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    return segment + body;
}

// The walk goes as libjpeg's reading of the header goes, so that every JPEG libjpeg opens is
// listed and every one it refuses is not: bytes between segments are passed over up to the next
// marker (FF 00 too), fill bytes before a marker skipped; a marker it does not know, a segment it
// cannot read, a frame or first scan it refuses give its own words. A frame libjpeg does not
// decode (12-bit, lossless, its height in a DNL segment) is no picture, but its kind is told once
// its header is read up to its first scan, as is a frame whose colours libjpeg gives in no form
// the program takes. The file's end is read as libjpeg's source reads it: as an end marker. What
// libjpeg refuses only when a decode starts (a table the first scan names but no segment defined,
// a Huffman table that gives no code, progressive parameters out of bounds) is asked of libjpeg
// itself, on the tables and headers the walk read, for a frame of one block unit.
bool JpegHeader(Head& head, QSize& size, int& orientation, UnreadKind& unread, QString& refusal) {
    QByteArray b;
    QSize stored;
    int precision = 8;
    QByteArray channels; // id, sampling factors, table: three bytes each
    bool framed = false;
    UnreadKind kind = UnreadKind::None;
    bool exifSeen = false;
    // The segments libjpeg's start of a decode reads: tables, restart interval, frame, first scan.
    QByteArray skeleton("\xFF\xD8", 2);
    // A frame whose kind is known is named by it, whatever libjpeg says first.
    const auto refuse = [&](Refusal why) {
        unread = kind != UnreadKind::None ? kind : UnreadKind::RefusedJpeg;
        if (kind == UnreadKind::None) refusal = LibjpegWords(why.code, why.first, why.second);
        return false;
    };
    // libjpeg's source gives an end marker where the file's bytes end.
    const auto ended = [&] {
        return refuse({framed ? JERR_SOF_NO_SOS : JERR_NO_IMAGE});
    };
    quint64 at = 2;
    for (;;) {
        if (!head.Get(at, 2, b)) {
            // One byte left is a fill byte before the end marker, or bytes passed over.
            if (!head.ranOut || !head.error.isEmpty()) return false;
            return ended();
        }
        if (uchar(b[0]) != 0xFF) {
            if (!head.Find(at, char(0xFF), at)) {
                if (head.ranOut && head.error.isEmpty()) ended();
                return false;
            }
            continue;
        }
        const uchar marker = uchar(b[1]);
        if (marker == 0xFF) { // fill
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x00) continue; // a stuffed zero, no marker: passed over with the bytes
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9) return ended();
        if (marker == 0xD8) return refuse({JERR_SOI_DUPLICATE});
        if (RefusedSof(marker)) return refuse({JERR_SOF_UNSUPPORTED, marker});
        if (!KnownMarker(marker)) return refuse({JERR_UNKNOWN_MARKER, marker});
        if (!head.Get(at, 2, b)) return false;
        const quint64 length = Big16(b, 0);
        if (PassedOverSegment(marker)) {
            if (marker == 0xE1 && !exifSeen && length > 8) {
                // Only the first EXIF block counts, wherever it comes among the APP1 segments
                // (XMP, extended XMP ...); those are passed over, only their first bytes read.
                QByteArray segment;
                if (!head.Get(at + 2, 6, segment)) return false;
                if (segment == QByteArrayLiteral("Exif\0\0")) {
                    exifSeen = true;
                    if (!head.Get(at + 2, length - 2, segment)) return false;
                    orientation = ExifOrientation(segment);
                }
            }
            // Inside the file, as the length was read from it; 64 KB more cannot wrap.
            at += std::max<quint64>(length, 2);
            continue;
        }
        const qint64 remaining = qint64(length) - 2;
        if (LosslessSof(marker)) {
            if (framed) return refuse({JERR_SOF_UNSUPPORTED, marker});
            kind = UnreadKind::LosslessJpeg;
            framed = true;
        } else if (DecodedSof(marker)) {
            if (framed) return refuse({JERR_SOF_DUPLICATE});
            if (!head.Get(at + 2, 6, b)) return false;
            precision = uchar(b[0]);
            stored = QSize(int(Big16(b, 3)), int(Big16(b, 1)));
            const int count = uchar(b[5]);
            if (stored.width() == 0 || count == 0) return refuse({JERR_EMPTY_IMAGE});
            // Its height comes in a DNL segment after its first scan.
            if (stored.height() == 0) kind = UnreadKind::DnlJpeg;
            if (remaining != 6 + 3 * count) return refuse({JERR_BAD_LENGTH});
            if (!head.Get(at + 8, 3 * count, channels)) return false;
            if (precision == 12 && kind == UnreadKind::None) kind = UnreadKind::TwelveBitJpeg;
            framed = true;
            // One block unit of the same channels: libjpeg's start costs nothing of the size.
            QByteArray frame = b;
            frame[1] = 0;
            frame[2] = 1;
            frame[3] = 0;
            frame[4] = 1;
            skeleton += Segment(marker, frame + channels);
        } else if (marker == 0xDA) {
            if (!framed) return refuse({JERR_SOS_NO_SOF});
            if (kind != UnreadKind::None) {
                unread = kind;
                return false;
            }
            if (!head.Get(at + 2, 1, b)) return false;
            const int count = uchar(b[0]);
            if (remaining != 4 + 2 * count || count < 1 || count > MAX_COMPS_IN_SCAN)
                return refuse({JERR_BAD_LENGTH});
            QByteArray selectors;
            if (!head.Get(at + 3, 2 * count, selectors)) return false;
            QList<int> scanned;
            if (const Refusal why = CheckScanChannels(channels, selectors, scanned); why.code)
                return refuse(why);
            if (const Refusal why = CheckFrame(precision, stored, channels); why.code)
                return refuse(why);
            unread = JpegLayoutNotRead(Sampling(channels), scanned);
            if (unread != UnreadKind::None) return false;
            QByteArray scan;
            if (!head.Get(at + 2, quint64(remaining), scan)) {
                // The file ends in the scan's parameters: libjpeg reads its source's end marker,
                // again and again, in their place.
                const qint64 left = head.Size() - qint64(at + 2);
                if (!head.ranOut || !head.error.isEmpty() || left < 0 ||
                    !head.Get(at + 2, quint64(left), scan))
                    return false;
                for (qint64 i = 0; scan.size() < remaining; ++i)
                    scan.append(i % 2 ? '\xD9' : '\xFF');
            }
            skeleton += Segment(marker, scan);
            skeleton.append("\xFF\xD9", 2);
            StartExit leave;
            if (!LibjpegStarts(skeleton, leave)) {
                unread = UnreadKind::RefusedJpeg;
                refusal = QString::fromLatin1(leave.message);
                return false;
            }
            size = Oriented(stored, orientation);
            return true;
        } else if (marker == 0xDD) {
            if (length != 4) return refuse({JERR_BAD_LENGTH});
            QByteArray interval;
            if (!head.Get(at + 2, 2, interval)) return false;
            skeleton += Segment(marker, interval);
        } else {
            // Tables, each checked as libjpeg reads it.
            QByteArray body;
            if (remaining > 0) {
                const bool arithmetic = marker == 0xCC;
                const bool oneMore = arithmetic && InFile(at + length, 1, head.Size());
                if (!head.Get(at + 2, quint64(remaining) + (oneMore ? 1 : 0), body)) return false;
            }
            const Refusal why = marker == 0xC4   ? CheckHuffmanTables(body, remaining)
                                : marker == 0xDB ? CheckQuantTables(body, remaining)
                                                 : CheckArithmeticTables(body, remaining);
            if (why.code) return refuse(why);
            skeleton += Segment(marker, body.left(remaining));
        }
        at += length;
    }
}

// ---- PNG: the signature and the IHDR chunk, its check sum included.

quint32 Crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ uchar(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool PngHeader(Head& head, QSize& size) {
    QByteArray b;
    if (!head.Get(0, 33, b)) return false;
    if (Big32(b, 8) != 13 || b.mid(12, 4) != "IHDR") return false;
    if (Crc32(b.mid(12, 17)) != Big32(b, 29)) return false;
    const quint32 width = Big32(b, 16);
    const quint32 height = Big32(b, 20);
    const int depth = uchar(b[24]);
    const int colour = uchar(b[25]);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    bool depthFits = false;
    switch (colour) {
    case 0: depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2:
    case 4:
    case 6: depthFits = depth == 8 || depth == 16; break;
    default: break;
    }
    if (!depthFits || b[26] != 0 || b[27] != 0 || uchar(b[28]) > 1) return false;
    // Past the pixel limit the size is only a claim to refuse: it need not fit an int.
    size = QSize(int(std::min<quint32>(width, 0x7FFFFFFF)), int(std::min<quint32>(height, 0x7FFFFFFF)));
    return true;
}

// ---- GIF: the logical screen, then the first image's descriptor past any extension.

bool GifHeader(Head& head, QSize& size) {
    QByteArray b;
    if (!head.Get(0, 13, b)) return false;
    int screenWidth = int(Little16(b, 6));
    int screenHeight = int(Little16(b, 8));
    const uchar flags = uchar(b[10]);
    quint64 at = 13;
    if (flags & 0x80) at += 3 * (quint64(1) << ((flags & 7) + 1));
    for (;;) {
        if (!head.Get(at, 1, b)) return false;
        const uchar block = uchar(b[0]);
        if (block == 0x21) { // extension: its label, then sub-blocks up to an empty one
            at += 2;
            for (;;) {
                if (!head.Get(at, 1, b)) return false;
                const int length = uchar(b[0]);
                at += 1 + length;
                if (length == 0) break;
            }
            continue;
        }
        if (block != 0x2C) return false; // the trailer, or no GIF
        if (!head.Get(at + 1, 8, b)) return false;
        const int left = int(Little16(b, 0));
        const int top = int(Little16(b, 2));
        const int width = int(Little16(b, 4));
        const int height = int(Little16(b, 6));
        if (width == 0 || height == 0) return false;
        // A screen of no size takes the first image's.
        if (screenWidth == 0) screenWidth = left + width;
        if (screenHeight == 0) screenHeight = top + height;
        size = QSize(screenWidth, screenHeight);
        return true;
    }
}

// ---- BMP: the file header, the information header, its masks and its palette, all in the file:
// the decoder's own rule, so that a BMP listed is one it decodes.

bool BmpHeader(Head& head, QSize& size) {
    QByteArray b;
    if (!head.Get(0, std::min<qint64>(head.Size(), BmpHeadersMost), b)) return false;
    return ReadBmpHeaders(b, size);
}

// ---- TIFF: the first directory, wherever in the file it lies.

bool TiffHeader(Head& head, QSize& size, int& orientation) {
    TiffFields fields;
    const Reader inFile = [&head](quint64 offset, quint64 n, QByteArray& out) {
        return head.Get(offset, n, out);
    };
    if (!ReadTiffDirectory(inFile, fields)) return false;
    if (fields.width == 0 || fields.height == 0) return false;
    const QSize stored(int(std::min<quint64>(fields.width, 0x7FFFFFFF)),
                       int(std::min<quint64>(fields.height, 0x7FFFFFFF)));
    orientation = fields.orientation;
    size = Oriented(stored, orientation);
    return true;
}

// ---- Mac PICT: 512 bytes of application header, the picture's size word and frame, then the
// version opcode.

bool PictHeader(Head& head, QSize& size) {
    QByteArray b;
    if (!head.Get(512, 10, b)) return false;
    const int top = qint16(Big16(b, 2));
    const int left = qint16(Big16(b, 4));
    const int bottom = qint16(Big16(b, 6));
    const int right = qint16(Big16(b, 8));
    if (right <= left || bottom <= top) return false;
    // Version 1: 0x11 0x01; version 2: 0x00 0x11 0x02 0xFF (zero bytes before the opcode).
    quint64 at = 522;
    for (int zeros = 0;; ++zeros, ++at) {
        if (zeros > 16 || !head.Get(at, 1, b)) return false;
        if (b[0] != 0) break;
    }
    if (!head.Get(at, 2, b) || b[0] != 0x11) return false;
    if (b[1] == 2) {
        if (!head.Get(at + 2, 1, b) || uchar(b[0]) != 0xFF) return false;
    } else if (b[1] != 1) {
        return false;
    }
    size = QSize(right - left, bottom - top);
    return true;
}

// ---- Any other format Qt reads from its content, from its first block. Its size as stored: the
// orientation is the program's own reading, of JPEG and TIFF.

bool OtherHeader(Head& head, QSize& size) {
    QByteArray b;
    if (!head.Get(0, std::min<qint64>(head.Size(), 64 * 1024), b)) return false;
    QBuffer buffer(&b);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead()) return false;
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return false;
    size = stored;
    return true;
}

// Every format's header, told by its first bytes.
PictureHeader ReadHeader(Head& head) {
    PictureHeader header;
    QByteArray start;
    if (!head.Get(0, std::min<qint64>(head.Size(), 16), start) || start.size() < 4) {
        header.error = head.error;
        return header;
    }
    const auto begins = [&start](const char* signature, int length) {
        return start.startsWith(QByteArray::fromRawData(signature, length));
    };
    QSize size;
    int orientation = 1;
    bool sound = false;
    UnreadKind unread = UnreadKind::None;
    QString refusal;
    if (begins("\xFF\xD8", 2)) // libjpeg asks for nothing more before it looks for a marker
        sound = JpegHeader(head, size, orientation, unread, refusal);
    else if (begins("\x89PNG\r\n\x1A\n", 8))
        sound = PngHeader(head, size);
    else if (begins("GIF87a", 6) || begins("GIF89a", 6))
        sound = GifHeader(head, size);
    else if (begins("BM", 2))
        sound = BmpHeader(head, size);
    else if (begins("II*\0", 4) || begins("MM\0*", 4) || begins("II+\0", 4) || begins("MM\0+", 4))
        sound = TiffHeader(head, size, orientation);
    else
        sound = PictHeader(head, size) || (head.error.isEmpty() && OtherHeader(head, size));
    if (!head.error.isEmpty()) {
        header.error = head.error;
        return header;
    }
    header.sound = sound && !size.isEmpty();
    header.unread = unread;
    header.refusal = refusal;
    if (header.sound) {
        header.size = size;
        header.orientation = orientation;
    }
    return header;
}

} // namespace

UnreadKind JpegLayoutNotRead(const QList<QSize>& sampling, const QList<int>& firstScan) {
    const qsizetype channels = sampling.size();
    if (channels == 2) return UnreadKind::TwoChannelJpeg;
    if (channels > 4) return UnreadKind::ManyChannelJpeg;
    // libjpeg brings each channel up to the largest factors by whole steps only.
    int widest = 1, tallest = 1;
    for (const QSize& s : sampling) {
        widest = std::max(widest, s.width());
        tallest = std::max(tallest, s.height());
    }
    for (const QSize& s : sampling)
        if (s.width() < 1 || s.height() < 1 || widest % s.width() != 0 ||
            tallest % s.height() != 0)
            return UnreadKind::SamplingJpeg;
    // A scan of several channels holds each one's blocks in every unit it decodes.
    int blocks = 0;
    for (const int c : firstScan)
        if (c >= 0 && c < channels) blocks += sampling[c].width() * sampling[c].height();
    if (firstScan.size() > 1 && blocks > D_MAX_BLOCKS_IN_MCU) return UnreadKind::SamplingJpeg;
    return UnreadKind::None;
}

PictureHeader ReadPictureHeader(const QString& path, ReadProgress* progress) {
    PictureHeader header;
    FileHead file(path, progress);
    if (const FileResult opened = file.Open(); !opened) {
        header.kind = file.Kind();
        // What stands in a file's place is named for what it is, not by the open's refusal.
        if (header.kind == FileKind::Regular) header.error = opened.reason;
        return header;
    }
    Head head(file);
    return ReadHeader(head);
}

PictureHeader ReadPictureHeaderFromBytes(const QByteArray& bytes) {
    Head head(bytes);
    return ReadHeader(head);
}

} // namespace platform
