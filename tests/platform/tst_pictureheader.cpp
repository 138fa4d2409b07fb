// The header readers against offsets and lengths at and past the file's end, the integer limits
// included: each is refused (or read, where it just fits), from the file and from its bytes alike,
// and nothing reads outside the file.
#include "platform/PictureHeader.h"
#include "support/HandCodedJpeg.h"
#include "support/HeaderFixtures.h"
#include "support/TestMain.h"
#include "support/UntrustedFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <tuple>

using namespace platform;
using namespace testsupport;

namespace {

// The largest signed 64-bit value held unsigned, so an offset can sit exactly at the limit a
// signed file position can take: kInt64Max - 7 plus an 8-byte count comes to 2^63, one past it.
constexpr quint64 kInt64Max = quint64(std::numeric_limits<qint64>::max());
// The largest unsigned 64-bit value: kUint64Max - 7 plus the 8-byte BigTIFF count wraps to 0, so a
// bound check whose sum overflows would see a small number.
constexpr quint64 kUint64Max = std::numeric_limits<quint64>::max();

// Two TIFF entries of type 3 (SHORT). Tag 256 gives a width of 10 and tag 257 a height of 8, which
// is why every sound TIFF row expects QSize(10, 8).
QList<TiffEntry> SizeEntries() {
    return {{256, 3, 10}, {257, 3, 8}};
}

// A 16 x 12 grey JPEG with no segments added, the base that the JPEG rows below patch, cut or
// insert into.
QByteArray SmallJpeg() {
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    return JpegWith(picture, {});
}

// A TIFF of one directory, its offset set (4 bytes, or 8 in a BigTIFF) to directory.
QByteArray TiffAt(bool big, quint64 directory) {
    // Overwrites the first-directory offset in place: bytes 4 to 7 of a classic TIFF, bytes 8 to
    // 15 of a BigTIFF. Replacing with an equal length keeps every later byte where it was.
    QByteArray tiff = TiffStructure(true, big, SizeEntries());
    tiff.replace(big ? 8 : 4, big ? 8 : 4, Bytes(directory, big ? 8 : 4, true));
    return tiff;
}

// A 13-byte GIF89a head: the signature, a 10 x 8 screen as little-endian words, the packed flags
// byte, then a zero background index and aspect byte. Flags 0x87 announce a global table of
// 2^(7+1) = 256 entries, 768 bytes that the file does not hold.
QByteArray Gif(const QByteArray& afterScreen, uchar flags = 0) {
    return QByteArray("GIF89a") + Bytes(10, 2, true) + Bytes(8, 2, true) + char(flags) +
           QByteArray(2, '\0') + afterScreen;
}

// An image descriptor of 10 bytes: the 0x2C separator, left and top of 0, a 10 x 8 size and a zero
// flags byte, so no local table follows. Chopping 2 bytes cuts it inside its height.
QByteArray GifImage() {
    return QByteArray(1, '\x2C') + Bytes(0, 4, true) + Bytes(10, 2, true) + Bytes(8, 2, true) +
           QByteArray(1, '\0');
}

// A 54-byte BMP head with no rows: the 14-byte file header, with pixels at 54, and a 40-byte
// information header for a 10 x 8, 24-bit, uncompressed picture, the 20 zeros filling it out.
// infoSize is written as given, so 12, 124 or 2^32 - 1 claim a header the bytes do not match; bits
// per pixel sit at byte 28.
QByteArray Bmp(quint32 infoSize) {
    return QByteArray("BM") + Bytes(70, 4, true) + Bytes(0, 4, true) + Bytes(54, 4, true) +
           Bytes(infoSize, 4, true) + Bytes(10, 4, true) + Bytes(8, 4, true) + Bytes(1, 2, true) +
           Bytes(24, 2, true) + Bytes(0, 4, true) + QByteArray(20, '\0');
}

// A 10 x 8 PNG from Qt's writer. Its first 33 bytes are the 8-byte signature and the IHDR chunk (4
// of length, 4 of type, 13 of data, 4 of check sum); bytes 8 to 11 hold the IHDR length,
// big-endian.
QByteArray Png() {
    QImage picture(10, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// 512 zero bytes, then big-endian words: a size word of 0 and a frame of top 0, left 0, bottom 8,
// right 10, which gives 10 x 8. The frame ends at byte 522, and the version opcode 0x0011 with
// 0x02FF follows there.
QByteArray Pict() {
    return QByteArray(512, '\0') + Bytes(0, 2, false) + Bytes(0, 2, false) + Bytes(0, 2, false) +
           Bytes(8, 2, false) + Bytes(10, 2, false) + QByteArray("\x00\x11\x02\xFF", 4) +
           QByteArray(20, '\0');
}

} // namespace

// Each test writes its bytes to a file in m_dir and, where it reads both ways, holds the file
// reader and the byte reader to the same answer.
class TestPictureHeader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Each row pairs the bytes with the size a sound read gives; an empty QSize means the header
    // must be refused.
    void boundedByTheFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: refused

        const QSize read(10, 8);
        // TIFF: 8 bytes of header, the count, two entries of 12 bytes, the next offset.
        const QByteArray tiff = TiffAt(false, 8);
        // This TIFF is 8 + 2 + 24 + 4 = 38 bytes, so tiff.size() is the offset just past its end.
        QTest::newRow("TIFF") << tiff << read;
        // A directory at 38 leaves no byte of its 2-byte count; one at 37 leaves just one.
        QTest::newRow("TIFF directory at the end") << TiffAt(false, tiff.size()) << QSize();
        QTest::newRow("TIFF count on the last byte") << TiffAt(false, tiff.size() - 1) << QSize();
        QTest::newRow("TIFF directory past the end") << TiffAt(false, tiff.size() + 1) << QSize();
        QTest::newRow("TIFF directory at 2^32 - 1") << TiffAt(false, 0xFFFFFFFF) << QSize();
        // 34 bytes keep the count and both entries but drop the 4-byte next offset, and the size
        // is still read, so that offset is not needed.
        QTest::newRow("TIFF entries end at the end") << tiff.left(8 + 2 + 24) << read;
        QTest::newRow("TIFF entries one past the end") << tiff.left(8 + 2 + 23) << QSize();
        // BigTIFF: 16 bytes of header, an 8-byte count, two entries of 20 bytes.
        const QByteArray big = TiffAt(true, 16);
        // The BigTIFF is 16 + 8 + 40 + 8 = 72 bytes; an offset of 65 leaves 7 of the count's 8
        // bytes.
        QTest::newRow("BigTIFF") << big << read;
        QTest::newRow("BigTIFF directory at the end") << TiffAt(true, big.size()) << QSize();
        QTest::newRow("BigTIFF count past the end") << TiffAt(true, big.size() - 7) << QSize();
        // Offsets at and just below both 64-bit limits. 2^63 - 8 plus 8 is exactly 2^63 and 2^64 -
        // 8 plus 8 wraps to 0, and each of them must still be refused.
        QTest::newRow("BigTIFF directory at 2^63 - 1") << TiffAt(true, kInt64Max) << QSize();
        QTest::newRow("BigTIFF directory at 2^63 - 8") << TiffAt(true, kInt64Max - 7) << QSize();
        QTest::newRow("BigTIFF directory at 2^64 - 1") << TiffAt(true, kUint64Max) << QSize();
        QTest::newRow("BigTIFF directory at 2^64 - 8") << TiffAt(true, kUint64Max - 7) << QSize();
        // The count at bytes 16 to 23 set to 2^63 - 1: its 20-byte entries come to far more than
        // the file holds, and their product overflows 64 bits.
        QByteArray hugeCount = big;
        hugeCount.replace(16, 8, Bytes(kInt64Max, 8, true));
        QTest::newRow("BigTIFF count of 2^63 - 1") << hugeCount << QSize();
        // 64 bytes keep the header, the count and both entries but not the next offset; 63 cut
        // into the last entry.
        QTest::newRow("BigTIFF entries end at the end") << big.left(16 + 8 + 40) << read;
        QTest::newRow("BigTIFF entries one past the end") << big.left(16 + 8 + 39) << QSize();

        // EXIF: a damaged block leaves the picture standing as stored, never read outside it.
        const QByteArray jpeg = SmallJpeg();
        // Orientation 6 turns the picture a quarter, so a read that applies it gives 12 x 16 for
        // the stored 16 x 12.
        const QSize stored(16, 12), turned(12, 16);
        // An EXIF TIFF holding tag 274, the orientation, as a SHORT of 6.
        const QByteArray exif = TiffStructure(true, false, {{274, 3, 6}});
        // The EXIF segment goes in right after the JPEG's 2-byte start marker.
        QTest::newRow("JPEG with EXIF") << jpeg.left(2) + ExifSegment(exif) + jpeg.mid(2) << turned;
        // The same EXIF block with its directory offset moved, as TiffAt does. A damaged directory
        // gives the stored 16 x 12, not a refusal.
        const auto withExifAt = [&](bool bigTiff, quint64 directory) {
            QByteArray block = TiffStructure(true, bigTiff, {{274, 3, 6}});
            block.replace(bigTiff ? 8 : 4, bigTiff ? 8 : 4, Bytes(directory, bigTiff ? 8 : 4, true));
            return jpeg.left(2) + ExifSegment(block) + jpeg.mid(2);
        };
        QTest::newRow("EXIF directory at its end") << withExifAt(false, exif.size()) << stored;
        QTest::newRow("EXIF directory past its end") << withExifAt(false, exif.size() + 1) << stored;
        QTest::newRow("EXIF directory at 2^32 - 1") << withExifAt(false, 0xFFFFFFFF) << stored;
        QTest::newRow("EXIF BigTIFF directory at 2^63 - 1") << withExifAt(true, kInt64Max) << stored;
        QTest::newRow("EXIF BigTIFF directory at 2^64 - 8") << withExifAt(true, kUint64Max - 7)
                                                             << stored;
        QByteArray exifCut = ExifSegment(exif);
        exifCut.chop(6); // the segment's length says 6 bytes more than the file holds
        // Unlike a damaged directory, a segment whose length runs past the file's end refuses the
        // whole header.
        QTest::newRow("EXIF segment past the end") << jpeg.left(2) + exifCut << QSize();

        // JPEG segments: lengths past the end, and one ending right at it.
        const qsizetype frame = jpeg.indexOf("\xFF\xC0");
        // frame + 8 keeps only the width's first byte.
        QTest::newRow("JPEG cut inside the frame") << jpeg.left(frame + 8) << QSize();
        // An APP1 that claims 65535 bytes, with 100 after it.
        QTest::newRow("JPEG segment of 65535 past the end")
            << jpeg.left(2) + QByteArray("\xFF\xE1\xFF\xFF", 4) + QByteArray(100, 'x') << QSize();
        // Ends right after the scan marker, before its 2-byte length.
        QTest::newRow("JPEG cut at the scan's length")
            << jpeg.left(jpeg.indexOf("\xFF\xDA") + 2) << QSize();
        // The scan header is read up to the channels it names, as libjpeg checks them: its
        // length, their count and three of two bytes.
        QTest::newRow("JPEG scan header's channels end at the end")
            << jpeg.left(jpeg.indexOf("\xFF\xDA") + 2 + 9) << stored;
        // One byte short of the 9 that this scan header needs.
        QTest::newRow("JPEG cut in the scan header's channels")
            << jpeg.left(jpeg.indexOf("\xFF\xDA") + 2 + 8) << QSize();

        // PNG: the signature and IHDR, check sum included, are 33 bytes.
        const QByteArray png = Png();
        QTest::newRow("PNG") << png << read;
        QTest::newRow("PNG head ends at the end") << png.left(33) << read;
        QTest::newRow("PNG cut in its check sum") << png.left(32) << QSize();
        QByteArray longIhdr = png;
        longIhdr.replace(8, 4, Bytes(0xFFFFFFFF, 4, false));
        // The IHDR length at bytes 8 to 11 set to 2^32 - 1, big-endian, a chunk the file cannot
        // hold.
        QTest::newRow("PNG IHDR of 2^32 - 1 bytes") << longIhdr << QSize();

        // GIF: the screen, extensions of sub-blocks, the image descriptor.
        QTest::newRow("GIF") << Gif(GifImage()) << read;
        QTest::newRow("GIF descriptor cut") << Gif(GifImage()).chopped(2) << QSize();
        QTest::newRow("GIF colour table past the end") << Gif(GifImage(), 0x87) << QSize();
        // A comment extension (0x21 0xFE) whose first sub-block claims 255 bytes with only 10
        // left.
        QTest::newRow("GIF sub-block past the end")
            << Gif(QByteArray("\x21\xFE\xFF", 3) + QByteArray(10, 'x')) << QSize();
        // The 5-byte sub-block fits, but the file then ends with no terminator and no image
        // descriptor, so there is no size to read.
        QTest::newRow("GIF sub-block to the end")
            << Gif(QByteArray("\x21\xFE\x05", 3) + QByteArray(5, 'x')) << QSize();

        // BMP: the file header and the information header.
        QTest::newRow("BMP") << Bmp(40) << read;
        // 33 bytes end inside the information header, which runs to byte 54.
        QTest::newRow("BMP cut in its header") << Bmp(40).left(33) << QSize();
        QTest::newRow("BMP header of 2^32 - 1 bytes") << Bmp(0xFFFFFFFF) << QSize();
        // A 12-byte core header needs bytes up to 26; 25 leave it one short.
        QTest::newRow("BMP core header cut") << Bmp(12).left(25) << QSize();
        // The whole information header, its masks and its palette lie in the file, as the
        // decoder needs them: a file that ends in them is named when the folder is read.
        QTest::newRow("BMP information header past the end") << Bmp(40).left(44) << QSize();
        // The header claims 124 bytes; the file holds 54.
        QTest::newRow("BMP information header of 124 bytes past the end")
            << Bmp(124) << QSize();
        // Bits per pixel at byte 28 set to 8 with a colour count of 0, so the palette is 256
        // entries of 4 bytes, 1024 bytes: 100 fall short and 1024 complete it.
        QByteArray indexed = Bmp(40);
        indexed.replace(28, 2, Bytes(8, 2, true));
        QTest::newRow("BMP palette past the end") << indexed + QByteArray(100, '\0') << QSize();
        QTest::newRow("BMP palette whole, no rows") << indexed + QByteArray(1024, '\0') << read;
        // Bytes 28 to 33 set to 32 bits and compression 3, bit fields, which puts three 4-byte
        // masks after the 40-byte header; 12 more bytes supply them.
        QByteArray fields = Bmp(40);
        fields.replace(28, 6, Bytes(32, 2, true) + Bytes(3, 4, true));
        QTest::newRow("BMP bit-field masks past the end") << fields << QSize();
        QTest::newRow("BMP bit-field masks whole") << fields + QByteArray(12, '\xFF') << read;

        // PICT: 512 bytes, the size word and frame, the version opcode.
        QTest::newRow("PICT") << Pict() << read;
        // 521 bytes end one short of the 8-byte frame; 522 hold the frame but not the version
        // opcode.
        QTest::newRow("PICT cut in its frame") << Pict().left(521) << QSize();
        QTest::newRow("PICT cut before its version") << Pict().left(522) << QSize();
        // All zeros: the frame gives no size and no version opcode follows.
        QTest::newRow("PICT of zeros to the end") << QByteArray(530, '\0') << QSize();
    }
    // Refusing a header is not an error, so error stays empty in every row and only sound and size
    // tell a refusal.
    void boundedByTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFile file(m_dir.filePath("picture"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const PictureHeader fromFile = ReadPictureHeader(file.fileName());
        const PictureHeader fromBytes = ReadPictureHeaderFromBytes(bytes);
        QVERIFY(fromFile.error.isEmpty());
        QCOMPARE(fromFile.sound, !size.isEmpty());
        QCOMPARE(fromFile.size, size);
        // The byte reader must match the file reader in every field, orientation included.
        QCOMPARE(fromBytes.sound, fromFile.sound);
        QCOMPARE(fromBytes.size, fromFile.size);
        QCOMPARE(fromBytes.orientation, fromFile.orientation);
    }

    // The JPEG walk goes as libjpeg's reading of a header goes: a file libjpeg opens is sound, one
    // it refuses is not, whatever lies between the segments, and is told with libjpeg's own words;
    // a frame it does not decode is told by its kind, as is one it opens but gives in no colours
    // the program takes.
    void jpegWalkAgreesWithLibjpeg_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<UnreadKind>("kind");
        const QByteArray jpeg = SmallJpeg();
        // tables is the first quantization table's marker; each inserted segment or stray byte
        // goes in just before it.
        const qsizetype tables = jpeg.indexOf("\xFF\xDB");
        // Inserts into a copy, so jpeg stays whole for the next row.
        const auto at = [&jpeg](qsizetype where, const QByteArray& bytes) {
            return QByteArray(jpeg).insert(where, bytes);
        };
        const auto none = UnreadKind::None;
        const auto refused = UnreadKind::RefusedJpeg;
        QTest::newRow("stuffed zero between segments")
            << at(tables, QByteArray("\xFF\x00", 2)) << true << none;
        QTest::newRow("stuffed zeros after fill bytes")
            << at(tables, QByteArray("\xFF\xFF\x00\x12\xFF\x00", 6)) << true << none;
        QTest::newRow("fill bytes before a marker") << at(tables, "\xFF\xFF\xFF") << true << none;
        QTest::newRow("a byte after the start marker")
            << at(2, QByteArray(1, '\0')) << true << none;
        // 6000 stray spaces reach over two blocks of reading, and the file is still sound.
        QTest::newRow("stray bytes over two blocks")
            << at(tables, QByteArray(6000, ' ')) << true << none;
        // A stray byte is looked at where it lies, not counted as a block read for it.
        QByteArray strayAfterEach;
        // 400 empty comments, each followed by one stray zero, 2000 bytes in all, with 8192 zeros
        // added after the file's end.
        for (int n = 0; n < 400; ++n)
            strayAfterEach += QByteArray("\xFF\xFE\x00\x02\x00", 5);
        QTest::newRow("a stray byte after each of 400 comments")
            << at(tables, strayAfterEach) + QByteArray(8192, '\0') << true << none;
        // Lengths of 0 and 1 are below the 2 that a length counts for itself; they are passed over
        // for a comment and APP0 but refused in a table segment.
        QTest::newRow("comment of length 0")
            << at(tables, QByteArray("\xFF\xFE\x00\x00", 4)) << true << none;
        QTest::newRow("APP0 of length 1")
            << at(tables, QByteArray("\xFF\xE0\x00\x01", 4)) << true << none;
        QTest::newRow("tables of length 1")
            << at(tables, QByteArray("\xFF\xDB\x00\x01", 4)) << false << refused;
        QTest::newRow("second start marker") << at(tables, "\xFF\xD8") << false << refused;
        // An end marker before the first scan, or the bytes ending there, which libjpeg reads as
        // an end marker (a file of under 4 bytes is no picture of any kind).
        QTest::newRow("end marker before the scan") << at(tables, "\xFF\xD9") << false << refused;
        // Three bytes are too few for any picture, so no kind is named even though libjpeg refuses
        // it.
        QTest::newRow("start marker alone") << QByteArray("\xFF\xD8\xFF", 3) << false << none;
        QTest::newRow("bytes ending after the frame")
            << jpeg.left(jpeg.indexOf("\xFF\xDA")) << false << refused;
        QTest::newRow("bytes ending among stray bytes")
            << jpeg.left(jpeg.indexOf("\xFF\xDA")) + QByteArray(3, '\x12') << false << refused;
        // Frames that libjpeg does not decode are named by their kind rather than refused.
        QTest::newRow("12-bit frame") << HandCodedJpeg{{16, 8}, HandFrame::TwelveBit}.Bytes()
                                      << false << UnreadKind::TwelveBitJpeg;
        QTest::newRow("lossless frame") << HandCodedJpeg{{16, 8}, HandFrame::Lossless}.Bytes()
                                        << false << UnreadKind::LosslessJpeg;
        QTest::newRow("frame of no height")
            << HandCodedJpeg{{16, 8}, HandFrame::HeightInDnl}.Bytes() << false
            << UnreadKind::DnlJpeg;
        // Cut before its scan, the 12-bit frame is not sound and is named by no kind.
        QTest::newRow("12-bit frame cut before its scan")
            << HandCodedJpeg{{16, 8}, HandFrame::TwelveBit}.Bytes().left(100) << false << none;

        // Markers libjpeg does not know, and frames it refuses at their marker.
        for (const uchar marker : {0xF0, 0xF7, 0xFD, 0xDE, 0xDF, 0x02, 0xBF})
            QTest::newRow(qPrintable(QString("marker %1").arg(marker, 2, 16, QChar('0'))))
                << at(tables, Segment(marker, QByteArray(2, '\0'))) << false << refused;
        // Each refused frame marker carries a 6-byte body, each unknown marker above a 2-byte one.
        for (const uchar marker : {0xC5, 0xC6, 0xC8, 0xCD, 0xCE})
            QTest::newRow(qPrintable(QString("frame marker %1").arg(marker, 2, 16, QChar('0'))))
                << at(tables, Segment(marker, QByteArray(6, '\0'))) << false << refused;
        // Segments libjpeg reads, of lengths and contents it refuses or takes.
        const auto sixteenCounts = [](int last) {
            // The 16 counts of codes by length: all zero but the last, which says how many symbols
            // follow.
            return QByteArray(15, '\0') + char(last);
        };
        // Each tuple names the row, the segment inserted before the tables, and whether libjpeg
        // opens the file. Examples: a restart interval takes a 2-byte body, so 3 and 1 bytes give
        // lengths 5 and 3; 0x04 and 0x14 name index 4; a 16-bit table (0x10) needs 128 values, not
        // 64; in 0x12 the low bound 2 lies above the high bound 1.
        const QList<std::tuple<const char*, QByteArray, bool>> segments = {
            {"restart interval of length 5", Segment(0xDD, QByteArray(3, '\0')), false},
            {"restart interval of length 3", Segment(0xDD, QByteArray(1, '\0')), false},
            {"restart interval", Segment(0xDD, QByteArray("\x00\x01", 2)), true},
            {"Huffman table of index 4", Segment(0xC4, "\x04" + sixteenCounts(0)), false},
            {"Huffman table of AC index 4", Segment(0xC4, "\x14" + sixteenCounts(0)), false},
            {"Huffman table of index 32", Segment(0xC4, "\x20" + sixteenCounts(0)), false},
            {"Huffman table of more codes than bytes",
             Segment(0xC4, QByteArray(1, '\0') + sixteenCounts(5)), false},
            {"Huffman table of a short tail",
             Segment(0xC4, QByteArray(1, '\0') + sixteenCounts(1) + QByteArray(2, '\0')), false},
            {"empty Huffman segment", Segment(0xC4, {}), true},
            {"quantization table of index 5", Segment(0xDB, "\x05" + QByteArray(64, 1)), false},
            {"16-bit quantization table cut by its length",
             Segment(0xDB, "\x10" + QByteArray(64, 1)), false},
            {"16-bit quantization table", Segment(0xDB, "\x11" + QByteArray(128, 1)), true},
            {"arithmetic table of index 32", Segment(0xCC, "\x20\x10"), false},
            {"arithmetic DC bounds crossed", Segment(0xCC, "\x01\x12"), false},
            {"arithmetic DC bounds", Segment(0xCC, "\x01\x21"), true},
            {"arithmetic AC table", Segment(0xCC, "\x1F\x05"), true},
            {"arithmetic tables of odd length", Segment(0xCC, QByteArray(1, '\x01')), false},
        };
        // Rows that libjpeg opens expect no kind; the others expect RefusedJpeg.
        for (const auto& [name, segment, opens] : segments)
            QTest::newRow(name) << at(tables, segment) << opens << (opens ? none : refused);

        // Frames and first scans libjpeg refuses.
        const qsizetype frame = jpeg.indexOf("\xFF\xC0");
        const qsizetype scan = jpeg.indexOf("\xFF\xDA");
        // frameSegment is the SOF0 segment: its marker plus the length that its 2-byte field
        // gives.
        const QByteArray frameSegment = jpeg.mid(frame, scan - frame).left(
            2 + ((uchar(jpeg[frame + 2]) << 8) | uchar(jpeg[frame + 3])));
        // 2 for the marker, 8 for the length, precision, height, width and count, and 3 channels
        // of 3 bytes make 19, so the base JPEG has three channels.
        QCOMPARE(frameSegment.size(), 2 + 8 + 3 * 3);
        // Overwrites bytes in a copy without moving the rest.
        const auto patched = [&jpeg](qsizetype where, const QByteArray& bytes) {
            return QByteArray(jpeg).replace(where, bytes.size(), bytes);
        };
        // A second frame inserted just before the scan.
        QTest::newRow("second frame") << at(scan, frameSegment) << false << refused;
        // A one-channel scan header placed ahead of the frame.
        QTest::newRow("scan before the frame")
            << at(frame, Segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6))) << false
            << refused;
        // The width at frame + 7 set to 0.
        QTest::newRow("frame of width 0") << patched(frame + 7, QByteArray(2, '\0')) << false
                                          << refused;
        // A frame length of 7, under the 8 bytes of its fixed fields.
        QTest::newRow("frame of length 7") << patched(frame + 2, QByteArray("\x00\x07", 2))
                                           << false << refused;
        // 0xFFDD is 65501, one over the 65500 that the next row accepts.
        QTest::newRow("frame wider than 65500")
            << patched(frame + 7, QByteArray("\xFF\xDD", 2)) << false << refused;
        QTest::newRow("frame 65500 wide")
            << patched(frame + 7, QByteArray("\xFF\xDC", 2)) << true << none;
        // Precision 9 at frame + 4.
        QTest::newRow("9 bits a sample") << patched(frame + 4, "\x09") << false << refused;
        // frame + 11 is the first channel's sampling byte, its high nibble across and its low
        // nibble down: 0x02 has 0 across, 0x51 has 5.
        QTest::newRow("sampling factor 0") << patched(frame + 11, "\x02") << false << refused;
        QTest::newRow("sampling factor 5") << patched(frame + 11, "\x51") << false << refused;
        // A frame of 11 channels: precision 8, the base's height and width, the count 11, then for
        // each channel its id from 1 to 11, sampling 1 x 1 and table 0.
        QByteArray eleven = QByteArray("\x08", 1) + jpeg.mid(frame + 5, 4) + char(11);
        for (int c = 1; c <= 11; ++c)
            eleven += QByteArray(1, char(c)) + QByteArray("\x11\x00", 2);
        QTest::newRow("eleven channels")
            << QByteArray(jpeg).replace(frame, frameSegment.size(), Segment(0xC0, eleven))
            << false << refused;
        // In the scan header the count is at scan + 4, then each channel's id and table byte from
        // scan + 5; the id 0x63 matches none of the frame's.
        QTest::newRow("scan naming no channel of the frame")
            << patched(scan + 5, "\x63") << false << refused;
        // The second channel's id, at scan + 7, made equal to the first's.
        QTest::newRow("scan naming a channel twice")
            << patched(scan + 7, QByteArray(1, jpeg[scan + 5])) << false << refused;
        // Swaps the first two ids and keeps the table byte between them.
        QTest::newRow("scan naming channels out of the frame's order")
            << patched(scan + 5, QByteArray(1, jpeg[scan + 7]) + jpeg[scan + 6] + jpeg[scan + 5])
            << false << refused;
        // A length of 9 for a scan naming three channels, which need 2 + 1 + 6 + 3 = 12.
        QTest::newRow("scan header of length 9")
            << patched(scan + 2, QByteArray("\x00\x09", 2)) << false << refused;

        // Colours libjpeg opens but gives in no form the program takes.
        QTest::newRow("two channels") << JpegOfChannels({16, 8}, 2) << false
                                      << UnreadKind::TwoChannelJpeg;
        QTest::newRow("five channels") << JpegOfChannels({16, 8}, 5) << false
                                       << UnreadKind::ManyChannelJpeg;
        QTest::newRow("ten channels") << JpegOfChannels({16, 8}, 10) << false
                                      << UnreadKind::ManyChannelJpeg;
        QTest::newRow("channels sampled 3 and 2 across")
            << JpegSampledAs({32, 16}, {3, 1}, {2, 1}, {1, 1}) << false
            << UnreadKind::SamplingJpeg;
        // Four blocks in each of three channels make 12 in a unit; 4 + 4 + 1 = 9 opens.
        QTest::newRow("twelve blocks in a unit of the scan")
            << JpegSampledAs({32, 16}, {2, 2}, {2, 2}, {2, 2}) << false
            << UnreadKind::SamplingJpeg;
        QTest::newRow("nine blocks in a unit of the scan")
            << JpegSampledAs({32, 16}, {2, 2}, {2, 2}, {1, 1}) << true << none;
        QTest::newRow("channels sampled 4 and 2 across")
            << JpegSampledAs({32, 16}, {4, 1}, {2, 1}, {1, 1}) << true << none;
    }
    void jpegWalkAgreesWithLibjpeg() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, sound);
        QFETCH(UnreadKind, kind);
        // Kinds that libjpeg reads a header for but the program takes in no colours; for them, as
        // for sound files, libjpeg gives no refusal.
        const bool noColours = kind == UnreadKind::TwoChannelJpeg ||
                               kind == UnreadKind::ManyChannelJpeg ||
                               kind == UnreadKind::SamplingJpeg;
        const QString libjpegSays = LibjpegHeaderRefusal(bytes);
        QCOMPARE(libjpegSays.isEmpty(), sound || noColours);
        QFile file(m_dir.filePath("walked.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // Both readers must give the same soundness and kind, and libjpeg's own message for a
        // refused JPEG only.
        for (const PictureHeader& header :
             {ReadPictureHeader(file.fileName()), ReadPictureHeaderFromBytes(bytes)}) {
            QCOMPARE(header.sound, sound);
            QCOMPARE(header.unread, kind);
            QCOMPARE(header.refusal, kind == UnreadKind::RefusedJpeg ? libjpegSays : QString());
        }
    }

    // The orientation as a SHORT or a LONG, in either byte order, wherever the EXIF block comes
    // among the APP1 segments; a value out of range leaves the picture as stored.
    void orientation_data() {
        QTest::addColumn<QByteArray>("segments");
        QTest::addColumn<int>("orientation");
        // 2 byte orders, 2 types and 7 values, each placed first and again after XMP and another
        // APP2 segment.
        for (const bool little : {false, true})
            for (const quint16 type : {quint16(3), quint16(4)})
                for (const quint64 value : {0ull, 1ull, 5ull, 6ull, 8ull, 9ull, 65535ull}) {
                    // Values outside 1 to 8 fall back to 1: 0, 9 and 65535 all give 1.
                    const int expected = value >= 1 && value <= 8 ? int(value) : 1;
                    const QByteArray exif = ExifOrientationSegment(value, little, type);
                    const QString name = QString("%1 %2 %3")
                                             .arg(little ? "II" : "MM")
                                             .arg(type == 3 ? "SHORT" : "LONG")
                                             .arg(value);
                    QTest::newRow(qPrintable(name + " first")) << exif << expected;
                    QTest::newRow(qPrintable(name + " after XMP"))
                        << XmpSegment() + Segment(0xE2, "other") + exif << expected;
                }
        QTest::newRow("only the first EXIF block counts")
            << ExifOrientationSegment(6, true, 3) + ExifOrientationSegment(3, true, 3) << 6;
    }
    void orientation() {
        QFETCH(QByteArray, segments);
        QFETCH(int, orientation);
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const PictureHeader header = ReadPictureHeaderFromBytes(JpegWith(picture, segments));
        QVERIFY(header.sound);
        QCOMPARE(header.orientation, orientation);
        // Orientations 5 to 8 turn the picture a quarter, so 16 x 12 reads as 12 x 16; of the
        // values here, that is 5, 6 and 8.
        QCOMPARE(header.size, orientation >= 5 ? QSize(12, 16) : QSize(16, 12));
    }

    // Metadata is passed over, not read: 20 segments of extended XMP and a 4 MB colour profile
    // come to far more than the head a header read may take.
    void largeMetadataIsPassedOver_data() {
        QTest::addColumn<QByteArray>("segments");
        QTest::newRow("extended XMP") << ExtendedXmpSegments(20);
        QTest::newRow("4 MB colour profile") << IccSegments(4 * 1024 * 1024);
        QTest::newRow("EXIF after the colour profile")
            << IccSegments(4 * 1024 * 1024) + ExifOrientationSegment(8, false, 3);
    }
    // Reads from the file only, where the head a header read may take is limited.
    void largeMetadataIsPassedOver() {
        QFETCH(QByteArray, segments);
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QByteArray jpeg = JpegWith(picture, segments);
        QFile file(m_dir.filePath("metadata.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(jpeg), jpeg.size());
        file.close();
        const PictureHeader header = ReadPictureHeader(file.fileName());
        QVERIFY(header.sound);
        // Only the row that adds an EXIF block holds "Exif", and its orientation of 8 swaps the
        // size.
        const bool turned = segments.contains("Exif");
        QCOMPARE(header.size, turned ? QSize(12, 16) : QSize(16, 12));
    }
};

LUMIVANE_TEST_MAIN(TestPictureHeader)
#include "tst_pictureheader.moc"
