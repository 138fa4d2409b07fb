// Date texts in the interface language: the texts of the date windows, filled by SetLangageDate
// each time the date-and-time dialog is shown, and the month and day names and the long date,
// which read ZuvadBasic::Langage each time and keep nothing.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace ZuvadDate {

inline QString StrOkDate;
inline QString StrCancelDate;
inline QString StrCalandarTitle;
inline QString StrYearChoice;
inline QString StrMonthChoice;
inline QString StrYear;
inline QString StrMonth;
// The calendar's column headings: seven weekday initials from Sunday, each followed by a tab.
inline QString StrInitialValue;
inline int PBHeightDate = 0;

// Fills the texts above and the help tags of the date-and-time dialog's copy and paste buttons
// for ZuvadBasic::Langage (another language keeps them as they were); PBHeightDate is 20 always.
void SetLangageDate();
// The texts alone, without the dialog's help tags: the dialog fills them before its calendar
// takes its headings, while the dialog is still being made.
void FillDateTexts();

// 1 = January .. 12 = December; empty outside that range or for a language other than 0 and 1.
QString GetMonthStr(int month);
// Weeks start on Sunday: 1 = Sunday .. 7 = Saturday; empty outside that range or for a language
// other than 0 and 1.
QString GetDayStr(int day);
// English "Sunday, March 2, 2014", French "Dimanche 2 Mars 2014"; empty for another language or
// an invalid date.
QString GetLongDate(const QDate& d);

// The time of a date in the system's long time format: with seconds, without a time zone.
QString LongTime(const QDateTime& d);

} // namespace ZuvadDate
