// What one picture of a save run may hold in memory while it is made: the measure by which the
// run keeps its pictures in flight within a budget. Pure, from the record's size alone, so a file
// that claims a huge size is weighed by its claim before anything is decoded.
#pragma once

#include "output/SaveRow.h"

// Qt
#include <QtGlobal>

namespace output {

// The bytes the row's decoded, drawn, turned and encoded pictures may hold at the same time.
qint64 RowCost(const SaveRowInput& in);

} // namespace output
