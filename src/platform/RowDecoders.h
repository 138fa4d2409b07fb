// PNG and TIFF decoded a band of rows at a time (libpng, libtiff) and averaged down as they come,
// so what a decode holds follows the size asked, not the size the file claims: a 250-megapixel
// scan shown on the screen costs a few screens' worth of memory. Transparent parts come out on
// white, as every road of the program draws them; the pixels come in the file's stored order,
// the caller turns them the way up. Safe on any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <functional>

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
    QImage picture; // RGB32, stored order, each side the stored side divided by factor, rounded up
    QSize stored;   // the picture's size as the file stores it
};

// Told the stored size from the header: the factor to divide it by, or 0 to refuse the picture.
using ReductionForStored = std::function<int(QSize stored)>;

// The decoders read the file's bytes from memory; cancel is checked after every row (PNG) or
// band of rows (TIFF).
RowDecoded DecodePngRows(const QByteArray& bytes, const ReductionForStored& reduction,
                         const std::atomic<bool>* cancel);
RowDecoded DecodeTiffRows(const QByteArray& bytes, const ReductionForStored& reduction,
                          const std::atomic<bool>* cancel);

} // namespace platform
