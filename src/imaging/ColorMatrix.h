// The colour matrix: every output channel a weighted sum of the input channels, computed in
// double precision in a fixed order, then clamped and truncated to a byte.
#pragma once

#include "imaging/PixelRows.h"

// Qt
#include <QImage>

namespace imaging {

struct ColorMatrix {
    // m[x][y], x and y from 0 to 3. For x, y < 3: the weight of input channel x (0 red,
    // 1 green, 2 blue) in output channel y. m[3][x]: an offset added to input channel x before
    // it is weighted. m[y][3]: a constant added to output channel y after the sum.
    double m[4][4] = {};

    double& at(int x, int y) { return m[x][y]; }
    double at(int x, int y) const { return m[x][y]; }
};

// For every pixel and output channel y:
//   v = m[0][y]*(R + m[3][0]) + m[1][y]*(G + m[3][1]) + m[2][y]*(B + m[3][2]) + m[y][3]
// summed left to right; the channel is 0 below 0, 255 above 255, else v truncated.
// Returns a new Format_RGB32 picture of the same size (alpha dropped), null for a null input or
// when stop gave the pass up.
QImage ApplyColorMatrix(const QImage& picture, const ColorMatrix& matrix,
                        const StopAsked& stop = {});

} // namespace imaging
