#include "app/EditNum.h"

#include "app/ZuvadBasic.h"
#include "platform/Format.h"
#include "platform/Modal.h"
#include "platform/System.h"

#include <QFocusEvent>
#include <QTimer>
#include <algorithm>

EditNum::EditNum(QWidget* parent) : QLineEdit(parent) {
    // textChanged comes for typing, pasting and setText alike.
    connect(this, &QLineEdit::textChanged, this, &EditNum::Event_TextChange);
}

QString EditNum::myFormat(double v) const {
    const QString text = platform::Format(v, formatStr);
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("0");
    return text;
}

bool EditNum::IsANumber(const QString& s) const {
    if (!platform::IsNumeric(s)) return false;
    return !OnlyInteger || (!s.contains('.') && !s.contains(','));
}

void EditNum::InitField() {
    CanChange = false;
    setText(myFormat(Value));
    LastOkStr = text();
    CanChange = true;
}

// A text written here is checked again while it is written (the field is still checking), and
// that inner pass raises its own ValueChange before this one ends.
void EditNum::Event_TextChange() {
    if (!CanChange) return;
    const int p = hasSelectedText() ? selectionStart() : cursorPosition();
    if (!IsANumber(text())) {
        setText(LastOkStr);
        setCursorPosition(p);
    }
    double v = platform::CDbl(text());
    if (OnlyInteger) v = platform::ToInt32(v); // saturates: "1e20" stays a 32-bit whole number
    double c = v;
    if (HasMinimum && c < MinValue) {
        if (!SilentMode) warn(ZuvadBasic::StrEditNumMin, MinValue);
        c = MinValue;
    }
    if (HasMaximum && c > MaxValue) {
        if (!SilentMode) warn(ZuvadBasic::StrEditNumMax, MaxValue);
        c = MaxValue;
    }
    if (c != v) {
        setText(myFormat(c));
        setCursorPosition(p);
        v = c;
    }
    LastOkStr = text();
    Value = v;
    emit ValueChange();
    update();
}

void EditNum::warn(const QString& message, double limit) const {
    platform::MsgBox(message + myFormat(limit), platform::MsgCautionOk,
                     ZuvadBasic::Warning + QStringLiteral("!"));
}

void EditNum::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    Event_GotFocus(event->reason());
}

void EditNum::Event_GotFocus(Qt::FocusReason reason) {
    selectAll();
    // A click places the cursor after the focus has come; select again once it has.
    if (reason == Qt::MouseFocusReason) QTimer::singleShot(0, this, &QLineEdit::selectAll);
}
