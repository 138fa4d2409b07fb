#include "output/RowCost.h"

#include "imaging/Geometry.h"
#include "output/ContactSize.h"
#include "render/FullSizeRender.h"

// Standard
#include <algorithm>

namespace output {

namespace {

// A decoded or drawn pixel, as the road holds it (32-bit RGB).
constexpr qint64 BytesPerPixel = 4;
// A JPEG's bytes a pixel: the file read (a camera's photo takes under one byte a pixel) or the
// one written at quality 100 with full colour (up to two for a grainy camera photo).
constexpr double EncodedBytesPerPixel = 2.0;

// What the decoder and the encoder hold for themselves, with the rounding of large pages.
constexpr qint64 WorkBytes = 8 << 20;
// What a row decoder holds for each column of the picture beside the picture it makes: BMP's row
// of pixels and its run-length indices, the sums of a band of the reduced picture. A picture of a
// few rows and millions of columns holds far more there than in its pixels.
constexpr qint64 ColumnBytes = 16;

qint64 Area(QSize size) {
    return size.isEmpty() ? 0 : qint64(size.width()) * size.height();
}

qint64 Encoded(qint64 pixels) {
    return qint64(double(pixels) * EncodedBytesPerPixel);
}

// The rows a decoder holds while it reads.
qint64 RowBuffers(QSize whole) {
    return ColumnBytes * std::max(whole.width(), whole.height());
}

// The fewest pixels a reduced decode gives: a side is never divided below two pixels (the
// detail kept for averaging down), so a picture of two rows is decoded whole.
qint64 LeastDecoded(QSize whole) {
    const qint64 longer = std::max(whole.width(), whole.height());
    const qint64 shorter = std::max(1, std::min(whole.width(), whole.height()));
    return std::min(Area(whole), 4 * ((longer + shorter - 1) / shorter));
}

// The pictures a changed picture's steps make, each a copy of the one before: the drawing at
// another size, the turn, the mirrors, each effect and each pass of blur or sharpen.
int Steps(const Photographie& rec, bool redrawn) {
    return int(redrawn) + int(rec.Rotation % 360 != 0) + int(rec.FlipHor) + int(rec.FlipVer) +
           int(rec.BrigthNess != 0) + int(rec.Contrast != 0) + std::max(0, rec.BlurrHits) +
           std::max(0, rec.SharperHits) + int(rec.BlackAndWhite) + int(rec.Invert) +
           int(rec.Sepia);
}

} // namespace

qint64 RowCost(const SaveRowInput& in) {
    const Photographie& rec = in.record;
    const QSize whole(std::max(rec.Width, 1), std::max(rec.Height, 1));
    const QSize base = render::FullSize(whole, rec.OriginalRwSh, in.maxCanvasSize);
    const QSize turned = imaging::RotatedSize(base, double(rec.Rotation));
    const qint64 drawn = std::max(Area(base), Area(turned));
    const bool reducedRoad = !in.fullSize && rec.BlurrHits <= 0 && rec.SharperHits <= 0;
    if (!reducedRoad) {
        // The file's bytes beside its decode; then the decoded picture kept while each step makes
        // a copy of the one before (two at a time); last the picture beside its encoded copy.
        const qint64 decoded = BytesPerPixel * Area(whole);
        const int steps = Steps(rec, base != whole);
        const qint64 read = decoded + Encoded(Area(whole));
        const qint64 drawing = decoded + BytesPerPixel * drawn * std::min(2, steps);
        const qint64 encoding = BytesPerPixel * drawn + Encoded(drawn);
        return WorkBytes + RowBuffers(whole) + std::max({read, drawing, encoding});
    }
    // Decoded at a reduced scale no smaller than twice the contact size, an eighth at the least,
    // the file read beside it; then the contact size's steps and its encoded copy.
    const QSize contact = ContactSize(turned, in.printSize);
    const double share = drawn > 0 ? std::clamp(4.0 * double(Area(contact)) / double(drawn),
                                                1.0 / 64.0, 1.0)
                                   : 1.0;
    const qint64 decoded = std::max(qint64(double(Area(whole)) * share), LeastDecoded(whole));
    return WorkBytes + RowBuffers(whole) + BytesPerPixel * (decoded + 3 * Area(contact)) +
           Encoded(Area(whole));
}

qint64 ScreenRenderCost(QSize whole, QSize device) {
    const qint64 pixels = Area(QSize(std::max(whole.width(), 1), std::max(whole.height(), 1)));
    // Decoded at an eighth, a quarter ... of the file, or a whole factor: under twice the canvas
    // picture's sides, but never less than an eighth of the file's, never more than all of it.
    const qint64 decoded =
        std::min(pixels, std::max({4 * Area(device), pixels / 64, LeastDecoded(whole)}));
    // The canvas picture, up to twice its size once turned, two copies at a time beside it.
    const qint64 drawn = 3 * 2 * Area(device);
    return WorkBytes + RowBuffers(whole) + Encoded(pixels) + BytesPerPixel * (decoded + drawn);
}

} // namespace output
