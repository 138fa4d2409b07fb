// JPEG files written bit by bit, for what no encoder writes: a scan with a bad Huffman code in a
// chosen block, and frames libjpeg does not decode (12 bits a sample, lossless, a height given in
// a DNL segment after the scan). A grey picture of blocks of fine detail, with tables of our own.
#pragma once

#include <QByteArray>
#include <QSize>

#include <vector>

namespace testsupport {

// Bits written from the most significant, a zero byte stuffed after every 0xFF as in a scan; the
// last byte is padded with ones.
class ScanBits {
public:
    void Put(quint32 bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((bits >> i) & 1);
            if (++m_filled == 8) Flush();
        }
    }
    QByteArray Finish() {
        while (m_filled != 0)
            Put(1, 1);
        return m_bytes;
    }

private:
    void Flush() {
        m_bytes += char(m_byte);
        if (m_byte == 0xFF) m_bytes += char(0);
        m_byte = 0;
        m_filled = 0;
    }
    QByteArray m_bytes;
    quint32 m_byte = 0;
    int m_filled = 0;
};

// The frames written here. Baseline is what libjpeg decodes; the others it refuses.
enum class HandFrame { Baseline, TwelveBit, HeightInDnl, Lossless };

struct HandCodedJpeg {
    QSize size{128, 128};
    HandFrame frame = HandFrame::Baseline;
    int badCodeBlock = -1; // the block whose coefficients end in a code no table holds, from 0

    // Every DC category (0 to 11) has a code of 4 bits; the AC table holds the end of block and
    // runs of 0 to 3 zeros before a value of 1 to 6 bits, in codes of 5 bits. A code that begins
    // with five ones is in neither: libjpeg reads on to its seventeenth bit and calls it bad, then
    // takes it for the end of the block, so the next block is read in step.
    static constexpr int kAcSymbols = 25;
    static int AcSymbol(int run, int size) { return run << 4 | size; }

    QByteArray Bytes() const {
        QByteArray jpeg("\xFF\xD8", 2);
        // Quantization table 0: every step 1, so the coefficients are the levels' own.
        Segment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
        const int precision = frame == HandFrame::TwelveBit ? 12 : 8;
        const int height = frame == HandFrame::HeightInDnl ? 0 : size.height();
        const uchar sof = frame == HandFrame::Lossless    ? 0xC3
                          : frame == HandFrame::TwelveBit ? 0xC1
                                                          : 0xC0;
        QByteArray header;
        header += char(precision);
        Put16(header, height);
        Put16(header, size.width());
        header += QByteArray("\x01\x01\x11\x00", 4); // one component, 1x1, table 0
        Segment(jpeg, sof, header);
        QByteArray dc("\x00", 1);
        dc += QByteArray("\x00\x00\x00\x0C", 4) + QByteArray(12, '\0'); // 12 codes of 4 bits
        for (int category = 0; category < 12; ++category)
            dc += char(category);
        Segment(jpeg, 0xC4, dc);
        QByteArray ac("\x10", 1);
        ac += QByteArray(4, '\0') + char(kAcSymbols) + QByteArray(11, '\0'); // 25 of 5 bits
        ac += char(0x00);                                                    // end of block
        for (int run = 0; run < 4; ++run)
            for (int bits = 1; bits <= 6; ++bits)
                ac += char(AcSymbol(run, bits));
        Segment(jpeg, 0xC4, ac);
        const bool lossless = frame == HandFrame::Lossless;
        // Lossless: predictor 1 in the place of the spectral start; else the whole band.
        Segment(jpeg, 0xDA,
                lossless ? QByteArray("\x01\x01\x00\x01\x00\x00", 6)
                         : QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
        jpeg += lossless ? FlatLosslessScan() : BlockScan();
        if (frame == HandFrame::HeightInDnl) {
            QByteArray lines;
            Put16(lines, size.height());
            Segment(jpeg, 0xDC, lines);
        }
        return jpeg + QByteArray("\xFF\xD9", 2);
    }

private:
    static void Put16(QByteArray& b, int value) {
        b += char(value >> 8);
        b += char(value & 0xFF);
    }
    static void Segment(QByteArray& jpeg, uchar marker, const QByteArray& body) {
        jpeg += char(0xFF);
        jpeg += char(marker);
        Put16(jpeg, int(body.size()) + 2);
        jpeg += body;
    }
    // A value in size bits as a scan holds it: a negative one less one.
    static quint32 Magnitude(int value, int size) {
        return value >= 0 ? quint32(value) : quint32(value + (1 << size) - 1);
    }
    static int SizeOf(int value) {
        int size = 0;
        for (int v = value < 0 ? -value : value; v != 0; v >>= 1)
            ++size;
        return size;
    }
    static int AcCode(int run, int size) { return 1 + run * 6 + (size - 1); }

    QByteArray BlockScan() const {
        ScanBits bits;
        quint32 state = 2024;
        const auto next = [&state](int below) {
            state = state * 1664525u + 1013904223u;
            return int((state >> 16) % quint32(below));
        };
        const int blocks = ((size.width() + 7) / 8) * ((size.height() + 7) / 8);
        int lastDc = 0;
        for (int block = 0; block < blocks; ++block) {
            // Light that wanders from block to block, and fine detail in each.
            const int dc = (next(9) - 4) * 24 + (lastDc > 400 ? -60 : lastDc < -400 ? 60 : 0);
            const int diff = dc;
            lastDc += diff;
            const int category = SizeOf(diff);
            bits.Put(quint32(category), 4);
            if (category > 0) bits.Put(Magnitude(diff, category), category);
            int k = 1;
            for (int count = 0; count < 10 && k < 60; ++count) {
                if (block == badCodeBlock && count == 2) {
                    bits.Put(0x1F, 5);   // no code of the table begins so
                    bits.Put(0x5A5, 12); // to the seventeenth bit
                    k = 64;
                    break;
                }
                const int run = next(4);
                const int size = 1 + next(6);
                const int value = ((1 << (size - 1)) + next(1 << (size - 1))) * (next(2) ? 1 : -1);
                bits.Put(quint32(AcCode(run, size)), 5);
                bits.Put(Magnitude(value, size), size);
                k += run + 1;
            }
            if (k < 64) bits.Put(0, 5); // end of block
        }
        return bits.Finish();
    }

    // Every sample the predictor's: a difference of category 0 each.
    QByteArray FlatLosslessScan() const {
        ScanBits bits;
        for (int i = 0; i < size.width() * size.height(); ++i)
            bits.Put(0, 4);
        return bits.Finish();
    }
};

} // namespace testsupport
