// Pictures and the click sound delivered in the Resources folder, loaded by name on first use and
// kept for the rest of the run.
#pragma once

#include <QImage>
#include <QString>

namespace Bundle {

// The picture "<name>.png" of the Resources folder; a null picture when it is not there (it is
// looked for again at the next use).
QImage Picture(const QString& name);

// The click sound's file, "click.wav" of the Resources folder; looked for once per run, empty
// when it was not there then.
QString click();

} // namespace Bundle
