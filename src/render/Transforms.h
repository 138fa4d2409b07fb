// A record's pending transforms applied to a picture in their one fixed order, shared by the
// screen render and the full-size render so that the canvas and the saved picture agree.
#pragma once

#include "imaging/PixelRows.h"

// Qt
#include <QImage>

// Standard
#include <atomic>
#include <functional>

class Photographie;

namespace render {

// Runs after every blur and sharpen pass and gives the record that the following steps read, or
// null to give the render up. The renders on the event-loop thread yield here and take the record
// again, as the palette may change it meanwhile.
using AfterPass = std::function<const Photographie*()>;

// The defaults are the full-size render's.
struct TransformOptions {
    // Rotation, brightness and contrast run also when they change nothing.
    bool neutralStepsToo = false;
    // A white 1-pixel frame after every blur and sharpen pass, over the edge it cannot compute.
    bool whiteFrameAfterPass = false;
    // None: nothing runs between passes, and rec is read throughout.
    AfterPass afterPass;
    // Read between the steps and the passes, and by every pass between its bands of rows: when
    // set, the render is given up (a null picture), so a Stop does not wait for the rest of a
    // large picture.
    const std::atomic<bool>* cancel = nullptr;
    // Asked where cancel is read, for a stop that is no flag (one that counts the bands asked).
    imaging::StopAsked stop;
};

// Rotation on white, horizontal then vertical mirror, brightness, contrast, blur passes, sharpen
// passes, gray, negative, sepia. rec is read only until the first afterPass call. A null picture
// when a step gives none, afterPass gives up or cancel is set. Safe on any thread when afterPass is.
QImage ApplyTransforms(QImage picture, const Photographie& rec, const TransformOptions& options);

// A new picture of the given size showing the whole picture scaled smoothly into it, on white
// where the picture is transparent; null when the size is empty.
QImage DrawnOnWhite(const QImage& picture, QSize size);

} // namespace render
