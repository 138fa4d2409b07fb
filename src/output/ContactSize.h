// The contact size: a rendered picture brought to a longer side of the print size. Pure, safe on
// any thread.
#pragma once

// Qt
#include <QImage>
#include <QSize>

namespace output {

// The longer side becomes printSize as an integer, the other follows the picture's ratio; a
// square counts as portrait.
QSize ContactSize(QSize rendered, double printSize);

// The rendered picture smoothly scaled to its contact size, larger or smaller; null when there is
// no picture or the contact size has no area.
QImage ScaleToContactSize(const QImage& rendered, double printSize);

} // namespace output
