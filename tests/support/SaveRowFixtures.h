// What the tests of a save row's pictures share: the row's input for a picture file, and how far
// two pictures are apart.
#pragma once

#include "output/SaveRow.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdlib>

namespace testsupport {

// An unchanged record of a picture of size, saved from path at full size or at printSize.
inline output::SaveRowInput RowInput(const QString& path, QSize size, bool fullSize,
                                     double printSize) {
    output::SaveRowInput in;
    in.record.Width = size.width();
    in.record.Height = size.height();
    in.record.OriginalRwSh = double(size.width()) / size.height();
    in.path = path;
    in.maxCanvasSize = 600;
    in.fullSize = fullSize;
    in.printSize = printSize;
    return in;
}

// The mean difference of two pictures' channels, in levels; 255 when their sizes differ.
inline double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace testsupport
