/*
 * Implements the numeric entry control. Its inner QLineEdit reports every edit to EF_TextChange.
 * EF_TextChange passes the text through a character state machine (IntExpect or RealExpect, chosen
 * by m_type) and a limit check, then stores the value and emits ValueChanged. Text the program
 * writes itself goes through WriteUnchecked, which switches the check off. Setting a value or a
 * limit may widen the field through WidenToTexts and Dizere.
 */
#include "controls/CEditNum.h"

#include "app/Boxes.h"
#include "app/ZuvadBasic.h"
#include "controls/ControlFonts.h"
#include "platform/Format.h"
#include "platform/Modal.h"
#include "platform/System.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace CEditNumText {

// Tries prefixes from the longest down, so "12abc" fails as "12abc", "12ab" and "12a", then reads
// "12" as 12. Empty text, or text with no numeric prefix, gives 0.
double LeadingNumber(const QString& text) {
    // Val: an optional sign, digits, maybe a fraction and an exponent, up to the first character
    // that does not fit; the longest prefix that reads as a number.
    QLocale c = QLocale::c();
    // A comma is not taken as a thousands separator, so it ends the prefix: "1,000" reads as 1.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    for (qsizetype n = text.size(); n > 0; --n) {
        bool ok = false;
        const double v = c.toDouble(text.left(n), &ok);
        if (ok) return v;
    }
    return 0.0;
}

double RealNumber(const QString& text) {
    // "3,5" is read as "3.5", giving 3.5.
    return LeadingNumber(QString(text).replace(u',', u'.'));
}

} // namespace CEditNumText

