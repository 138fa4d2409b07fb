// What the tests of a save row's pictures share: the row's input for a picture file, and how far
// two pictures are apart.
#pragma once

#include "output/SaveRow.h"
#include "support/PictureCompare.h"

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

} // namespace testsupport
