// Input that arrives while a handler yields: held back, then handed over once that handler has
// returned, but only when what the user saw on making it is still what is on the screen.
//
// What the user sees is counted: the count goes up when the picture list's order or content
// changes, the current picture changes, a button shows another caption, or a question comes up.
// Each held click, key or close box keeps the count of the event-loop pass before it arrived, the
// last one painted before the user acted; when the count has moved by the time it could act, it
// and the input held after it are dropped, with one beep (not the close box, aimed at its window
// whatever the window shows). What held input changes by acting does not count against the input
// after it (the user made that input expecting it), unless it brought a question. A drop that
// comes while input is held is refused with a beep, so the program it came from keeps its data.
#pragma once

#include <QtGlobal>

namespace platform {

// The count of what the user sees.
quint64 ViewGeneration();
// Something the user sees changed: the list, the current picture, a button's meaning.
void ViewChanged();
// A question comes up. Unlike the changes above, it drops held input also when held input that
// acted before brought it.
void QuestionAsked();

// True while a close box is among the input held: a long wait that yields can end early, so the
// window closes when the user asks it to.
bool CloseHeld();

// Held for the lifetime of one yield: the user's input waits, unless a window that came up
// during the yield (a question) is the one it goes to.
class HoldingInput {
public:
    HoldingInput();
    ~HoldingInput();
    HoldingInput(const HoldingInput&) = delete;
    HoldingInput& operator=(const HoldingInput&) = delete;
};

} // namespace platform
