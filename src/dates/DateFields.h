// The date windows' view of a date: total seconds counted from 1 January 1904 (so every date the
// windows offer is above 0, and 0 can mean "none"), the day of the week counted from Sunday, and
// fields written one at a time with the others kept.
#pragma once

#include <QDateTime>

namespace DateFields {

// The years the date windows let the user choose, by typing or by stepping.
constexpr int FirstYear = 1904;
constexpr int LastYear = 5000;

// Local time; the milliseconds of a file's date are kept as a fraction.
double TotalSeconds(const QDateTime& when);
QDateTime FromTotalSeconds(double seconds);

// 1 Sunday .. 7 Saturday.
int DayOfWeek(const QDate& date);

// Each keeps the other fields. A year or month whose month is too short for the day takes the
// month's last day (31 March into April is 30 April); a month beyond 12 or below 1 runs into the
// next or last year. A day beyond the end of the month runs on into the next one.
QDateTime WithYear(const QDateTime& when, int year);
QDateTime WithMonth(const QDateTime& when, int month);
QDateTime WithDay(const QDateTime& when, int day);

} // namespace DateFields
