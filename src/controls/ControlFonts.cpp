/*
 * Helpers that change one font or palette attribute of a widget by copying its font or palette,
 * altering the copy and setting it back, plus text measures built on Qt's font metrics.
 */
#include "controls/ControlFonts.h"

#include "platform/System.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>
#include <climits>
#include <cmath>

namespace ControlFonts {

// An empty name counts as "System"; both take the application font's family.
void SetFontName(QWidget* w, const QString& name) {
    QFont f = w->font();
    f.setFamily(name == "System" || name.isEmpty() ? QApplication::font().family() : name);
    w->setFont(f);
}

// Size 0 or below takes the application's point size. If that font is sized in pixels, pointSize
// is -1 and the widget's size is left unchanged.
void SetFontSize(QWidget* w, int size) {
    QFont f = w->font();
    const int points = size > 0 ? size : QApplication::font().pointSize();
    if (points > 0) f.setPointSize(points);
    w->setFont(f);
}

void SetBold(QWidget* w, bool on) {
    QFont f = w->font();
    f.setBold(on);
    w->setFont(f);
}

void SetItalic(QWidget* w, bool on) {
    QFont f = w->font();
    f.setItalic(on);
    w->setFont(f);
}

void SetUnderline(QWidget* w, bool on) {
    QFont f = w->font();
    f.setUnderline(on);
    w->setFont(f);
}

// Both roles are set, so the colour holds for editable text and for label text.
void SetTextColor(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

int TextHeight(const QFont& font) {
    return QFontMetrics(font).height();
}

double StringWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Rounds up: a width of 10.2 gives 11.
int WholePixels(double width) {
    return platform::ToInt32(std::ceil(width));
}

// INT_MAX / 2 keeps the rectangle's bottom from overflowing int, and the height bound never clips,
// so only the width limits the lines.
int WrappedHeight(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, text)
        .height();
}

// Codes 0 and 1 both give left.
std::optional<Qt::Alignment> AlignmentOf(int code) {
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter,
                                               Qt::AlignRight};
    if (code < 0 || code > 3) return std::nullopt;
    return alignments[code];
}

} // namespace ControlFonts
