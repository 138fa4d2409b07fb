// One line of text that names a file among other facts, fitted into a width. The file's name is
// what tells the user which picture the line speaks of, so it is the last thing to give way.
#pragma once

#include <QString>

class QFontMetrics;

namespace platform {

// A file's or folder's name as it is shown or printed on one left-to-right line, whatever it
// holds; the one form for every place that shows a name:
// - a character that would break the line or turn text around (C0 and C1 controls, DEL, the
//   line and paragraph separators, the explicit bidi embeddings, overrides and isolates) is shown
//   as a mark: its control picture ("␊" for a line feed, "␉" for a tab, "␡" for DEL), or "�"
//   where Unicode has no picture for it;
// - each piece of the name before and after its last dot that holds right-to-left text is
//   isolated (U+2068 ... U+2069), so that a Hebrew or Arabic name reads in its own order while
//   the dot and the extension keep their places, and the line around stays left to right.
// - a name that begins with a combining mark gets a dotted circle ("◌") before it to stand on,
//   so that its marks do not stack on what stands before the name on the line.
// A name with none of these is returned as it is.
QString ShownName(const QString& name);

// path as one left-to-right line shows it: each name between its slashes as ShownName shows it.
QString ShownPath(const QString& path);

// before + path + after on one line no wider than room in the font of fm, measured as the one
// text shown, the path shown as ShownPath shows it. Whole where it fits. Otherwise, in this
// order, each step only as far as needed:
// 1. the folders lose their front to an ellipsis, the ones nearest the file kept longest
//    ("…/Holidays/IMG_1234.jpg"), down to "…/";
// 2. the line loses its end to an ellipsis, the name still whole;
// 3. the name loses its middle, keeping more of its end (where numbered names differ and the
//    extension stands) than of its start, and nothing follows it.
// Cuts fall between whole characters as the user sees them, never inside one, and never inside
// an isolate's pair of marks. before and after are the program's own words, shown as they are.
// separator is shown in place of the slash before the name (a printed caption's ":").
QString FitPathLine(const QFontMetrics& fm, int room, const QString& before, const QString& path,
                    const QString& after, QChar separator = u'/');

} // namespace platform
