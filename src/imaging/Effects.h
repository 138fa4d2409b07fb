// The five picture effects of the tools palette, each a fixed colour matrix or 3-tap kernel.
// Each returns a new Format_RGB32 picture of the input's size (alpha dropped), or a null
// picture when given one; the input is never changed. Safe on any thread. Given stop, each
// gives a null picture when stop says so between two bands of rows.
#pragma once

#include "imaging/ColorMatrix.h"
#include "imaging/Convolution.h"

// Qt
#include <QImage>

namespace imaging {

// Every channel 0.3 R + 0.59 G + 0.11 B.
ColorMatrix GrayMatrix();
// L = 0.5 R + 0.4 G + ((1 - 0.5) - 0.4) B, toned by 255/255, 168/255, 60/255 for red, green,
// blue; each entry is weight * tone, then / 255, so white gives (255, 168, 60).
ColorMatrix SepiaMatrix();
// 255 - c for every channel c.
ColorMatrix NegativeMatrix();
// 0.25, 0.5, 0.25 both ways.
Kernel3 BlurKernel();
// -0.25, 1.5, -0.25 both ways.
Kernel3 SharpenKernel();

QImage Gray(const QImage& picture, const StopAsked& stop = {});
QImage Sepia(const QImage& picture, const StopAsked& stop = {});
QImage Negative(const QImage& picture, const StopAsked& stop = {});
// One pass; the edges follow Convolve3 (black first and last columns, NewPictureColor first
// and last rows).
QImage Blur(const QImage& picture, const StopAsked& stop = {});
QImage Sharpen(const QImage& picture, const StopAsked& stop = {});

} // namespace imaging
