#include "imaging/Convolution.h"

#include "imaging/PixelRows.h"

// Standard
#include <algorithm>
#include <memory>

namespace imaging {

namespace {

constexpr int Shifts[3] = {16, 8, 0}; // red, green, blue within a QRgb
constexpr int MaskBits[3] = {RedChannel, GreenChannel, BlueChannel};

int ChannelOf(QRgb pixel, int i) {
    return int((pixel >> Shifts[i]) & 0xFF);
}

// One weighted sum of three neighbours, channel by channel.
QRgb Weigh(QRgb before, QRgb here, QRgb after, const double (&w)[3], int channels) {
    QRgb out = 0;
    for (int i = 0; i < 3; ++i) {
        int value;
        if (channels & MaskBits[i])
            value = ClampTruncate(w[0] * ChannelOf(before, i) + w[1] * ChannelOf(here, i) +
                                  w[2] * ChannelOf(after, i));
        else
            value = ChannelOf(here, i);
        out |= QRgb(value) << Shifts[i];
    }
    return out;
}

} // namespace

QImage Convolve3(const QImage& picture, const Kernel3& kernel, int channels,
                 const StopAsked& stop) {
    const QImage source = ToRgb32(picture);
    if (source.isNull()) return {};
    const int width = source.width();
    const int height = source.height();
    QImage result = NewPicture(width, height);
    if (result.isNull()) return {};
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    // The first and last rows are never computed.
    for (const int row : {0, height - 1})
        std::fill_n(reinterpret_cast<QRgb*>(resultBits + row * resultStride), width,
                    NewPictureColor);

    // The buffer holds channels only; its alpha byte is never read. Written in the bands of the
    // horizontal pass, as the result is in those of the vertical one: its first and last
    // columns black, which the vertical pass reads as such.
    const size_t bufferSize = size_t(width) * size_t(height);
    const auto buffer = std::make_unique_for_overwrite<QRgb[]>(bufferSize);
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();

    if (width >= 3) {
        const bool whole = ForEachRowBand(
            0, height, width,
            [&](int first, int end) {
                for (int row = first; row < end; ++row) {
                    const auto* in =
                        reinterpret_cast<const QRgb*>(sourceBits + row * sourceStride);
                    QRgb* out = buffer.get() + size_t(row) * width;
                    out[0] = 0;
                    for (int c = 1; c <= width - 2; ++c)
                        out[c] = Weigh(in[c - 1], in[c], in[c + 1], kernel.hor, channels);
                    out[width - 1] = 0;
                }
            },
            stop);
        if (!whole) return {};
    } else {
        std::fill_n(buffer.get(), bufferSize, QRgb(0));
    }

    if (height >= 3) {
        const bool whole = ForEachRowBand(
            1, height - 1, width,
            [&](int first, int end) {
                for (int row = first; row < end; ++row) {
                    const QRgb* above = buffer.get() + size_t(row - 1) * width;
                    const QRgb* here = above + width;
                    const QRgb* below = here + width;
                    auto* out = reinterpret_cast<QRgb*>(resultBits + row * resultStride);
                    for (int c = 0; c < width; ++c)
                        out[c] = 0xFF000000 |
                                 Weigh(above[c], here[c], below[c], kernel.ver, channels);
                }
            },
            stop);
        if (!whole) return {};
    }
    return result;
}

} // namespace imaging
