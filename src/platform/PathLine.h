// One line of text that names a file among other facts, fitted into a width. The file's name is
// what tells the user which picture the line speaks of, so it is the last thing to give way.
#pragma once

#include <QString>

class QFontMetrics;

namespace platform {

// before + path + after on one line no wider than room in the font of fm, measured as the one
// text shown. Whole where it fits. Otherwise, in this order, each step only as far as needed:
// 1. the folders lose their front to an ellipsis, the ones nearest the file kept longest
//    ("…/Holidays/IMG_1234.jpg"), down to "…/";
// 2. the line loses its end to an ellipsis, the name still whole;
// 3. the name loses its middle, keeping more of its end (where numbered names differ and the
//    extension stands) than of its start, and nothing follows it.
// Cuts fall between whole characters as the user sees them, never inside one.
QString FitPathLine(const QFontMetrics& fm, int room, const QString& before, const QString& path,
                    const QString& after);

} // namespace platform
