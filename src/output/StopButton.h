// The palette's button as the Stop of a long job (a save run, a print job): while such a job holds
// the user's input back, this tells which input still goes through to Stop.
#pragma once

#include <QEvent>

class QObject;

namespace output {

// Clicks, keys, wheel, touch and context-menu requests: what a user does, as opposed to what the
// program or the window system does on its own.
bool IsUserInput(QEvent::Type type);

// A mouse click on the palette's Stop button, whether it comes to the button or, as the window
// system hands it over, to the palette's window at the button's place.
bool ReachesStopButton(QObject* target, QEvent* event);

} // namespace output
