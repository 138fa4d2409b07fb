// Keys as the controls' KeyDown events pass them: one character, with the framework's control
// characters for the keys that type none (arrows 28 to 31, Return 13, Enter 3, Escape 27, ...).
#pragma once

#include <QString>

class QKeyEvent;

namespace platform {

// Left, right, up and down arrows.
inline constexpr char16_t KeyLeft = 28, KeyRight = 29, KeyUp = 30, KeyDown = 31;
inline constexpr char16_t KeyReturn = 13, KeyEnter = 3, KeyEscape = 27;

// The key of a key press as a text; empty for a key with neither a character nor a code (Shift).
QString KeyString(const QKeyEvent& event);

} // namespace platform
