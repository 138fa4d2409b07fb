// What one picture of a save run may hold in memory while it is made: the measure by which the
// run keeps its pictures in flight within a budget. Pure, from the record's size alone, so a file
// that claims a huge size is weighed by its claim before anything is decoded.
#pragma once

#include "output/SaveRow.h"

// Qt
#include <QSize>
#include <QtGlobal>

namespace output {

// The bytes the row's road holds at its peak: the decoded picture and the encoded one for an
// unchanged picture at full size, beside them the drawn and turned copies of a changed one, and
// the rows the decoder reads through.
qint64 RowCost(const SaveRowInput& in);

// The bytes the screen render holds at its peak, charged to the same budget: the file's bytes,
// its decode at the least reduction that still covers the canvas picture (device), and that
// picture with the copies its transforms make. whole is the picture's size as listed.
qint64 ScreenRenderCost(QSize whole, QSize device);

} // namespace output
