/*
 * Builds each fixed matrix or kernel afresh per call and hands it, with the caller's stop, to
 * ApplyColorMatrix or Convolve3, which do all the pixel work.
 */
#include "imaging/Effects.h"

namespace imaging {

// Each input channel has the same weight in all three outputs, so pure red (255, 0, 0) gives about
// 76.5, truncated to 76, in every channel.
ColorMatrix GrayMatrix() {
    static constexpr double Weights[3] = {0.3, 0.59, 0.11};
    ColorMatrix matrix;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            matrix.at(x, y) = Weights[x];
    return matrix;
}

ColorMatrix SepiaMatrix() {
    // The third weight is computed, not written 0.1: in double precision it falls just below,
    // and the multiplication comes before the division; both decide where sums truncate.
    const double weights[3] = {0.5, 0.4, (1.0 - 0.5) - 0.4};
    static constexpr double Tones[3] = {255.0, 168.0, 60.0};
    ColorMatrix matrix;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            matrix.at(x, y) = weights[x] * Tones[y] / 255.0;
    return matrix;
}

ColorMatrix NegativeMatrix() {
    ColorMatrix matrix;
    // The off-diagonal weights and the input offsets m[3][x] stay 0 from the struct's zeroed
    // array.
    for (int c = 0; c < 3; ++c) {
        matrix.at(c, c) = -1.0;
        matrix.at(c, 3) = 255.0;
    }
    return matrix;
}

Kernel3 BlurKernel() {
    // Its weights sum to 1, as the sharpen's -0.25 + 1.5 - 0.25 do, so flat areas keep their
    // value: 100 stays 100.
    return {{0.25, 0.5, 0.25}, {0.25, 0.5, 0.25}};
}

Kernel3 SharpenKernel() {
    return {{-0.25, 1.5, -0.25}, {-0.25, 1.5, -0.25}};
}

QImage Gray(const QImage& picture, const StopAsked& stop) {
    return ApplyColorMatrix(picture, GrayMatrix(), stop);
}

QImage Sepia(const QImage& picture, const StopAsked& stop) {
    return ApplyColorMatrix(picture, SepiaMatrix(), stop);
}

QImage Negative(const QImage& picture, const StopAsked& stop) {
    return ApplyColorMatrix(picture, NegativeMatrix(), stop);
}

QImage Blur(const QImage& picture, const StopAsked& stop) {
    return Convolve3(picture, BlurKernel(), AllChannels, stop);
}

QImage Sharpen(const QImage& picture, const StopAsked& stop) {
    return Convolve3(picture, SharpenKernel(), AllChannels, stop);
}

} // namespace imaging
