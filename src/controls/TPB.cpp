/*
 * A push button that fits itself to its caption. CaptionSize takes the caption's height wrapped at
 * 1000 pixels plus 4, and the one-line width plus twice that height, rounded up. Each SetText form
 * sets the text and resizes. The bounded forms clamp only the width, while the height stays as
 * measured.
 */
#include "controls/TPB.h"

#include "controls/ControlFonts.h"

#include <algorithm>

TPB::TPB(QWidget* parent) : QPushButton(parent) {
    // Qt has no open event; the button opens with its creation.
    Event_Open();
}

void TPB::Event_Open() {
    Dizere();
}

QSize TPB::CaptionSize() const {
    const QFont f = font();
    const QString caption = text();
    const int h = ControlFonts::WrappedHeight(f, caption, 1000) + 4;
    const int w = ControlFonts::WholePixels(ControlFonts::StringWidth(f, caption) + 2.0 * h);
    return {w, h};
}

void TPB::Dizere() {
    resize(CaptionSize());
}

void TPB::Dizere(int lower, int upper) {
    const QSize s = CaptionSize();
    resize(std::min(upper, std::max(lower, s.width())), s.height());
}

void TPB::SetText(const QString& text) {
    setText(text);
    Dizere();
}

void TPB::SetText(const QString& text, const TFont& font) {
    // The font is set before the text, so the measurement uses the new font.
    SetTextFont(font);
    setText(text);
    Dizere();
}

void TPB::SetText(const QString& text, int lower, int upper) {
    setText(text);
    Dizere(lower, upper);
}

void TPB::SetText(const QString& text, const TFont& font, int lower, int upper) {
    SetTextFont(font);
    setText(text);
    Dizere(lower, upper);
}

void TPB::ResetText(const QString& text) {
    setText(text);
}

// The record's colour is not applied to the button.
void TPB::SetTextFont(const TFont& font) {
    ControlFonts::SetFontName(this, font.Name);
    ControlFonts::SetFontSize(this, font.Size);
    ControlFonts::SetBold(this, font.Bold);
    ControlFonts::SetItalic(this, font.Italic);
    ControlFonts::SetUnderline(this, font.UnderLine);
}
