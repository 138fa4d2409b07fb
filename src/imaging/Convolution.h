// The separable 3-tap convolution: a horizontal pass into an 8-bit buffer, then a vertical pass
// into the result, each weighted sum in double precision, truncated and clamped to a byte.
#pragma once

#include "imaging/PixelRows.h"

// Qt
#include <QImage>

namespace imaging {

// Bits of the channel mask.
enum Channel { RedChannel = 1, GreenChannel = 2, BlueChannel = 4, AllChannels = 7 };

struct Kernel3 {
    double hor[3] = {};
    double ver[3] = {};
};

// Horizontal pass, for every row and columns 1 to W-2:
//   buffer = hor[0]*s(c-1) + hor[1]*s(c) + hor[2]*s(c+1), truncated and clamped;
// columns 0 and W-1 of the buffer stay 0. Vertical pass, rows 1 to H-2, every column:
//   result = ver[0]*b(r-1) + ver[1]*b(r) + ver[2]*b(r+1), truncated and clamped.
// A channel outside the mask is copied instead of weighted. So the first and last columns
// come out black on rows 1 to H-2; the first and last rows are not computed: NewPictureColor
// (opaque black). A picture narrower than 3 has no horizontal pass (rows 1 to
// H-2 black), one lower than 3 no vertical pass (all NewPictureColor).
// Returns a new Format_RGB32 picture of the same size, null for a null input or when stop gave
// the pass up (asked between bands of rows of each of the two passes).
QImage Convolve3(const QImage& picture, const Kernel3& kernel, int channels = AllChannels,
                 const StopAsked& stop = {});

} // namespace imaging
