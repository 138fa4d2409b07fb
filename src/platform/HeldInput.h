// The user's input acts in the order it was made. While a handler yields, the clicks, keys and
// close box wait in Qt's own queue (platform::Yield leaves them there) and act once the handler
// has returned. An input event is dropped, with one beep for a run of them, only when something
// other than the user's own input changed what it aims at after it was made: a question came up
// (every input made before it), a folder read or a run moved the rows under a click, a button
// took another caption. When an input event was made is its timestamp, on the window system's
// clock; the time of a change is taken on ours, and the two clocks are matched on the input that
// arrives while nothing holds it. A quit, typing into a field and keys relative to the current
// picture aim at no changed row and act. A drop that comes while input is held is refused with a
// beep, so the program it came from keeps its data.
#pragma once

#include <QtGlobal>

#include <functional>

class QEvent;
class QWidget;
class QWindow;

namespace platform {

// Something other than the user's own input changed what target (a widget, with its children)
// shows: a click on it made before now is dropped.
void TargetChanged(QWidget* target);
// A question comes up: input made before it is dropped, whoever brought it.
void QuestionAsked();
// Now on the clock the changes are taken on (milliseconds, monotonic, the system's reference):
// input posted by the program's own tools carries it as its timestamp.
qint64 InputClockNow();

// An act the user waited for moved the rows target shows (a rename that sorts the list again):
// the input held meanwhile aimed at them as they stood. A click on target, or a key while it has
// the focus, made before now is dropped, unless stillActs takes it (a quit); so is whatever was
// held after such a click or key, which followed from it.
void OrderChanged(QWidget* target, std::function<bool(QWindow*, QEvent*)> stillActs);
// True from a yield's start until the input it held has been handed over.
bool HeldInputPending();

// Held for the lifetime of one yield: the user's input waits, unless a window that came up
// during the yield (a question) is the one it goes to.
class HoldingInput {
public:
    HoldingInput();
    ~HoldingInput();
    HoldingInput(const HoldingInput&) = delete;
    HoldingInput& operator=(const HoldingInput&) = delete;
};

// While one lives, the yields under it take the window system's input at once and hold it
// themselves, letting through at once what letThrough accepts (the input event as its window
// gets it): the commands that leave the work, which must not wait for it to end.
class LettingThrough {
public:
    using Predicate = std::function<bool(QWindow* window, QEvent* event)>;
    explicit LettingThrough(Predicate letThrough);
    ~LettingThrough();
    LettingThrough(const LettingThrough&) = delete;
    LettingThrough& operator=(const LettingThrough&) = delete;
};
// True while a LettingThrough lives: a yield then takes the window system's input too.
bool YieldsLetThrough();

} // namespace platform
