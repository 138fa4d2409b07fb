#include "imaging/ColorMatrix.h"

#include "imaging/PixelRows.h"

namespace imaging {

QImage ApplyColorMatrix(const QImage& picture, const ColorMatrix& matrix) {
    const QImage source = ToRgb32(picture);
    if (source.isNull()) return {};
    QImage result = NewPicture(source.width(), source.height());
    if (result.isNull()) return {};

    const auto& m = matrix.m;
    const uchar* sourceBits = source.constBits();
    uchar* resultBits = result.bits();
    const qsizetype sourceStride = source.bytesPerLine();
    const qsizetype resultStride = result.bytesPerLine();
    const int width = source.width();

    ForEachRowBand(0, source.height(), width, [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            const auto* in = reinterpret_cast<const QRgb*>(sourceBits + row * sourceStride);
            auto* out = reinterpret_cast<QRgb*>(resultBits + row * resultStride);
            for (int x = 0; x < width; ++x) {
                const double r = qRed(in[x]) + m[3][0];
                const double g = qGreen(in[x]) + m[3][1];
                const double b = qBlue(in[x]) + m[3][2];
                int channel[3];
                for (int y = 0; y < 3; ++y)
                    channel[y] = ClampTruncate(m[0][y] * r + m[1][y] * g + m[2][y] * b + m[y][3]);
                out[x] = qRgb(channel[0], channel[1], channel[2]);
            }
        }
    });
    return result;
}

} // namespace imaging
