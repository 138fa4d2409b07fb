// The numeric text field: every change of its text, typed, pasted or written by code, is checked
// while CanChange is on. A text that is no number (with OnlyInteger, also one with "." or ",")
// is put back to the last accepted one; a value beyond a limit is brought to the limit, with a
// warning box unless SilentMode. ValueChange follows every checked change.
//
// The properties are plain fields: writing them checks nothing and raises nothing. Set a field up
// by writing Value, the limits, OnlyInteger and formatStr, then InitField.
#pragma once

#include <QLineEdit>

class EditNum : public QLineEdit {
    Q_OBJECT
public:
    explicit EditNum(QWidget* parent = nullptr);

    bool CanChange = false; // checking on
    double Value = 0.0;     // the last accepted value
    QString LastOkStr;      // the last accepted text
    bool HasMinimum = false;
    bool HasMaximum = false;
    QString formatStr; // number pattern of the values the field writes ("###", "####.000")
    bool OnlyInteger = false;
    double MinValue = 0.0;
    double MaxValue = 0.0;
    bool SilentMode = false; // clamp without a box

    // v in the pattern formatStr; "0" where the pattern would leave no digit at all (0 in "###"),
    // so the field never shows an empty text while it holds a value.
    QString myFormat(double v) const;
    bool IsANumber(const QString& s) const;
    // Shows Value in the pattern, takes it as the last accepted text and turns checking on,
    // without raising ValueChange.
    void InitField();

signals:
    void ValueChange();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void Event_TextChange();
    void Event_GotFocus(Qt::FocusReason reason);
    void warn(const QString& message, double limit) const;
};
