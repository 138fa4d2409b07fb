// Numbers as texts: the pattern formatting ("###", "###.0", "####.000", "-#.000000e"), the
// numeric test and the text-to-number conversion, which agree on what a number is.
#pragma once

#include <QString>

namespace platform {

// Writes value with pattern:
//   "#"  a digit shown only where significant: 0 with "###" gives "", 0.5 with "###.0" gives ".5"
//   "0"  a digit always shown: 5 with "000" gives "005", 0.5 with "0.00" gives "0.50"
//   "."  the decimal point; the fraction is rounded (half away from zero) to the places given,
//        and trailing zeros that only "#" places ask for are dropped
//   ","  thousands separators in the integer part
//   "-"  where the minus sign of a negative value goes; "+" a plus or minus sign
//   "e"  scientific notation: "#.##e" writes 145678.5 as "1.46e+5"
//   "\c" the character c itself; any other character is written as it stands.
// The integer part always shows every digit it needs. A negative value keeps its minus sign even
// when the pattern has no sign place; a value that rounds to zero has no sign. An empty pattern
// writes the plain decimal number; a non-finite value is written as it stands ("nan", "inf").
QString Format(double value, const QString& pattern);

// A finite number written with a point for decimals, maybe signed, maybe with an exponent
// ("12", "-3.5", ".5", "1e20"); no group separators, no decimal comma, no "inf" or "nan". An
// empty text or a lone sign or point is no number.
bool IsNumeric(const QString& text);
// The number the text stands for when IsNumeric accepts it, 0 otherwise.
double CDbl(const QString& text);

} // namespace platform
