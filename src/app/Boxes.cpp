/*
 * Shows the program's warning and note boxes through the platform's modal box, plus the
 * refused-thread warning.
 */
#include "app/Boxes.h"

#include "app/DamageReasons.h"
#include "app/ZuvadBasic.h"
#include "platform/Modal.h"

namespace ZuvadBasic {

int WarningBox(const QString& text) {
    return platform::MsgBox(text, platform::MsgCautionOk, Warning + " !");
}

int NoteBox(const QString& text) {
    return platform::MsgBox(text, platform::MsgNote, Information);
}

int NoThreadBox(const QString& notDone) {
    const QString reason = ZuvadResize::NoThreadReason() + ".";
    // An empty notDone leaves the reason alone in the box.
    return WarningBox(notDone.isEmpty() ? reason : notDone + "\n" + reason);
}

} // namespace ZuvadBasic
