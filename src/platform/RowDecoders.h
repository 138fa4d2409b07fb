// PNG, TIFF, GIF and BMP decoded a band of rows at a time (libpng, libtiff, giflib, the program's
// own BMP reader) and averaged down as they come, so what a decode holds follows the size asked,
// not the size the file claims: a 250-megapixel scan shown on the screen costs a few screens'
// worth of memory. Transparent parts come out on white, as every road of the program draws them;
// PNG and TIFF pixels are put the way up the caller asks as they come. Safe on any thread.
#pragma once

#include "platform/PictureDamage.h"

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

bool LooksLikePng(const QByteArray& bytes);
bool LooksLikeTiff(const QByteArray& bytes);

// The largest factor a picture is divided by: the sums of a block of 4096 x 4096 pixels of 255
// levels still fit the 32 bits they are added in.
inline constexpr int MaxReduction = 4096;

// The largest whole factor a picture of size stored can be divided by with both sides still at
// least minimum, and at most MaxReduction; 1 (the whole picture) for an empty minimum.
int ReductionFor(QSize stored, QSize minimum);

enum class RowDecode {
    Picture,
    Failed,    // not a picture this decoder reads, or damaged
    Refused,   // its header claims more than the caller admits
    Cancelled, // the caller's flag was raised
};

struct RowDecoded {
    RowDecode status = RowDecode::Failed;
    QImage picture; // RGB32, turned as asked, each stored side divided by factor, rounded up
    QSize stored;   // the picture's size as the file stores it
    // A Picture whose data ended early or broke midway: the rows it held, the others black (white
    // where a run-length BMP reaches no pixel). Failed with damage: broken before any row.
    PictureDamage damage = PictureDamage::None;
};

// Told the stored size from the header: the factor to divide it by, or 0 to refuse the picture.
using ReductionForStored = std::function<int(QSize stored)>;

// The decoders read the file's bytes from memory; cancel is checked after every row (PNG, GIF,
// BMP) or band of rows (TIFF). upright turns the picture as it is made (mirrors first, then the
// quarter turn), with no second copy of it.
RowDecoded DecodePngRows(const QByteArray& bytes, const ReductionForStored& reduction,
                         const std::atomic<bool>* cancel,
                         QImageIOHandler::Transformations upright = {});
RowDecoded DecodeTiffRows(const QByteArray& bytes, const ReductionForStored& reduction,
                          const std::atomic<bool>* cancel,
                          QImageIOHandler::Transformations upright = {});

// GIF through giflib's line reading, its first frame on its logical screen as Qt's reader gave
// it (platform/GifRows.cpp); BMP by the program's own reader, every depth, bit fields, RLE4 and
// RLE8, either way up, OS/2's core header (platform/BmpRows.cpp). The picture comes the way up.
// Every offset and length in the file is checked against its size.
bool LooksLikeGif(const QByteArray& bytes);
bool LooksLikeBmp(const QByteArray& bytes);
RowDecoded DecodeGifRows(const QByteArray& bytes, const ReductionForStored& reduction,
                         const std::atomic<bool>* cancel);
RowDecoded DecodeBmpRows(const QByteArray& bytes, const ReductionForStored& reduction,
                         const std::atomic<bool>* cancel);

// The bytes of a BMP's head that hold every header, mask and palette entry a decode needs.
inline constexpr int BmpHeadersMost = 14 + 4096 + 12 + 256 * 4;

// The stored size of a BMP whose headers, masks and palette lie whole in the file, by the
// decoder's own rule, so the header reader and the decoder take the same files; false for any
// other. head is the file's first BmpHeadersMost bytes, or the whole file when it is shorter.
bool ReadBmpHeaders(const QByteArray& head, QSize& stored);

// The averaging the decoders here do, for the row decoders of other files: rows of opaque pixels
// summed into a picture factor times smaller on each side (each pixel the mean of the block it
// covers). Rows in order come one band at a time, in either direction; rows in any order (an
// interlaced picture's passes) are summed for the whole reduced picture at once.
class RowReducer {
public:
    RowReducer(QSize stored, int factor, bool rowsInOrder);
    ~RowReducer();
    RowReducer(const RowReducer&) = delete;
    RowReducer& operator=(const RowReducer&) = delete;
    bool ok() const; // false when its memory could not be had
    // Pixels of stored row y; pixel i lies at column first + i * step.
    void Add(int y, const QRgb* pixels, int first, int step, int count);
    QImage Finish(); // RGB32; once every row was added

private:
    struct Reducer;
    std::unique_ptr<Reducer> m_reducer;
};

// Each decoder calls this after every band of rows, before it looks at its stop flag: it calls
// the hook, which a test sets (before a decode, never during one) to raise the flag halfway
// through a decode. Empty in the program.
void NoteDecodedBand();
std::function<void()>& DecodedBandHook();

} // namespace platform
