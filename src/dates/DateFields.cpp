#include "dates/DateFields.h"

#include <algorithm>
#include <cmath>

namespace DateFields {
namespace {

// 1904-01-01 to 1970-01-01.
constexpr qint64 kEpochShiftSeconds = 2082844800;

QDateTime Normalised(const QDateTime& when, int year, int month, int day) {
    const qint64 months = qint64(year) * 12 + (month - 1);
    const qint64 y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = int(months - y * 12) + 1;
    const QDate date = QDate(int(y), m, 1).addDays(day - 1);
    return QDateTime(date, when.time());
}

// A month or year step keeps the day where the new month has it, else takes its last day:
// 31 January, one month on, is the last day of February, not early March.
QDateTime InMonth(const QDateTime& when, int year, int month) {
    const QDateTime first = Normalised(when, year, month, 1);
    const int day = std::min(when.date().day(), first.date().daysInMonth());
    return Normalised(when, first.date().year(), first.date().month(), day);
}

} // namespace

double TotalSeconds(const QDateTime& when) {
    return double(when.toMSecsSinceEpoch()) / 1000.0 + double(kEpochShiftSeconds);
}

QDateTime FromTotalSeconds(double seconds) {
    if (!std::isfinite(seconds)) return {};
    const double ms = std::round((seconds - double(kEpochShiftSeconds)) * 1000.0);
    if (std::abs(ms) > 1e17) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(ms));
}

int DayOfWeek(const QDate& date) {
    // Qt counts Monday 1 .. Sunday 7.
    return date.dayOfWeek() % 7 + 1;
}

QDateTime WithYear(const QDateTime& when, int year) {
    return InMonth(when, year, when.date().month());
}

QDateTime WithMonth(const QDateTime& when, int month) {
    return InMonth(when, when.date().year(), month);
}

QDateTime WithDay(const QDateTime& when, int day) {
    return Normalised(when, when.date().year(), when.date().month(), day);
}

} // namespace DateFields
