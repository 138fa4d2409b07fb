// What one picture of a save run may hold in memory while it is made: the measure by which the
// run keeps its pictures in flight within a budget. Pure, from the record's size alone, so a file
// that claims a huge size is weighed by its claim before anything is decoded.
#pragma once

#include "output/SaveRow.h"

// Qt
#include <QtGlobal>

namespace output {

// The bytes the row's road holds at its peak: the decoded picture and the encoded one for an
// unchanged picture at full size, beside them the drawn and turned copies of a changed one.
qint64 RowCost(const SaveRowInput& in);

} // namespace output
