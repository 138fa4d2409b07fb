/*
 * Gives the date texts in the language ZuvadBasic::Langage holds: 0 takes each table's English
 * column, 1 its French. Month and day names are looked up again on every call through NameOf. The
 * window texts go from textsTable through AssignTexts, and SetLangageDate then hands the copy and
 * paste tags and the weekday headings to the DlgDate instance.
 */
#include "dates/ZuvadDate.h"

#include "app/LanguageTable.h"
#include "app/ZuvadBasic.h"
#include "dates/DlgDate.h"
#include "dates/TCalendar.h"

#include <QLocale>
#include <QToolButton>
#include <array>

namespace ZuvadDate {
namespace {

struct Name {
    const char* english;
    const char* french;
};

// Index 0 holds month 1, so NameOf subtracts one from the number.
constexpr std::array<Name, 12> kMonths{{
    {"January", "Janvier"},
    {"February", "Février"},
    {"March", "Mars"},
    {"April", "Avril"},
    {"May", "Mai"},
    {"June", "Juin"},
    {"July", "Juillet"},
    {"August", "Août"},
    {"September", "Septembre"},
    {"October", "Octobre"},
    {"November", "Novembre"},
    {"December", "Décembre"},
}};

constexpr std::array<Name, 7> kDays{{
    {"Sunday", "Dimanche"},
    {"Monday", "Lundi"},
    {"Tuesday", "Mardi"},
    {"Wednesday", "Mercredi"},
    {"Thursday", "Jeudi"},
    {"Friday", "Vendredi"},
    {"Saturday", "Samedi"},
}};

// Templated on the table size so one bounds check serves both tables: GetMonthStr(13) fails number
// > 12 and gives empty, while GetDayStr(1) with Langage 1 reads table[0], "Dimanche".
template <std::size_t N> QString NameOf(const std::array<Name, N>& table, int number) {
    const int lang = ZuvadBasic::Langage;
    if ((lang != 0 && lang != 1) || number < 1 || number > int(N)) return {};
    const Name& n = table[std::size_t(number - 1)];
    // Read as UTF-8, which the accented French names need.
    return QString::fromUtf8(lang == 0 ? n.english : n.french);
}

// Kept to this file: only SetLangageDate reads them, for the dialog's tooltips.
QString StrCopyTag;
QString StrPasteTag;

const LanguageText textsTable[] = {
    {&StrOkDate, "Ok", "Ok"},
    {&StrCancelDate, "Cancel", "Annuler"},
    {&StrCalandarTitle, "Calendar", "Calendrier"},
    {&StrYearChoice, "Year choice", "Choix de l'année"},
    {&StrMonthChoice, "Month choice", "Choix du mois"},
    {&StrYear, "Year", "Année"},
    {&StrMonth, "Month", "Mois"},
    {&StrInitialValue, "S\tM\tT\tW\tT\tF\tS\t", "D\tL\tM\tM\tJ\tV\tS\t"},
    {&StrCopyTag, "Copy date", "Copier la date"},
    {&StrPasteTag, "Paste date", "Coller la date"},
};

} // namespace

void FillDateTexts() {
    AssignTexts(textsTable, ZuvadBasic::Langage);
}

void SetLangageDate() {
    const int lang = ZuvadBasic::Langage;
    if (lang == 0 || lang == 1) {
        FillDateTexts();
        DlgDate& dialog = DlgDate::instance();
        dialog.BBCopy->setToolTip(StrCopyTag);
        dialog.BBPaste->setToolTip(StrPasteTag);
        // The weekday headings follow a language switch too.
        dialog.TCalendar1->SetInitialValue(StrInitialValue);
    }
    // Set outside the language test, so it is 20 whatever the language.
    PBHeightDate = 20;
}

QString GetMonthStr(int month) {
    return NameOf(kMonths, month);
}

QString GetDayStr(int day) {
    return NameOf(kDays, day);
}

// For 2 March 2014, a Sunday, Qt gives dayOfWeek 7, and 7 % 7 + 1 = 1 picks "Sunday"; a Monday's 1
// becomes 2.
QString GetLongDate(const QDate& d) {
    if (!d.isValid()) return {};
    // Qt counts Monday 1 .. Sunday 7; these names count from Sunday.
    const QString day = GetDayStr(d.dayOfWeek() % 7 + 1);
    const QString month = GetMonthStr(d.month());
    const QString number = QString::number(d.day());
    const QString year = QString::number(d.year());
    switch (ZuvadBasic::Langage) {
    case 0:
        return day + ", " + month + " " + number + ", " + year;
    case 1:
        return day + " " + number + " " + month + " " + year;
    default:
        return {};
    }
}

// Each apostrophe flips quoted and is itself kept, so "HH:mm:ss t" loses only its t. simplified
// then trims the space left behind, giving "HH:mm:ss".
QString LongTime(const QDateTime& d) {
    // The locale's long format ends with the zone name ("t"), which a file's time does without;
    // quoted literal text is kept as it stands.
    const QLocale locale = QLocale::system();
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') kept += c;
    }
    return locale.toString(d.time(), kept.simplified());
}

} // namespace ZuvadDate
