// A numeric entry: one text field whose every change is checked character by character, in
// integer mode (sign and digits) or real mode (also a decimal separator and an exponent). A
// refused character is removed again with a beep; a number beyond a limit turns the text red and
// is named in a message box. Each accepted text becomes the value; ValueChanged follows whenever
// that value differs from the one last reported.
#pragma once

#include "controls/TFont.h"

#include <QWidget>

class QLineEdit;

class CEditNum : public QWidget {
    Q_OBJECT
public:
    explicit CEditNum(QWidget* parent = nullptr);

    int Margin = 0;
    double DPas = 0.0;
    QString AFormat;
    int IPas = 0;

    virtual QLineEdit* EF() const { return m_ef; }
    virtual void SetValue(double v); // real mode
    virtual void SetValue(int v);    // integer mode
    virtual void SetMaxValue(int v);
    virtual void SetMaxValue(double v);
    virtual void SetMinValue(int v);
    virtual void SetMinValue(double v);
    virtual void SetLangage();
    virtual void SetStep(double v);
    virtual void SetStep(int v);
    virtual void Increase();
    virtual void Decrease();
    virtual void Dizere(int margin, int width);
    virtual double GetValue() const { return m_value; }
    // The range warning a typed text gets, for v outside the limits in force; whether it came.
    bool WarnIfOutOfRange(double v);
    virtual void SetTextColor(const QColor& colour);
    virtual void SetBackColor(const QColor& colour);
    virtual void SetTextBold(bool on);
    virtual void SetTextItalic(bool on);
    virtual void SetTextUnderline(bool on);
    virtual void SetTextSize(int size);
    virtual void SetTextFont(const QString& name);
    // 0 default, 1 left, 2 centred, 3 right.
    virtual void SetTextAlign(int code);
    virtual void SetTextFont(const TFont& font);

    virtual void Event_Activate();

    // Checks of one character against the mode's machine; they advance State when they accept.
    bool IntExpect(const QString& c);
    bool RealExpect(const QString& c);

signals:
    void ValueChanged(double value);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void EF_TextChange();
    void EF_Open();
    void Event_Open();
    bool EntryIntIsOk(const QString& t);
    bool EntryRealIsOk(const QString& t);
    bool EntryIsOk(const QString& t, bool real);
    void ApplyDefaultLook();
    void Step(int direction);
    void Warn(bool belowMinimum, double v, double limit, bool real);
    void WriteUnchecked(const QString& text);
    // Widens the entry when its text or a limit's text would not show whole in it.
    void WidenToTexts();

    QLineEdit* m_ef = nullptr;
    double m_value = 0.0;
    int m_state = 0;
    bool m_textCanChange = false;
    int m_type = 0;
    int m_iMaxValue = 0;
    double m_dMinValue = 0.0;
    bool m_hasMaxValue = false;
    bool m_hasMinValue = false;
    QString m_strMin;
    QString m_strMax;
    bool m_warningFired = false;
    double m_lastValue = -0.123456;
    QColor m_backColor = QColor(0, 0, 0);
    double m_dMaxValue = 0.0;
    int m_iMinValue = 0;
};

namespace CEditNumText {
// The number written at the start of text, as the framework's Val reads it: 0 when the text does
// not begin with one.
double LeadingNumber(const QString& text);
// The real number of a text the real check accepted; either "." or "," is the separator.
double RealNumber(const QString& text);
} // namespace CEditNumText
