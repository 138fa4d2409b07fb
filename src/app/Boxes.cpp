#include "app/Boxes.h"

#include "app/ZuvadBasic.h"
#include "platform/Modal.h"

namespace ZuvadBasic {

int WarningBox(const QString& text) {
    return platform::MsgBox(text, platform::MsgCautionOk, Warning + " !");
}

int NoteBox(const QString& text) {
    return platform::MsgBox(text, platform::MsgNote, Information);
}

} // namespace ZuvadBasic
