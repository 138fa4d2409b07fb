// Whether a window shows every text of its controls whole, measured in a font that is the same on
// every machine.
#pragma once

#include <QStringList>

class QWidget;

namespace testsupport {

// Makes DejaVu Sans, loaded from the files of Debian's fonts-dejavu-core, the application font
// at pointSize, so that text widths do not depend on the fonts a machine has or prefers. False
// when the files cannot be loaded.
bool UseFixedFont(int pointSize);

// One line "window/control: what is cut" for each visible label, button, check box, radio button,
// popup, group box title or field of window whose text needs more room than the control has, or
// that reaches past its parent's edge. Empty when everything shows whole.
QStringList CutTexts(const QWidget* window);

// What widget's help tag shows when the mouse rests on it, as the user reads it: a tip Qt takes
// for rich text as its plain words, a word joiner as nothing. Empty where no tip comes up. The
// tip is hidden again.
QString ShownHelpTag(QWidget* widget);

} // namespace testsupport
