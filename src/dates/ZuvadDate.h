// Date texts in the interface language: month and day names and the long date. They read
// ZuvadBasic::Langage each time and keep nothing.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace ZuvadDate {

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
