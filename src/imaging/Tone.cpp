/*
 * Builds brightness and contrast as lookup tables. Each of the 256 channel values is run once
 * through its formula, clamped and truncated to a byte, and MapPixels then replaces every pixel's
 * red, green and blue through their tables, in row bands that ask stop. Brightness hands the same
 * table to all three channels, and contrast builds one per channel.
 */
#include "imaging/Tone.h"

#include "imaging/PixelRows.h"

// Standard
#include <algorithm>
#include <array>
#include <cmath>

namespace imaging {

namespace {

using ChannelCurve = std::array<uchar, 256>;

// A curve is the same formula as per pixel, computed once per channel value.
template <typename Formula> ChannelCurve MakeCurve(Formula formula) {
    ChannelCurve curve{};
    for (int c = 0; c < 256; ++c)
        curve[c] = uchar(ClampTruncate(formula(c)));
    return curve;
}

QImage ApplyCurves(const QImage& picture, const ChannelCurve& red, const ChannelCurve& green,
                   const ChannelCurve& blue, const StopAsked& stop) {
    return MapPixels(
        picture,
        [&](QRgb pixel) {
            return qRgb(red[qRed(pixel)], green[qGreen(pixel)], blue[qBlue(pixel)]);
        },
        stop);
}

ChannelCurve ContrastCurve(double amount) {
    // NaN is held to 0 like anything below the range.
    const double held = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    // Amount 0.5 gives factor 2.5. Channel 160 becomes (160 - 128) * 2.5 + 128 = 208, while 200
    // gives 308, which clamps to 255.
    const double factor = 1.0 + 3.0 * held;
    return MakeCurve([factor](int c) { return (c - 128) * factor + 128.0; });
}

} // namespace

QImage ChangeBrightness(const QImage& picture, double offset, const StopAsked& stop) {
    // A NaN offset would turn every table entry into NaN; held to 0, the table maps each value to
    // itself.
    const double held = std::isnan(offset) ? 0.0 : offset;
    const ChannelCurve curve = MakeCurve([held](int c) { return c + held; });
    return ApplyCurves(picture, curve, curve, curve, stop);
}

QImage ChangeContrast(const QImage& picture, double red, double green, double blue,
                      const StopAsked& stop) {
    return ApplyCurves(picture, ContrastCurve(red), ContrastCurve(green), ContrastCurve(blue),
                       stop);
}

} // namespace imaging
