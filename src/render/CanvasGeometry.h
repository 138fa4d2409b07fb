// The canvas arithmetic that the renders and the canvas sizing share, so that their sizes agree.
#pragma once

#include "platform/System.h"

#include <algorithm>
#include <cmath>

namespace render {

struct FittedSize {
    int width = 0;
    int height = 0;
    bool landscape = false; // wider than high; a square counts as portrait
};

// The longer side set to side, the other from the width / height ratio.
inline FittedSize FitLongerSide(double ratio, int side) {
    if (ratio > 1.0) return {side, platform::ToInt32(side / ratio), true};
    return {platform::ToInt32(side * ratio), side, false};
}

// Sum of squares of the sides; wide enough that no window size overflows it.
inline double SquaredDiagonal(const FittedSize& s) {
    return double(qint64(s.width) * s.width + qint64(s.height) * s.height);
}

// Where a side of length size starts when centred in an area: the difference in integers, the
// halving and the sum in reals.
inline int Centred(int areaStart, int areaLength, int length) {
    return platform::ToInt32(areaStart + (areaLength - length) / 2.0);
}

// A side in device pixels for a side in the window's pixels, at the screen's device pixel ratio:
// the canvas picture is drawn at the screen's own resolution, its layout stays in window pixels.
inline int DeviceSide(int side, double ratio) {
    return std::max(1, platform::ToInt32(std::lround(side * ratio)));
}

// A side in the window's pixels for a picture side in device pixels.
inline int LogicalSide(int deviceSide, double ratio) {
    return std::max(1, platform::ToInt32(std::lround(deviceSide / ratio)));
}

} // namespace render
