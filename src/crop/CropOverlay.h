// The measures the crop overlay shows: how many output pixels a canvas pixel stands for, and the
// selected size as text in millimetres, inches or pixels. Pure functions of their values.
#pragma once

#include <QString>

namespace crop {

struct ScaleInputs {
    int sizeChoice = 0;      // 0 contact size (longer side = print size), 1 original size
    bool landscape = false;  // the list marks the picture "L"
    double lengthMM = 0.0;   // print size, millimetres
    double scalePrint = 0.0; // millimetres per output pixel
    int pictureWidth = 0;    // as read from the file
    int canvasWidth = 0;     // of the last screen render
    int canvasHeight = 0;
};

// Output pixels per canvas pixel; previous for a size choice that is neither 0 nor 1.
double ScaleFactor(const ScaleInputs& in, double previous);

// "w x h (unit)" for a rectangle of canvas pixels: unit 0 millimetres, 1 inches (inchesName is
// the language's word), 2 output pixels; any other unit gives the empty text.
QString SizeText(int width, int height, double scaleFactor, double scalePrint, int unit,
                 const QString& inchesName);

} // namespace crop
