// Whole texts in windows laid out in fixed pixels. The design's sizes were measured with another
// system's fonts; here a control whose text needs more room takes it: first the free room beside
// it (towards where its text is aligned, never over a neighbour or past its parent's edge), then
// a slightly smaller font (down to four fifths of its size), and as a last resort the room it
// needs, the window growing with it. A window whose controls are centred grows on both sides so
// they stay centred.
#pragma once

#include <QSize>

class QWidget;

namespace platform {

enum class WindowGrowth { Right, BothSides };

// The room that the control's text needs, as its style lays the text out (a push button's text
// without the style's smallest button width); an empty size for a control without a text.
QSize TextRoom(const QWidget* control);

// Gives every visible label, button, check box, radio button, popup, group box title and text
// field of window the room its text needs, and grows window to hold any control that reaches
// past its edge. Call it after the window has set its texts and placed its controls.
void FitTexts(QWidget* window, WindowGrowth growth = WindowGrowth::Right);

// Puts back the places, sizes and fonts that FitTexts changed, and the window's size: a window
// that sets its texts anew (another language) calls it first, so that texts which now fit get
// their design places back.
void UnfitTexts(QWidget* window);

// From now on the window's texts are fitted at each showing, after the window has set them up,
// and its design places come back before the next showing sets them up again.
void KeepTextsWhole(QWidget* window, WindowGrowth growth = WindowGrowth::Right);

// UnfitTexts then FitTexts, for a window that changed its texts while shown.
void RefitTexts(QWidget* window);

// RefitTexts for every shown window that keeps its texts whole (after a language switch).
void RefitShownWindows();

} // namespace platform
