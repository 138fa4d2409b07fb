// Brightness and contrast: each channel value mapped through a curve of its own. Each returns a
// new Format_RGB32 picture of the input's size (alpha dropped), or a null picture when given
// one; the input is never changed. Safe on any thread. Given stop, each gives a null picture
// when stop says so between two bands of rows.
#pragma once

#include "imaging/PixelRows.h"

// Qt
#include <QImage>

namespace imaging {

// Adds offset to every channel (the palette gives -255 to 255): positive lightens, negative
// darkens. The sum is clamped to 0..255 and truncated, so 0 gives the same pixels.
QImage ChangeBrightness(const QImage& picture, double offset, const StopAsked& stop = {});

// Stretches each channel around mid-grey 128 by the factor 1 + 3 * amount:
//   out = (c - 128) * (1 + 3 * amount) + 128, clamped to 0..255 and truncated,
// with its own amount per channel, each held to 0.0 (the same pixels) .. 1.0 (factor 4: the
// 64 levels around mid-grey spread over the whole range, the rest clip to black or white).
// The factor grows steadily with the amount, so a larger amount never gives less contrast.
QImage ChangeContrast(const QImage& picture, double red, double green, double blue,
                      const StopAsked& stop = {});

} // namespace imaging
