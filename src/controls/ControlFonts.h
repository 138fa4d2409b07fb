// Font settings and text measuring shared by the control library. "System" and size 0 mean the
// application's own font family and size, as the framework's system font and default size do.
#pragma once

#include <optional>

#include <QFont>
#include <QString>

class QWidget;

namespace ControlFonts {

void SetFontName(QWidget* w, const QString& name);
void SetFontSize(QWidget* w, int size);
void SetBold(QWidget* w, bool on);
void SetItalic(QWidget* w, bool on);
void SetUnderline(QWidget* w, bool on);
void SetTextColor(QWidget* w, const QColor& colour);

// The horizontal alignment of a framework alignment code (0 default, 1 left, 2 centre, 3 right);
// none for any other code.
std::optional<Qt::Alignment> AlignmentOf(int code);

// The height of one line of text in the font.
int TextHeight(const QFont& font);
// The width of text written on one line, in pixels as a real number.
double StringWidth(const QFont& font, const QString& text);
// A measured width in whole pixels: a fraction of a pixel of text takes a whole one, so that no
// text is cut by its last pixel. The one conversion of the control library's sizes.
int WholePixels(double width);
// The height of text wrapped to width pixels.
int WrappedHeight(const QFont& font, const QString& text, int width);

} // namespace ControlFonts
