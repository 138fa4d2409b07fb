/*
 * A label that resizes itself around its text. SetText stores the text, and Dizere measures it,
 * sizes the inner label and pads it with m_margin on each side. Construction runs ST_Open and then
 * Event_Open, which set the margin to 0 and apply the default style: black, system font, 12
 * points, left-aligned and vertically centred, with transparency on.
 */
#include "controls/STText.h"

#include "controls/ControlFonts.h"
#include "platform/Label.h"

STText::STText(QWidget* parent) : QWidget(parent) {
    setObjectName("STText");
    resize(147, 20);
    setFocusPolicy(Qt::NoFocus);
    m_st = new platform::Label(this);
    m_st->setObjectName("ST");
    m_st->setGeometry(0, 0, 135, 20);
    m_st->setWordWrap(false);
    m_st->setTextInteractionFlags(Qt::NoTextInteraction);
    m_st->SetTransparent(false);
    // Qt has no open event; the control opens with its creation.
    ST_Open();
    Event_Open();
}

void STText::ST_Open() {
    m_margin = 0;
}

void STText::Event_Open() {
    SetTextMargin(0);
    SetTextAlign(0);
    SetTextColor(QColor(0, 0, 0));
    SetTextFont(QString("System"));
    SetTextSize(12);
    SetTextBold(false);
    SetTextItalic(false);
    SetTextUnderline(false);
    SetTextTransparent(true);
}

void STText::SetText(const QString& text) {
    m_st->setText(text);
    Dizere();
}

void STText::SetText(const QString& text, const TFont& font) {
    SetTextFont(font);
    m_st->setText(text);
    Dizere();
}

void STText::ReSetText(const QString& text) {
    m_st->setText(text);
}

void STText::SetTextFont(const QString& name) {
    ControlFonts::SetFontName(m_st, name);
}

void STText::SetTextFont(const TFont& font) {
    SetTextFont(font.Name);
    SetTextSize(font.Size);
    SetTextColor(font.Colour);
    SetTextBold(font.Bold);
    SetTextItalic(font.Italic);
    SetTextUnderline(font.UnderLine);
}

void STText::SetTextSize(int size) {
    ControlFonts::SetFontSize(m_st, size);
}

void STText::SetTextColor(const QColor& colour) {
    m_st->SetTextColor(colour);
}

void STText::SetTextMargin(int margin) {
    m_margin = margin;
}

void STText::SetTextBold(bool on) {
    ControlFonts::SetBold(m_st, on);
}

void STText::SetTextItalic(bool on) {
    ControlFonts::SetItalic(m_st, on);
}

void STText::SetTextUnderline(bool on) {
    ControlFonts::SetUnderline(m_st, on);
}

void STText::SetTextAlign(int code) {
    // An unknown code falls back to left; vertical centring is always added.
    m_st->setAlignment(ControlFonts::AlignmentOf(code).value_or(Qt::AlignLeft) | Qt::AlignVCenter);
}

void STText::SetTextTransparent(bool) {}

// Empty text keeps the label's height but gives it zero width, so the control is only its margins
// wide.
void STText::Dizere() {
    if (m_st->text().isEmpty())
        m_st->resize(0, m_st->height());
    else
        SetSTWhidth();
    // Example: a label 40 by 16 with margin 2 gives a control 44 by 20, with the label at (2, 2).
    resize(m_st->width() + 2 * m_margin, m_st->height() + 2 * m_margin);
    m_st->move(m_margin, m_margin);
}

void STText::SetSTWhidth() {
    const QFont f = m_st->font();
    const int height = ControlFonts::TextHeight(f);
    double width = ControlFonts::StringWidth(f, m_st->text());
    // Bold glyphs overhang their advance; leave them room.
    if (f.bold()) width += 0.3 * height;
    m_st->resize(ControlFonts::WholePixels(width), height);
}