namespace {

bool IsDigit(const QString& c) {
    return c.size() == 1 && c[0] >= u'0' && c[0] <= u'9';
}

int IntOf(const QString& text) {
    return platform::ToInt32(CEditNumText::LeadingNumber(text));
}

// The step in 64 bits, brought back into the 32-bit range rather than wrapped.
int AddSaturated(int a, qint64 b) {
    const qint64 sum = qint64(a) + b;
    return int(
        std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct RangeTexts {
    const char* strMin;
    const char* strMax;
};

// Indexed by ZuvadBasic::Langage. Warn splits each text at its comma: the value goes there, and
// the limit goes after the closing text.
const RangeTexts rangeTexts[] = {
    {"The value (,) is less than the minimum allowed (",
     "The value (,) is greater than the maximum allowed ("},
    {"La valeur (,) est inférieure au minimum permis (",
     "La valeur (,) est supérieure au maximum permis ("},
};

} // namespace

CEditNum::CEditNum(QWidget* parent) : QWidget(parent) {
    setObjectName("CEditNum");
    setFocusPolicy(Qt::NoFocus);
    resize(80, 22);
    m_ef = new QLineEdit(this);
    m_ef->setObjectName("EF");
    m_ef->setGeometry(0, 0, 80, 22);
    m_ef->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // m_textCanChange is still false here, so edits made while the control is being built are not
    // checked.
    connect(m_ef, &QLineEdit::textChanged, this, [this] { EF_TextChange(); });
    // Qt has no open event; the control opens with its creation.
    EF_Open();
    Event_Open();
}

void CEditNum::ApplyDefaultLook() {
    ControlFonts::SetFontName(m_ef, "System");
    ControlFonts::SetFontSize(m_ef, 0);
    QPalette p = m_ef->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    m_ef->setPalette(p);
    ControlFonts::SetBold(m_ef, false);
    ControlFonts::SetItalic(m_ef, false);
    ControlFonts::SetUnderline(m_ef, false);
}

void CEditNum::EF_Open() {
    ApplyDefaultLook();
}

// Margin is still 0 on the first call, so the widget first takes exactly the field's size.
void CEditNum::Event_Open() {
    SetLangage();
    m_textCanChange = true;
    resize(m_ef->width() + 2 * Margin, m_ef->height() + 2 * Margin);
    m_ef->move(Margin, Margin);
    AFormat = "-###.0##";
    ApplyDefaultLook();
    m_hasMaxValue = false;
    m_hasMinValue = false;
}

void CEditNum::Event_Activate() {
    SetLangage();
    // Resets the field's height to 1.5 text heights and raises the margin to at least 5.
    Dizere(Margin, m_ef->width());
}

void CEditNum::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Event_Activate();
}

void CEditNum::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

// While the flag is false EF_TextChange returns at once, so program writes are neither checked nor
// reported through ValueChanged.
void CEditNum::WriteUnchecked(const QString& text) {
    m_textCanChange = false;
    m_ef->setText(text);
    m_textCanChange = true;
}

void CEditNum::SetValue(double v) {
    m_value = v;
    WriteUnchecked(platform::Format(v, AFormat));
    // m_type 2 selects real mode and 0 integer mode; this governs which machine and which limits
    // every later check uses. m_lastValue is not updated, so a typed text equal to v is still
    // reported.
    m_type = 2;
    WidenToTexts();
}

void CEditNum::SetValue(int v) {
    m_value = v;
    WriteUnchecked(QString::number(v));
    m_type = 0;
    WidenToTexts();
}

void CEditNum::SetMaxValue(int v) {
    m_iMaxValue = v;
    // Integer and real limits are stored apart but share one flag; the mode at check time picks
    // which one is compared.
    m_hasMaxValue = true;
    WidenToTexts();
}

void CEditNum::SetMaxValue(double v) {
    m_dMaxValue = v;
    m_hasMaxValue = true;
    WidenToTexts();
}

void CEditNum::SetMinValue(int v) {
    m_iMinValue = v;
    m_hasMinValue = true;
    WidenToTexts();
}

void CEditNum::SetMinValue(double v) {
    m_dMinValue = v;
    m_hasMinValue = true;
    WidenToTexts();
}

void CEditNum::SetLangage() {
    const int lang = ZuvadBasic::Langage;
    // For any other language number, the texts already set stay in force.
    if (lang != 0 && lang != 1) return;
    m_strMin = QString::fromUtf8(rangeTexts[lang].strMin);
    m_strMax = QString::fromUtf8(rangeTexts[lang].strMax);
}

void CEditNum::SetStep(double v) {
    DPas = std::abs(v);
}

void CEditNum::SetStep(int v) {
    // abs(INT_MIN) does not fit in an int, so that one step becomes INT_MAX.
    IPas = v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(v);
}

void CEditNum::EF_TextChange() {
    if (!m_textCanChange) return;
    // Cleared on each new text, so every change can raise its own warning.
    m_warningFired = false;
    const QString t = m_ef->text();
    const bool real = m_type == 2;
    // A refused text (bad character or out of range) leaves m_value unchanged and beeps.
    if (!EntryIsOk(t, real)) {
        platform::Beep();
        return;
    }
    m_value = real ? CEditNumText::RealNumber(t) : CEditNumText::LeadingNumber(t);
    // m_lastValue starts at an unlikely value, so the first accepted text is nearly always
    // reported.
    if (m_value != m_lastValue) {
        emit ValueChanged(m_value);
        m_lastValue = m_value;
    }
}

bool CEditNum::EntryIntIsOk(const QString& t) {
    return EntryIsOk(t, false);
}

bool CEditNum::EntryRealIsOk(const QString& t) {
    return EntryIsOk(t, true);
}

bool CEditNum::EntryIsOk(const QString& t, bool real) {
    // The machine restarts for each text and re-reads the whole text.
    m_state = 0;
    // Clears the red colour a previous warning left.
    ControlFonts::SetTextColor(m_ef, QApplication::palette().color(QPalette::Text));
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QString c = t.mid(i, 1);
        if (!(real ? RealExpect(c) : IntExpect(c))) {
            // Removes the refused character by an unchecked write and puts the cursor where it
            // was.
            WriteUnchecked(t.left(i) + t.mid(i + 1));
            m_ef->setCursorPosition(int(i));
            return false;
        }
        const QString whole = m_ef->text();
        if (m_hasMinValue) {
            // Reads the whole field text, not the prefix so far. With a maximum of 100 and text
            // "150", the check fails at the first character.
            const double v = real ? CEditNumText::RealNumber(whole) : IntOf(whole);
            const double limit = real ? m_dMinValue : m_iMinValue;
            if (v < limit && !m_warningFired) {
                Warn(true, v, limit, real);
                return false;
            }
        }
        if (m_hasMaxValue) {
            const double v = real ? CEditNumText::RealNumber(whole) : IntOf(whole);
            const double limit = real ? m_dMaxValue : m_iMaxValue;
            if (v > limit && !m_warningFired) {
                Warn(false, v, limit, real);
                return false;
            }
        }
        // No yield here: the check takes microseconds, and a click handled inside it would read
        // the value before this text.
    }
    return true;
}

bool CEditNum::WarnIfOutOfRange(double v) {
    const bool real = m_type == 2;
    if (m_hasMinValue && v < (real ? m_dMinValue : m_iMinValue)) {
        Warn(true, v, real ? m_dMinValue : m_iMinValue, real);
        return true;
    }
    if (m_hasMaxValue && v > (real ? m_dMaxValue : m_iMaxValue)) {
        Warn(false, v, real ? m_dMaxValue : m_iMaxValue, real);
        return true;
    }
    return false;
}

// Integer example: v=5, limit=10 gives "The value (5) is less than the minimum allowed (10)". Real
// mode writes both numbers in exponent form.
void CEditNum::Warn(bool belowMinimum, double v, double limit, bool real) {
    const QString pattern = belowMinimum ? m_strMin : m_strMax;
    const qsizetype comma = pattern.indexOf(u',');
    const QString before = comma < 0 ? pattern : pattern.left(comma);
    const QString after = comma < 0 ? QString() : pattern.mid(comma + 1);
    auto write = [real](double x) {
        return real ? platform::Format(x, "-#.000000e") : QString::number(platform::ToInt32(x));
    };
    ZuvadBasic::WarningBox(before + write(v) + after + write(limit) + ")");
    ControlFonts::SetTextColor(m_ef, QColor(255, 0, 0));
    m_warningFired = true;
}

