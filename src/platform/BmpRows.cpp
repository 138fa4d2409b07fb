// A BMP decoded one row at a time by the program's own reader and averaged down as it comes, so
// what a decode holds follows the size asked, not the size the header claims (a run-length file
// of a kilobyte may claim a quarter of a gigapixel). Every kind Qt's reader took: OS/2's core
// header and Windows' headers of every version, 1, 4, 8, 16, 24 and 32 bits a pixel, plain,
// bit fields, RLE8 and RLE4, stored bottom-up or top-down. Every offset and count taken from the
// file is checked against its size by subtraction, so no sum can overflow; a run that claims
// pixels past its row or rows past the picture is clipped.
#include "platform/RowDecoders.h"

// Standard
#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <vector>

namespace platform {
namespace {

constexpr QRgb kBlack = 0xFF000000;

enum Compression : quint32 { Plain = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

// The file's bytes, read with every position and length checked against its size.
class Bytes {
public:
    explicit Bytes(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(quint64(bytes.size())) {}

    quint64 size() const { return m_size; }
    // Whether n bytes lie at offset.
    bool Has(quint64 offset, quint64 n) const { return offset <= m_size && m_size - offset >= n; }
    const uchar* At(quint64 offset) const { return m_data + offset; }
    quint32 U16(quint64 offset) const { return quint32(m_data[offset]) | quint32(m_data[offset + 1]) << 8; }
    quint32 U32(quint64 offset) const {
        return U16(offset) | U16(offset + 2) << 16;
    }

private:
    const uchar* m_data;
    quint64 m_size;
};

// One field of a bit-field pixel brought to 8 bits. A colour of fewer bits is shifted up, as
// Qt's reader and Windows do (31 of 5 bits is 248); an alpha field's bits are repeated, so that
// its whole is opaque (Qt's reader left it short of that); a field wider than 8 keeps its top 8
// bits (Qt's reader gave 0).
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    bool repeat = false;

    explicit Channel(quint32 m = 0, bool alpha = false) : mask(m), repeat(alpha) {
        if (!mask) return;
        shift = std::countr_zero(mask);
        bits = std::bit_width(mask >> shift);
    }

