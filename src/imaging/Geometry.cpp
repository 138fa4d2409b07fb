/*
 * Turns, mirrors and scales pictures after converting them to RGB32. Quarter turns and mirrors
 * copy pixels into a new picture band by band through ForEachRowBand, which asks the stop between
 * bands. Any other angle is painted in one QPainter pass, with the stop asked only before it.
 * RotatedSize reduces the angle as Rotate does, so both agree on the size. ScaleSmooth hands its
 * work to QImage::scaled and takes no stop.
 */
#include "imaging/Geometry.h"

#include "imaging/PixelRows.h"
#include "platform/Memory.h"

// Qt
#include <QPainter>
#include <QTransform>

// Standard
#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

enum class QuarterTurn { Left, Half, Right };

// Exact pixel moves for the right angles, written row by row of the result.
QImage TurnByQuarters(const QImage& source, QuarterTurn turn, const StopAsked& stop) {
    const int w = source.width();
    const int h = source.height();
    const bool swaps = turn != QuarterTurn::Half;
    // For a quarter turn, a 4x2 source gives a 2x4 result.
    QImage result = NewPicture(swaps ? h : w, swaps ? w : h);
    if (result.isNull()) return {};
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const int resultWidth = result.width();
    // Rows are reached through the stride, as they may be padded.
    auto at = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(sourceBits + y * sourceStride)[x];
    };
    const bool whole = ForEachRowBand(
        0, result.height(), resultWidth,
        [&](int first, int end) {
            for (int dy = first; dy < end; ++dy) {
                auto* out = reinterpret_cast<QRgb*>(resultBits + dy * resultStride);
                for (int dx = 0; dx < resultWidth; ++dx) {
                    switch (turn) {
                    case QuarterTurn::Left: // the top-right corner goes to the top-left
                        // Result (0, 0) reads at(w - 1, 0); result row dy reads source column w -
                        // 1 - dy from top to bottom.
                        out[dx] = at(w - 1 - dy, dx);
                        break;
                    case QuarterTurn::Half:
                        out[dx] = at(w - 1 - dx, h - 1 - dy);
                        break;
                    case QuarterTurn::Right: // the top-left corner goes to the top-right
                        // Result (0, 0) reads at(0, h - 1), the source's bottom-left corner.
                        out[dx] = at(dy, h - 1 - dx);
                        break;
                    }
                }
            }
        },
        stop);
    // A stopped pass drops the partly written result.
    return whole ? result : QImage();
}

// Each result row from a source row, reversed or copied as it is.
QImage MirrorRows(const QImage& picture, bool leftRight, const StopAsked& stop) {
    const QImage source = ToRgb32(picture);
    if (source.isNull()) return {};
    const int w = source.width();
    const int h = source.height();
    QImage result = NewPicture(w, h);
    if (result.isNull()) return {};
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const bool whole = ForEachRowBand(
        0, h, w,
        [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                auto* out = reinterpret_cast<QRgb*>(resultBits + y * resultStride);
                const auto* in = reinterpret_cast<const QRgb*>(
                    sourceBits + (leftRight ? y : h - 1 - y) * sourceStride);
                if (leftRight)
                    std::reverse_copy(in, in + w, out);
                else
                    std::copy(in, in + w, out);
            }
        },
        stop);
    return whole ? result : QImage();
}

// A side of the bounding box: mapRect's sines and cosines leave noise like 224.00000000003.
int BoxSide(double length) {
    // 224.00000000003 - 1e-6 rounds up to 224, not 225; the max keeps a side of at least 1 for a
    // zero length.
    return std::max(1, int(std::ceil(length - 1e-6)));
}

} // namespace

QImage Rotate(const QImage& picture, double degrees, QRgb background, const StopAsked& stop) {
    const QImage source = ToRgb32(picture);
    if (source.isNull() || !std::isfinite(degrees)) return {};

    // fmod keeps the sign of degrees, so -90 gives -90, lifted to 270, a right turn, and 450 gives
    // 90. Only exact remainders take the pixel-exact paths.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    // Returns the converted source itself, without asking the stop.
    if (turn == 0.0) return source;
    if (turn == 90.0) return TurnByQuarters(source, QuarterTurn::Left, stop);
    if (turn == 180.0) return TurnByQuarters(source, QuarterTurn::Half, stop);
    if (turn == 270.0) return TurnByQuarters(source, QuarterTurn::Right, stop);

    // Painted whole: Qt's painter, clipped to bands of rows, gives other edge pixels.
    if (stop && stop()) return {};
    // RotatedSize is given the same degrees the painter turns by.
    QImage result(RotatedSize(source.size(), degrees), QImage::Format_RGB32);
    if (result.isNull()) return {};
    platform::AdviseLargePages(result.bits(), size_t(result.sizeInBytes()));
    // Filled first, so corners the painting misses keep the background.
    result.fill(background);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read from the last step back: the source's centre moves to the origin, turns, and lands on
    // the result's centre, so the turned picture is centred.
    painter.translate(result.width() / 2.0, result.height() / 2.0);
    painter.rotate(-degrees);
    painter.translate(-source.width() / 2.0, -source.height() / 2.0);
    painter.drawImage(QPointF(0, 0), source);
    painter.end();
    return result;
}

// 200x100 turned 30 degrees: 173.2 + 50 = 223.2 wide, ceiled to 224; 100 + 86.6 = 186.6 high,
// ceiled to 187.
QSize RotatedSize(QSize size, double degrees) {
    if (!std::isfinite(degrees)) return {};
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn == 90.0 || turn == 270.0) return size.transposed();
    if (turn == 0.0 || turn == 180.0) return size;
    // Qt's y axis points down, so a negative Qt angle turns left on screen.
    QTransform turning;
    turning.rotate(-degrees);
    const QRectF box = turning.mapRect(QRectF(0, 0, size.width(), size.height()));
    return {BoxSide(box.width()), BoxSide(box.height())};
}

QImage MirrorHorizontal(const QImage& picture, const StopAsked& stop) {
    return MirrorRows(picture, true, stop);
}

QImage MirrorVertical(const QImage& picture, const StopAsked& stop) {
    return MirrorRows(picture, false, stop);
}

QImage ScaleSmooth(const QImage& picture, QSize size) {
    const QImage source = ToRgb32(picture);
    if (source.isNull() || size.isEmpty()) return {};
    // Converted again because what scaled returns need not be RGB32; the first conversion only
    // normalises its input.
    return ToRgb32(source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace imaging
