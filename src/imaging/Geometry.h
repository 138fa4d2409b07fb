// Turning, mirroring and scaling a picture. Each returns a new Format_RGB32 picture (alpha
// dropped), or a null picture when given one; the input is never changed. Safe on any thread.
// Given stop, each gives a null picture when stop says so between two bands of rows (before
// the one painting of a turn by an angle other than a right angle).
#pragma once

#include "imaging/PixelRows.h"

// Qt
#include <QImage>
#include <QRgb>
#include <QSize>

namespace imaging {

// Turns the picture by degrees; a positive angle turns left (counter-clockwise on screen).
// A multiple of 360 gives the same pixels. A right angle (90, 180, 270, -90, ...) moves
// pixels exactly: the size swaps for a quarter turn. Any other angle gives the bounding box
// of the turned picture, each side ceil(|w cos a| + |h sin a|) (less a hair of rounding
// noise), centred, bilinearly sampled with smooth edges; what the picture does not cover is
// the background. A non-finite angle gives a null picture.
QImage Rotate(const QImage& picture, double degrees, QRgb background,
              const StopAsked& stop = {});

// The size Rotate gives a picture of size, without turning any pixel; empty for a non-finite
// angle.
QSize RotatedSize(QSize size, double degrees);

// Left and right exchanged.
QImage MirrorHorizontal(const QImage& picture, const StopAsked& stop = {});
// Top and bottom exchanged.
QImage MirrorVertical(const QImage& picture, const StopAsked& stop = {});

// Smooth (filtered) scaling to exactly size, aspect ratio not kept; an empty size gives a null
// picture.
QImage ScaleSmooth(const QImage& picture, QSize size);

} // namespace imaging
