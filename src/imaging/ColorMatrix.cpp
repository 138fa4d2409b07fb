/*
 * Maps each pixel through a ColorMatrix with MapPixels, which carries the stop; the lambda reads
 * the matrix by reference.
 */
#include "imaging/ColorMatrix.h"

#include "imaging/PixelRows.h"

namespace imaging {

QImage ApplyColorMatrix(const QImage& picture, const ColorMatrix& matrix,
                        const StopAsked& stop) {
    const auto& m = matrix.m;
    return MapPixels(
        picture,
        [&m](QRgb pixel) {
            // Offsets come first: with NegativeMatrix r is just R, so red = -1 * R + 255, which is
            // 55 for R = 200.
            const double r = qRed(pixel) + m[3][0];
            const double g = qGreen(pixel) + m[3][1];
            const double b = qBlue(pixel) + m[3][2];
            int channel[3];
            for (int y = 0; y < 3; ++y)
                channel[y] = ClampTruncate(m[0][y] * r + m[1][y] * g + m[2][y] * b + m[y][3]);
            return qRgb(channel[0], channel[1], channel[2]);
        },
        stop);
}

} // namespace imaging
