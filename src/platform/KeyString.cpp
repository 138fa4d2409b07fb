/*
 * Turns a Qt key press into the one-character text that the controls' KeyDown events carry,
 * mapping keys that type nothing to fixed control characters.
 */
#include "platform/KeyString.h"

#include <QKeyEvent>

namespace platform {

QString KeyString(const QKeyEvent& event) {
    struct Code {
        int key;
        char16_t code;
    };
    static constexpr Code codes[] = {
        {Qt::Key_Left, KeyLeft},     {Qt::Key_Right, KeyRight},   {Qt::Key_Up, KeyUp},
        {Qt::Key_Down, KeyDown},     {Qt::Key_Return, KeyReturn}, {Qt::Key_Enter, KeyEnter},
        {Qt::Key_Escape, KeyEscape}, {Qt::Key_Backspace, 8},      {Qt::Key_Tab, 9},
        {Qt::Key_Delete, 127},       {Qt::Key_Home, 1},           {Qt::Key_End, 4},
        {Qt::Key_PageUp, 11},        {Qt::Key_PageDown, 12},      {Qt::Key_Help, 5},
    };
    // A key in the table gets its code whatever text Qt attached; any other key passes
    // event.text(), which is empty for Shift.
    for (const Code& c : codes)
        if (event.key() == c.key) return QString(QChar(c.code));
    return event.text();
}

} // namespace platform