bool CEditNum::IntExpect(const QString& c) {
    // State 0 takes a sign or a digit; after that only digits. "-12" passes, but "1-2" refuses its
    // "-".
    if (m_state == 0 && (c == "-" || c == "+" || IsDigit(c))) {
        m_state = 1;
        return true;
    }
    return m_state == 1 && IsDigit(c);
}

// States: 0 start, 1 integer part, 2 fraction, 3 just after the exponent letter, 4 exponent
// digits. "-1.5e+3" moves 0→1→1→2→2→3→4→4, and ".5" enters the fraction directly.
bool CEditNum::RealExpect(const QString& c) {
    const bool digit = IsDigit(c);
    const bool sign = c == "-" || c == "+";
    const bool separator = c == "." || c == ",";
    const bool exponent = c == "e" || c == "E";
    int next = -1;
    switch (m_state) {
    case 0:
        next = sign || digit ? 1 : separator ? 2 : -1;
        break;
    case 1:
        next = digit ? 1 : separator ? 2 : exponent ? 3 : -1;
        break;
    case 2:
        next = digit ? 2 : exponent ? 3 : -1;
        break;
    case 3:
        next = sign || digit ? 4 : -1;
        break;
    case 4:
        next = digit ? 4 : -1;
        break;
    }
    if (next < 0) return false;
    m_state = next;
    return true;
}

// Adds the step to the field's number and clamps it to the maximum, then the minimum. With text
// "98", IPas 5 and maximum 100, the result is 100. setText goes through the checked path, so
// EF_TextChange may also emit ValueChanged.
void CEditNum::Step(int direction) {
    if (m_type == 2) {
        double d = CEditNumText::RealNumber(m_ef->text()) + direction * DPas;
        if (m_hasMaxValue && d > m_dMaxValue) d = m_dMaxValue;
        if (m_hasMinValue && d < m_dMinValue) d = m_dMinValue;
        m_ef->setText(platform::Format(d, AFormat));
        m_value = d;
        return;
    }
    // Only the addition needs saturation; direction times IPas is formed in 64 bits to match.
    int n = AddSaturated(IntOf(m_ef->text()), qint64(direction) * IPas);
    if (m_hasMaxValue && n > m_iMaxValue) n = m_iMaxValue;
    if (m_hasMinValue && n < m_iMinValue) n = m_iMinValue;
    m_ef->setText(QString::number(n));
    m_value = n;
}

void CEditNum::Increase() {
    Step(1);
}

void CEditNum::Decrease() {
    Step(-1);
}

void CEditNum::Dizere(int margin, int width) {
    m_ef->resize(width, platform::ToInt32(1.5 * ControlFonts::TextHeight(m_ef->font())));
    // Example: a text height of 14 gives a field 21 high, and with margin 5 the widget is 31 high.
    Margin = std::max(margin, 5);
    resize(m_ef->width() + 2 * Margin, m_ef->height() + 2 * Margin);
    m_ef->move(Margin, Margin);
}

// Measures the current text and each set limit in the mode's format. The field only ever grows
// here.
void CEditNum::WidenToTexts() {
    QStringList texts{m_ef->text()};
    if (m_hasMaxValue)
        texts << (m_type == 2 ? platform::Format(m_dMaxValue, AFormat)
                              : QString::number(m_iMaxValue));
    if (m_hasMinValue)
        texts << (m_type == 2 ? platform::Format(m_dMinValue, AFormat)
                              : QString::number(m_iMinValue));
    const QFontMetrics fm(m_ef->font());
    int widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    QStyleOptionFrame opt;
    opt.initFrom(m_ef);
    const int frame = m_ef->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_ef);
    // The field keeps 2 pixels beside its text on each side, and one more for the cursor.
    const int needed = widest + 2 * frame + 5;
    if (needed > m_ef->width()) Dizere(Margin, needed);
}

void CEditNum::SetTextColor(const QColor& colour) {
    ControlFonts::SetTextColor(m_ef, colour);
}

void CEditNum::SetBackColor(const QColor& colour) {
    m_backColor = colour;
}

void CEditNum::SetTextBold(bool on) {
    ControlFonts::SetBold(m_ef, on);
}

void CEditNum::SetTextItalic(bool on) {
    ControlFonts::SetItalic(m_ef, on);
}

void CEditNum::SetTextUnderline(bool on) {
    ControlFonts::SetUnderline(m_ef, on);
}

void CEditNum::SetTextSize(int size) {
    ControlFonts::SetFontSize(m_ef, size);
}

void CEditNum::SetTextFont(const QString& name) {
    ControlFonts::SetFontName(m_ef, name);
}

void CEditNum::SetTextAlign(int code) {
    // A code AlignmentOf does not know leaves the alignment as it is.
    if (const auto h = ControlFonts::AlignmentOf(code)) m_ef->setAlignment(*h | Qt::AlignVCenter);
}

void CEditNum::SetTextFont(const TFont& font) {
    SetTextFont(font.Name);
    SetTextSize(font.Size);
    SetTextColor(font.Colour);
    SetTextBold(font.Bold);
    SetTextItalic(font.Italic);
    SetTextUnderline(font.UnderLine);
}
