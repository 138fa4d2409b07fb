// Whether a line that names a file shows as one line, left to right, whatever script its names
// are in, as a label lays it out.
#pragma once

#include <QString>

class QFont;

namespace testsupport {

// What is wrong with line as a label in font shows it, or an empty text where nothing is.
// line is "[" + a path, whole or cut, + "]" + the rest, or less of it. Wrong are: a character
// that breaks the line or shows nothing in its place (a control, a line or paragraph separator);
// a bidi embedding, override or isolate other than an isolate's pair around a piece of the path;
// a glyph out of its order: the "[", each piece of the path (each folder's or name's part
// before its last dot, the dot, the part after it), each slash, the "]" and the rest must lie
// from left to right, each piece reading in the direction of its first strong character.
QString PathLineFault(const QString& line, const QFont& font);

// text without the isolates' marks (U+2066 to U+2069).
QString WithoutIsolates(QString text);

} // namespace testsupport
