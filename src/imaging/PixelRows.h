// Shared plumbing of the pixel operations: one working format and the split of large pictures
// into row bands that run on several cores.
#pragma once

// Qt
#include <QImage>
#include <QRgb>

// Standard
#include <atomic>
#include <functional>

namespace imaging {

// What a convolution leaves in the rows it never computes.
inline constexpr QRgb NewPictureColor = 0xFF000000;

// The picture in Format_RGB32, sharing the data when it already is; alpha is dropped.
QImage ToRgb32(const QImage& picture);

// A new Format_RGB32 picture of the given size, its pixels not written yet: the pass that makes
// it writes every one, in its bands of rows, so that no write of the whole picture (a camera
// photo's first touch of its memory costs a few hundred milliseconds where the system has no
// large pages) comes before its first look at the stop. Null when it cannot be allocated.
QImage NewPicture(int width, int height);

// Asked between bands of rows, on whichever thread does the next band: true gives the pass up,
// and it returns a null picture. Empty: the pass runs to its end unasked.
using StopAsked = std::function<bool()>;

// Asks flag; empty for no flag.
StopAsked StopWhenSet(const std::atomic<bool>* flag);

// The rows of a pass between two looks at its stop: a few milliseconds on a camera photo, on
// one core of a loaded machine.
inline constexpr int StopBandRows = 16;

// Tells the platform's hooks (pixelBand) that a band of rows of a pass is done: a test counts
// there how far a stopped pass went.
void NoteRowBand(int rows);

// Runs work(first, end) over the rows [firstRow, endRow). Above about a megapixel the rows go
// in bands to helpers from the global thread pool, the calling thread taking part and taking
// every band a helper the pool could not start leaves; below, in one call.
// Every row is computed by the same code either way, so the result is the same. Given stop, the
// work goes in bands of at most StopBandRows rows, stop asked before each; once it says true no
// other band begins, and the call returns false.
bool ForEachRowBand(int firstRow, int endRow, int rowWidth,
                    const std::function<void(int first, int end)>& work,
                    const StopAsked& stop = {});

// While one lives, the row bands of the calling thread run on that thread alone: a worker of a
// pool that already keeps every core busy must not add bands to the global pool, which is the
// window's.
class BandsOnThisThread {
public:
    BandsOnThisThread();
    ~BandsOnThisThread();
    BandsOnThisThread(const BandsOnThisThread&) = delete;
    BandsOnThisThread& operator=(const BandsOnThisThread&) = delete;

private:
    bool m_before;
};

// A real channel value made a byte: below 0 gives 0, above 255 gives 255, else the integer
// part (truncation, not rounding). NaN gives 0.
inline int ClampTruncate(double v) {
    if (!(v > 0.0)) return 0;
    if (v > 255.0) return 255;
    return static_cast<int>(v);
}

// A new picture whose every pixel is pixelFn of the same pixel of the picture, computed in row
// bands; null when the picture is, or when stop gave the pass up.
template <typename PixelFn>
QImage MapPixels(const QImage& picture, PixelFn pixelFn, const StopAsked& stop = {}) {
    const QImage source = ToRgb32(picture);
    if (source.isNull()) return {};
    QImage result = NewPicture(source.width(), source.height());
    if (result.isNull()) return {};
    const uchar* sourceBits = source.constBits();
    uchar* resultBits = result.bits();
    const qsizetype sourceStride = source.bytesPerLine();
    const qsizetype resultStride = result.bytesPerLine();
    const int width = source.width();
    const bool whole = ForEachRowBand(
        0, source.height(), width,
        [&](int first, int end) {
            for (int row = first; row < end; ++row) {
                const auto* in = reinterpret_cast<const QRgb*>(sourceBits + row * sourceStride);
                auto* out = reinterpret_cast<QRgb*>(resultBits + row * resultStride);
                for (int x = 0; x < width; ++x)
                    out[x] = pixelFn(in[x]);
            }
        },
        stop);
    return whole ? result : QImage();
}

} // namespace imaging