    int Of(quint32 pixel) const {
        if (!bits) return 0;
        quint32 value = (pixel & mask) >> shift;
        if (bits >= 8) return int((value >> (bits - 8)) & 0xFF);
        value <<= 8 - bits;
        if (repeat)
            for (int filled = bits; filled < 8; filled *= 2)
                value |= value >> filled;
        return int(value & 0xFF);
    }
};

struct Layout {
    int width = 0;
    int rows = 0;
    bool bottomUp = true;
    int bits = 0;
    quint32 compression = Plain;
    Channel red, green, blue, alpha;
    std::array<QRgb, 256> palette{};
    quint64 data = 0; // where the pixels start
};

// The headers; false when they are not a BMP this reader takes.
bool ReadLayout(const Bytes& file, Layout& out) {
    if (!file.Has(0, 18) || file.At(0)[0] != 'B' || file.At(0)[1] != 'M') return false;
    const quint64 offBits = file.U32(10);
    const quint64 infoSize = file.U32(14);
    quint64 colours = 0;
    int entry = 4; // bytes a palette entry takes
    quint64 at = 0; // just past the headers and the masks
    if (infoSize == 12) { // OS/2's core header
        if (!file.Has(14, 12)) return false;
        out.width = int(file.U16(18));
        out.rows = int(file.U16(20));
        if (file.U16(22) != 1) return false;
        out.bits = int(file.U16(24));
        if (out.bits != 1 && out.bits != 4 && out.bits != 8 && out.bits != 24) return false;
        entry = 3;
        if (out.bits <= 8) colours = quint64(1) << out.bits;
        at = 26;
    } else {
        if (infoSize < 40 || infoSize > 4096 || !file.Has(14, 40)) return false;
        const qint64 width = qint32(file.U32(18));
        const qint64 height = qint32(file.U32(22));
        if (file.U16(26) != 1) return false;
        out.bits = int(file.U16(28));
        out.compression = file.U32(30);
        const quint64 used = file.U32(46);
        if (width <= 0 || width > 0x7FFFFFFF || height == 0 || height < -0x7FFFFFFF) return false;
        out.width = int(width);
        out.rows = int(height < 0 ? -height : height);
        out.bottomUp = height > 0;
        if (out.bits != 1 && out.bits != 4 && out.bits != 8 && out.bits != 16 && out.bits != 24 &&
            out.bits != 32)
            return false;
        const quint32 c = out.compression;
        if (c > BitFields || (c == Rle8 && out.bits != 8) || (c == Rle4 && out.bits != 4) ||
            (c == BitFields && out.bits != 16 && out.bits != 32))
            return false;
        if (out.bits <= 8) {
            const quint64 most = quint64(1) << out.bits;
            colours = used && used < most ? used : most;
        }
        if (!file.Has(14, infoSize)) return false;
        at = 14 + infoSize;
        if (c == BitFields) {
            // The masks lie in a header of 52 bytes or more, else just after it.
            const quint64 masks = infoSize >= 52 ? 54 : at;
            if (!file.Has(masks, 12)) return false;
            out.red = Channel(file.U32(masks));
            out.green = Channel(file.U32(masks + 4));
            out.blue = Channel(file.U32(masks + 8));
            if (infoSize >= 56) out.alpha = Channel(file.U32(66), true);
            if (infoSize < 52) at += 12;
        } else if (out.bits == 16) {
            out.red = Channel(0x7C00);
            out.green = Channel(0x03E0);
            out.blue = Channel(0x001F);
        } else if (out.bits == 32) {
            out.red = Channel(0x00FF0000);
            out.green = Channel(0x0000FF00);
            out.blue = Channel(0x000000FF);
        }
    }
    if (out.width <= 0 || out.rows <= 0) return false;
    out.palette.fill(kBlack);
    if (colours) {
        if (!file.Has(at, colours * quint64(entry))) return false;
        for (quint64 i = 0; i < colours; ++i) {
            const uchar* c = file.At(at + i * quint64(entry));
            out.palette[size_t(i)] = qRgb(c[2], c[1], c[0]);
        }
        at += colours * quint64(entry);
    }
    // The pixels start where the file header says, unless that lies among the headers.
    out.data = offBits > at ? offBits : at;
    return true;
}

// A pixel with its alpha field put on white.
QRgb OnWhite(int r, int g, int b, int a) {
    if (a == 255) return qRgb(r, g, b);
    const int white = 255 * (255 - a) + 127;
    return qRgb((r * a + white) / 255, (g * a + white) / 255, (b * a + white) / 255);
}

// One stored row of a plain or bit-field BMP as opaque pixels.
void ConvertRow(const Layout& layout, const uchar* from, QRgb* to) {
    const int width = layout.width;
    switch (layout.bits) {
    case 1:
        for (int x = 0; x < width; ++x)
            to[x] = layout.palette[(from[x >> 3] >> (7 - (x & 7))) & 1];
        return;
    case 4:
        for (int x = 0; x < width; ++x)
            to[x] = layout.palette[(from[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF];
        return;
    case 8:
        for (int x = 0; x < width; ++x)
            to[x] = layout.palette[from[x]];
        return;
    case 24:
        for (int x = 0; x < width; ++x, from += 3)
            to[x] = qRgb(from[2], from[1], from[0]);
        return;
    default:
        break;
    }
    const bool wide = layout.bits == 32;
    const bool alpha = layout.alpha.bits > 0;
    for (int x = 0; x < width; ++x) {
        const quint32 p = wide ? quint32(from[0]) | quint32(from[1]) << 8 |
                                     quint32(from[2]) << 16 | quint32(from[3]) << 24
                               : quint32(from[0]) | quint32(from[1]) << 8;
        from += wide ? 4 : 2;
        const int r = layout.red.Of(p), g = layout.green.Of(p), b = layout.blue.Of(p);
        to[x] = alpha ? OnWhite(r, g, b, layout.alpha.Of(p)) : qRgb(r, g, b);
    }
}

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

class Decode {
public:
    Decode(const Bytes& file, const Layout& layout, RowReducer& reducer,
           const std::atomic<bool>* cancel)
        : m_file(file), m_layout(layout), m_reducer(reducer), m_cancel(cancel),
          m_pixels(size_t(layout.width)) {}

    // False when stopped.
    bool Plain() {
        const quint64 used = (quint64(m_layout.width) * quint64(m_layout.bits) + 7) / 8;
        const quint64 stride = (used + 3) / 4 * 4;
        // A last row without its padding is whole.
        const quint64 available = m_file.size() > m_layout.data
                                      ? (m_file.size() - m_layout.data + stride - used) / stride
                                      : 0;
        for (int row = 0; row < m_layout.rows; ++row) {
            if (quint64(row) < available) {
                ConvertRow(m_layout, m_file.At(m_layout.data + quint64(row) * stride),
                           m_pixels.data());
            } else { // the file ends early: the rows it lacks as Qt's reader left them
                std::fill(m_pixels.begin(), m_pixels.end(), kBlack);
                damage = PictureDamage::EndsEarly;
            }
            if (!Put(row)) return false;
        }
        return true;
    }

    // Runs of one index and runs of literal indices, with ends of rows, a jump ahead and an end
    // of picture. Pixels no run reaches are transparent, as Qt's reader left them: white; a file
    // that ends early ends the picture there.
    bool RunLengths() {
        const bool four = m_layout.compression == Rle4;
        // Indices as read, kUnset where no run reached.
        constexpr int kUnset = 256;
        std::array<QRgb, 257> palette;
        std::copy(m_layout.palette.begin(), m_layout.palette.end(), palette.begin());
        palette[kUnset] = 0xFFFFFFFF;
        std::vector<quint16> indices(size_t(m_layout.width), kUnset);
        const int width = m_layout.width;
        int x = 0;
        int row = 0;
        quint64 at = m_layout.data;
        bool ended = false; // by its end-of-picture code
        const auto endRow = [&] {
            for (int i = 0; i < width; ++i)
                m_pixels[size_t(i)] = palette[indices[size_t(i)]];
            std::fill(indices.begin(), indices.end(), kUnset);
            x = 0;
            return Put(row++);
        };
        while (row < m_layout.rows && m_file.Has(at, 2)) {
            const int count = m_file.At(at)[0];
            const int code = m_file.At(at)[1];
            at += 2;
            if (count > 0) { // a run of one index (two, alternating, in RLE4)
                for (int i = 0; i < count && x < width; ++i, ++x)
                    indices[size_t(x)] = quint16(four ? (i & 1 ? code & 0xF : code >> 4) : code);
                continue;
            }
            if (code == 0) { // end of the row
                if (!endRow()) return false;
                continue;
            }
            if (code == 1) { // end of the picture
                ended = true;
                break;
            }
            if (code == 2) {      // a jump right and down
                if (!m_file.Has(at, 2)) break;
                const int right = m_file.At(at)[0];
                int down = m_file.At(at)[1];
                at += 2;
                const int column = std::min(width, x + right);
                for (; down > 0 && row < m_layout.rows; --down)
                    if (!endRow()) return false;
                x = column;
                continue;
            }
            // Literal indices, padded to a whole word.
            const quint64 bytes = four ? (quint64(code) + 1) / 2 : quint64(code);
            const quint64 padded = (bytes + 1) & ~quint64(1);
            if (!m_file.Has(at, bytes)) break;
            const uchar* from = m_file.At(at);
            for (int i = 0; i < code && x < width; ++i, ++x)
                indices[size_t(x)] =
                    quint16(four ? (i & 1 ? from[i / 2] & 0xF : from[i / 2] >> 4) : from[i]);
            at += std::min(padded, m_file.size() - at);
        }
        // The rows left: what the last one got, then nothing. Without the end code, the file
        // stopped before its runs did.
        if (row < m_layout.rows && !ended) damage = PictureDamage::EndsEarly;
        while (row < m_layout.rows)
            if (!endRow()) return false;
        return true;
    }

    PictureDamage damage = PictureDamage::None;

private:
    bool Put(int row) {
        const int y = m_layout.bottomUp ? m_layout.rows - 1 - row : row;
        m_reducer.Add(y, m_pixels.data(), 0, 1, m_layout.width);
        NoteDecodedBand();
        return !Cancelled(m_cancel);
    }

    const Bytes& m_file;
    const Layout& m_layout;
    RowReducer& m_reducer;
    const std::atomic<bool>* m_cancel;
    std::vector<QRgb> m_pixels;
};

} // namespace

bool LooksLikeBmp(const QByteArray& bytes) {
    return bytes.startsWith("BM");
}

RowDecoded DecodeBmpRows(const QByteArray& bytes, const ReductionForStored& reduction,
                         const std::atomic<bool>* cancel) {
    RowDecoded result;
    const Bytes file(bytes);
    Layout layout;
    if (!ReadLayout(file, layout)) return result;
    result.stored = QSize(layout.width, layout.rows);
    const int factor = reduction(result.stored);
    if (factor <= 0) {
        result.status = RowDecode::Refused;
        return result;
    }
    if (Cancelled(cancel)) {
        result.status = RowDecode::Cancelled;
        return result;
    }
    try {
        RowReducer reducer(result.stored, factor, true);
        if (!reducer.ok()) return result;
        Decode decode(file, layout, reducer, cancel);
        const bool rle = layout.compression == Rle8 || layout.compression == Rle4;
        if (!(rle ? decode.RunLengths() : decode.Plain())) {
            result.status = RowDecode::Cancelled;
            return result;
        }
        result.picture = reducer.Finish();
        result.status = RowDecode::Picture;
        result.damage = decode.damage;
    } catch (const std::bad_alloc&) {
        result.picture = QImage();
        result.status = RowDecode::Failed;
    }
    return result;
}

bool ReadBmpHeaders(const QByteArray& head, QSize& stored) {
    Layout layout;
    if (!ReadLayout(Bytes(head), layout)) return false;
    stored = QSize(layout.width, layout.rows);
    return true;
}

} // namespace platform
