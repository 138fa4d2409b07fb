// Pictures delivered in the Resources folder, loaded by name on first use and kept.
#pragma once

#include <QImage>
#include <QString>

namespace Bundle {

// The picture "<name>.png" of the Resources folder; a null picture when it is not there (it is
// looked for again at the next use).
QImage Picture(const QString& name);

} // namespace Bundle
