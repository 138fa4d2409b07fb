// The date texts, the month calendar, the date-and-time dialog and the year-or-month prompt.
#include "app/BundlePictures.h"
#include "app/ZuvadBasic.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "dates/DateFields.h"
#include "dates/DlgAskDate.h"
#include "dates/DlgDate.h"
#include "dates/TCalendar.h"
#include "dates/ZuvadDate.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/UpDownArrows.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

using namespace platform;

namespace {

// Builds a local date-time under the time zone set in initTestCase; the time of day defaults to
// midnight, so At(2014, 3, 2) is 00:00:00 on 2 March 2014.
QDateTime At(int y, int m, int d, int h = 0, int mn = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mn, s));
}

// Every test works on this one shared dialog. State left by one test, such as the copied time or
// the calendar's today fields, is still there in the tests that follow.
DlgDate& dlg() {
    return DlgDate::instance();
}

TCalendar& calendar() {
    return *dlg().TCalendar1;
}

// Loads the dialog on a date as a showing does, without waiting for the user.
void Load(const QDateTime& when) {
    // TotalSeconds is set before Event_Activate, just as ShowDate sets it before ShowModal, so the
    // activation lays out the grid and fields for that date.
    dlg().TotalSeconds = DateFields::TotalSeconds(when);
    dlg().Event_Activate();
}

// Scans all 6 by 7 cells for the day text whose "Outside" tag matches the flag, and returns
// (column, row) as (x, y). Shown February 2014, CellOf("1", true) finds 1 March in row 4, column
// 6.
QPoint CellOf(const QString& day, bool outside) {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (calendar().Cell(r, c) == day && (calendar().CellTag(r, c) == "Outside") == outside)
                return {c, r};
    // A day not present gives (-1, -1), which makes the comparisons that use it fail.
    return {-1, -1};
}

// The bundle picture the paste button shows, by name.
QString PasteLook() {
    // A button with no icon gives an empty name instead of a bundle picture name.
    return dlg().BBPaste->icon().isNull() ? QString() : Bundle::ButtonPicture(dlg().BBPaste);
}

// The script is armed before ShowModal because the modal call blocks until act closes the dialog;
// done() then confirms that act was reached.
void ShowDate(const QDateTime& when, std::function<void(QDialog*)> act) {
    ModalScript script;
    script.expectDialog(std::move(act));
    dlg().TotalSeconds = DateFields::TotalSeconds(when);
    ShowModal(&dlg());
    QVERIFY(script.done());
}

// The year (choix 0) or month (choix 1) prompt, asking from start; the other field holds June
// 1950, which the prompt must leave alone.
DlgAskDate& PreparedPrompt(int choix, int start) {
    // SetLangageDate runs before the fields are filled, so the prompt's texts match the current
    // language.
    DlgAskDate& ask = DlgAskDate::instance();
    ZuvadDate::SetLangageDate();
    // For example, choix 1 with start 11 gives Month 11 and Year 1950; only Month may change.
    ask.Choix = choix;
    ask.Year = choix == 0 ? start : 1950;
    ask.Month = choix == 1 ? start : 6;
    return ask;
}

} // namespace

class TestDates : public QObject {
    Q_OBJECT

private slots:
    // The POSIX rule gives one hour east of UTC, with summer time from the last Sunday of March to
    // the last Sunday of October at 03:00. tzset makes the C library read TZ again, so
    // wallClockTime meets real summer time changes.
    void initTestCase() {
        // Central European time, with its summer time.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }

    // Runs before each test function. It puts back language 0, which the rows below show as
    // English, because several tests change it.
    void init() { ZuvadBasic::Langage = 0; }

    // Language 0 is English, 1 is French, and any other language gives empty texts. Month numbers
    // outside 1 to 12 give empty texts. Day names exist only for 1 to 7 with Sunday as 1, so 8 and
    // 12 have a month but no day.
    void names_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::newRow("1 en") << 0 << 1 << "January"
                              << "Sunday";
        QTest::newRow("1 fr") << 1 << 1 << "Janvier"
                              << "Dimanche";
        QTest::newRow("7 en") << 0 << 7 << "July"
                              << "Saturday";
        QTest::newRow("7 fr") << 1 << 7 << "Juillet"
                              << "Samedi";
        QTest::newRow("8 fr") << 1 << 8 << QString::fromUtf8("Août") << "";
        QTest::newRow("12 fr") << 1 << 12 << QString::fromUtf8("Décembre") << "";
        QTest::newRow("0") << 0 << 0 << ""
                           << "";
        QTest::newRow("13") << 0 << 13 << ""
                            << "";
        QTest::newRow("language 2") << 2 << 3 << ""
                                    << "";
    }
    // QTEST compares each call against the column of the same name in the current row.
    void names() {
        QFETCH(int, language);
        QFETCH(int, number);
        ZuvadBasic::Langage = language;
        QTEST(ZuvadDate::GetMonthStr(number), "month");
        QTEST(ZuvadDate::GetDayStr(number), "day");
    }

    // English writes "Weekday, Month d, yyyy" and French writes "Weekday d Month yyyy" without
    // commas. A two-digit day such as 26 is written as it stands.
    void longDate_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << 0 << QDate(2014, 3, 2) << "Sunday, March 2, 2014";
        QTest::newRow("fr") << 1 << QDate(2014, 3, 2) << "Dimanche 2 Mars 2014";
        QTest::newRow("fr, two digits") << 1 << QDate(2011, 1, 26) << "Mercredi 26 Janvier 2011";
        QTest::newRow("language 2") << 2 << QDate(2014, 3, 2) << "";
    }
    void longDate() {
        QFETCH(int, language);
        QFETCH(QDate, date);
        ZuvadBasic::Langage = language;
        QTEST(ZuvadDate::GetLongDate(date), "text");
    }

    // The texts follow the language of the latest run; another language keeps them. The
    // calendar's weekday headings follow as well.
    void dateTexts() {
        // The French texts come into force at once. StrInitialValue holds one weekday initial
        // followed by a tab for each day, starting on Sunday, so heading 1 is Monday's initial,
        // "L" in French.
        ZuvadBasic::Langage = 1;
        ZuvadDate::SetLangageDate();
        QCOMPARE(ZuvadDate::StrYearChoice, QString::fromUtf8("Choix de l'année"));
        QCOMPARE(ZuvadDate::StrInitialValue, QString("D\tL\tM\tM\tJ\tV\tS\t"));
        QCOMPARE(dlg().BBPaste->toolTip(), QString("Coller la date"));
        QCOMPARE(calendar().horizontalHeaderItem(1)->text(), QString("L"));
        // Back in English the string has 7 letters and 7 tabs, 14 characters in all, and it ends
        // in a tab.
        ZuvadBasic::Langage = 0;
        ZuvadDate::SetLangageDate();
        QCOMPARE(ZuvadDate::StrInitialValue.size(), 14);
        QCOMPARE(ZuvadDate::StrInitialValue.back(), QChar(u'\t'));
        QCOMPARE(ZuvadDate::StrCancelDate, QString("Cancel"));
        QCOMPARE(dlg().BBCopy->toolTip(), QString("Copy date"));
        QCOMPARE(calendar().horizontalHeaderItem(1)->text(), QString("M"));
        // Language 2 falls back to the English texts. PBHeightDate is set back to 20 even after
        // being zeroed, so SetLangageDate assigns it on each run.
        ZuvadBasic::Langage = 2;
        ZuvadDate::PBHeightDate = 0;
        ZuvadDate::SetLangageDate();
        QCOMPARE(ZuvadDate::StrCancelDate, QString("Cancel"));
        QCOMPARE(ZuvadDate::PBHeightDate, 20);
        QCOMPARE(calendar().InitialValue(), QString("S\tM\tT\tW\tT\tF\tS\t"));
    }

    // A dialog made in English shows French headings once French is chosen, at its next showing.
    void headingsFollowTheLanguage() {
        // The headings are rebuilt when the dialog is loaded, so switching to French and loading
        // again is enough to change them.
        ZuvadBasic::Langage = 0;
        Load(At(2026, 12, 1));
        QCOMPARE(calendar().horizontalHeaderItem(0)->text(), QString("S"));
        ZuvadBasic::Langage = 1;
        Load(At(2026, 12, 1));
        QCOMPARE(dlg().STMonth->text(), QString::fromUtf8("Décembre"));
        QStringList headings;
        for (int c = 0; c < 7; ++c)
            headings << calendar().horizontalHeaderItem(c)->text();
        QCOMPARE(headings, QStringList({"D", "L", "M", "M", "J", "V", "S"}));
    }

    // A year of 0 in a row means the month column is applied instead.
    void fieldsRunOn_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDateTime>("to");
        // WithMonth clamps the day to the new month's length: 31 March moved to April becomes 30
        // April. Month 13 rolls over to January of the next year and keeps day 31.
        QTest::newRow("31st into April") << At(2014, 3, 31, 8) << 0 << 4 << At(2014, 4, 30, 8);
        // WithYear clamps 29 February to 28 in the common year 2013, but keeps it in the leap year
        // 2016.
        QTest::newRow("29 February, next year") << At(2012, 2, 29) << 2013 << 0 << At(2013, 2, 28);
        QTest::newRow("month 13 is next January")
            << At(2014, 3, 31, 8) << 0 << 13 << At(2015, 1, 31, 8);
        QTest::newRow("leap year keeps it") << At(2012, 2, 29) << 2016 << 0 << At(2016, 2, 29);
    }
    void fieldsRunOn() {
        QFETCH(QDateTime, from);
        QFETCH(int, year);
        QFETCH(int, month);
        const QDateTime d =
            year ? DateFields::WithYear(from, year) : DateFields::WithMonth(from, month);
        QTEST(d, "to");
        // Converting to total seconds and back must give the same date-time, so GetValue results
        // can be compared as QDateTimes.
        QCOMPARE(DateFields::FromTotalSeconds(DateFields::TotalSeconds(d)), d);
    }

    // Weeks start on Sunday; the sixth row is dropped only when it lies wholly after the month.
    void grid_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QPoint>("firstAt"); // column, row of the 1st
        QTest::addColumn<QString>("corner"); // the day in row 0, column 0
        QTest::addColumn<bool>("reduceWeek");
        QTest::addColumn<QPoint>("marked");
        QTest::newRow("Feb 2015: starts Sunday, four rows")
            << At(2015, 2, 14) << QPoint(0, 0) << "1" << true << QPoint(6, 1);
        // Feb 2020: the 1st is at column 6 and the 29th at index 34, which is row 4, column 6. The
        // sixth row holds only March days, so it is dropped.
        QTest::newRow("Feb 2020: leap, starts Saturday")
            << At(2020, 2, 29) << QPoint(6, 0) << "26" << true << QPoint(6, 4);
        QTest::newRow("Mar 2014: 31 days from Saturday")
            << At(2014, 3, 2) << QPoint(6, 0) << "23" << false << QPoint(0, 1);
        QTest::newRow("Aug 2014: 31 days from Friday")
            << At(2014, 8, 31) << QPoint(5, 0) << "27" << false << QPoint(0, 5);
        QTest::newRow("Nov 2014: 30 days from Saturday, 30 also greyed")
            << At(2014, 11, 30, 23, 59, 59) << QPoint(6, 0) << "26" << false << QPoint(0, 5);
    }
    void grid() {
        QFETCH(QDateTime, date);
        QFETCH(QPoint, firstAt);
        QFETCH(bool, reduceWeek);
        QFETCH(QPoint, marked);
        Load(date);
        QCOMPARE(CellOf("1", false), firstAt);
        QTEST(calendar().Cell(0, 0), "corner");
        QCOMPARE(calendar().ReduceWeek, reduceWeek);
        QCOMPARE(QPoint(calendar().SelectedColumn, calendar().SelectedRow), marked);
        QCOMPARE(calendar().MyDate, date);
        // The two heights differ by 20 pixels, the height of the dropped row.
        QCOMPARE(calendar().height(), reduceWeek ? 117 : 137);
        QCOMPARE(dlg().STYear->text(), QString::number(date.date().year()));
        QCOMPARE(dlg().STMonth->text(), ZuvadDate::GetMonthStr(date.date().month()));
        QCOMPARE(dlg().STFullDate->text(), ZuvadDate::GetLongDate(date.date()));
        // The month line and what lies below it stay where the layout put them.
        QCOMPARE(dlg().BBMoinsMonth->y(), 174);
    }

    // Today is red inside the shown month and grey outside it; a click on a grey day moves the
    // mark only, a click on a day of the month takes it and keeps the time of day.
    void todayAndClicks() {
        // Fixes "today" at 1 March 2014 so the result does not depend on the real clock. February
        // 2014 starts on Saturday, so its 28th is at index 33 (row 4, column 5), and the grey 1
        // March follows at row 4, column 6.
        TCalendar& cal = calendar();
        cal.TodayYear = 2014;
        cal.TodayMonth = 3;
        cal.TodayDay = 1;
        Load(At(2014, 2, 10, 14, 5, 9));
        const QPoint greyToday = CellOf("1", true);
        QCOMPARE(greyToday.y(), 4);
        QCOMPARE(cal.CellTag(greyToday.y(), greyToday.x()), QString("Outside"));
        // Shown March 2014, the 1st sits at row 0, column 6 and is tagged "Today" in red.
        Load(At(2014, 3, 10, 14, 5, 9));
        QCOMPARE(cal.CellTag(0, 6), QString("Today"));
        QCOMPARE(cal.item(0, 6)->foreground().color(), QColor(255, 0, 0));

        // The grey 28 is 28 February. A click on it moves the mark and greys that cell, but MyDate
        // keeps 10 March.
        const QPoint outside = CellOf("28", true);
        cal.Event_CellClick(outside.y(), outside.x(), 1, 1);
        QCOMPARE(QPoint(cal.SelectedColumn, cal.SelectedRow), outside);
        QCOMPARE(cal.MyDate, At(2014, 3, 10, 14, 5, 9));
        QCOMPARE(cal.item(outside.y(), outside.x())->background().color(),
                 QColor(0xC0, 0xC0, 0xC0));

        // A click on 28 March takes the day, keeps 14:05:09, and clears the grey from the cell
        // clicked before.
        const QPoint day = CellOf("28", false);
        cal.Event_CellClick(day.y(), day.x(), 1, 1);
        QCOMPARE(cal.MyDate, At(2014, 3, 28, 14, 5, 9));
        QCOMPARE(dlg().STFullDate->text(), QString("Friday, March 28, 2014"));
        QCOMPARE(cal.item(outside.y(), outside.x())->background().style(), Qt::NoBrush);
        // The calendar answers a sort request by setting the flag that refuses it.
        bool refuse = false;
        emit cal.SortColumn(0, refuse);
        QVERIFY(refuse);
        // Puts back the real current day, because the shared calendar keeps these fields for later
        // tests.
        const QDate today = QDate::currentDate();
        cal.TodayYear = today.year();
        cal.TodayMonth = today.month();
        cal.TodayDay = today.day();
    }

    // The month steps clamp the day the same way WithMonth does: 31 January plus one month is 28
    // February in 2011 but 29 February in the leap year 2012.
    void steppers_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDateTime>("to");
        QTest::newRow("month + in December")
            << At(2010, 12, 5, 9) << "BBPlusMonth" << At(2011, 1, 5, 9);
        QTest::newRow("month - in January")
            << At(2011, 1, 5, 9) << "BBMoinsMonth" << At(2010, 12, 5, 9);
        QTest::newRow("year + keeps the month") << At(2011, 6, 5) << "BBPlusYear" << At(2012, 6, 5);
        QTest::newRow("year -") << At(2011, 6, 5) << "BBMoinsYear" << At(2010, 6, 5);
        QTest::newRow("month + from 31 January, common year")
            << At(2011, 1, 31, 9) << "BBPlusMonth" << At(2011, 2, 28, 9);
        QTest::newRow("month + from 31 January, leap year")
            << At(2012, 1, 31, 9) << "BBPlusMonth" << At(2012, 2, 29, 9);
        QTest::newRow("month - from 31 March")
            << At(2011, 3, 31, 9) << "BBMoinsMonth" << At(2011, 2, 28, 9);
        QTest::newRow("month + from 31 December")
            << At(2010, 12, 31, 9) << "BBPlusMonth" << At(2011, 1, 31, 9);
        // Held to the years the year prompt accepts.
        QTest::newRow("year - stops at 1904") << At(1904, 6, 5) << "BBMoinsYear" << At(1904, 6, 5);
        QTest::newRow("year + stops at 5000") << At(5000, 6, 5) << "BBPlusYear" << At(5000, 6, 5);
        QTest::newRow("month - stops in January 1904")
            << At(1904, 1, 5) << "BBMoinsMonth" << At(1904, 1, 5);
        QTest::newRow("month + stops in December 5000")
            << At(5000, 12, 5) << "BBPlusMonth" << At(5000, 12, 5);
        QTest::newRow("year + into 5000") << At(4999, 6, 5) << "BBPlusYear" << At(5000, 6, 5);
        // A file dated before 1904: a step toward the accepted years lands in them, a step away
        // does nothing.
        QTest::newRow("year + from 1901") << At(1901, 6, 5) << "BBPlusYear" << At(1904, 6, 5);
        QTest::newRow("year - from 1901") << At(1901, 6, 5) << "BBMoinsYear" << At(1901, 6, 5);
        QTest::newRow("month + from 1901")
            << At(1901, 6, 5, 9) << "BBPlusMonth" << At(1904, 1, 5, 9);
        QTest::newRow("month + from December 1903")
            << At(1903, 12, 31) << "BBPlusMonth" << At(1904, 1, 31);
        QTest::newRow("month - from 1901")
            << At(1901, 6, 5) << "BBMoinsMonth" << At(1901, 6, 5);
        QTest::newRow("year + from 29 February 1896")
            << At(1896, 2, 29) << "BBPlusYear" << At(1904, 2, 29);
    }
    void steppers() {
        QFETCH(QDateTime, from);
        QFETCH(QString, button);
        Load(from);
        // The button is found by its object name, so each row names the control it presses.
        dlg().findChild<QToolButton*>(button)->click();
        QTEST(calendar().MyDate, "to");
        // The value the dialog returns must match the calendar's date in total seconds after every
        // step.
        QCOMPARE(dlg().GetValue(), DateFields::TotalSeconds(calendar().MyDate));
    }

    // The result is the chosen day at the time in the fields.
    void timeFields() {
        // Until the fields are edited, GetValue equals the loaded time.
        const QDateTime start = At(2014, 3, 2, 14, 5, 9);
        Load(start);
        QCOMPARE(dlg().GetValue(), DateFields::TotalSeconds(start));
        dlg().CEditNumH->EditNumC()->EF()->setText("0");
        dlg().CEditNumMN->EditNumC()->EF()->setText("0");
        dlg().CEditNumS->EditNumC()->EF()->setText("0");
        QCOMPARE(dlg().GetValue(), DateFields::TotalSeconds(At(2014, 3, 2)));
        for (CombiEditNumStd* f : {dlg().CEditNumMN, dlg().CEditNumS})
            f->EditNumC()->EF()->setText("59");
        dlg().CEditNumH->EditNumC()->EF()->setText("23");
        // 23 hours, 59 minutes and 59 seconds give 23 × 3600 + 59 × 60 + 59 = 86399 seconds after
        // midnight.
        QCOMPARE(dlg().GetValue(), DateFields::TotalSeconds(At(2014, 3, 2)) + 86399);
        // Typing changes neither the calendar nor the long date.
        QCOMPARE(calendar().MyDate, start);
        QCOMPARE(dlg().STFullDate->text(), QString("Sunday, March 2, 2014"));
        // The fields stand below the month line, the minute field centred.
        QCOMPARE(dlg().CEditNumH->pos(), QPoint(20, 200));
        // The second field's right edge is at x 230, and the minute field is centred in a width of
        // 250.
        QCOMPARE(dlg().CEditNumS->x(), 230 - dlg().CEditNumS->width());
        QCOMPARE(dlg().CEditNumMN->x(), ToInt32((250 - dlg().CEditNumMN->width()) / 2.0));
        QCOMPARE(dlg().height(), 314 + dlg().CEditNumH->height());
    }

    // The fields count on the wall clock, also on the days summer time begins and ends, and the
    // result has the chosen seconds with no fraction from the date loaded.
    void wallClockTime_data() {
        QTest::addColumn<QDateTime>("loaded");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("second");
        QTest::addColumn<QDateTime>("chosen");
        QTest::newRow("hour 1 on the day summer time begins")
            << At(2014, 3, 30, 10) << 1 << 0 << At(2014, 3, 30, 1);
        QTest::newRow("hour 5 on the day summer time begins")
            << At(2014, 3, 30, 1) << 5 << 0 << At(2014, 3, 30, 5);
        QTest::newRow("hour 1 on the day summer time ends")
            << At(2014, 10, 26, 10) << 1 << 0 << At(2014, 10, 26, 1);
        QTest::newRow("hour 23 on the day summer time ends")
            << At(2014, 10, 26, 0) << 23 << 0 << At(2014, 10, 26, 23);
        QTest::newRow("seconds 15, loaded with 250 ms")
            << At(2014, 6, 2, 10, 30).addMSecs(250) << 10 << 15 << At(2014, 6, 2, 10, 30, 15);
    }
    void wallClockTime() {
        QFETCH(QDateTime, loaded);
        QFETCH(int, hour);
        QFETCH(int, second);
        QFETCH(QDateTime, chosen);
        Load(loaded);
        dlg().CEditNumH->EditNumC()->EF()->setText(QString::number(hour));
        dlg().CEditNumS->EditNumC()->EF()->setText(QString::number(second));
        QCOMPARE(DateFields::FromTotalSeconds(dlg().GetValue()), chosen);
        // Comparing with its floor shows GetValue holds whole seconds, so the 250 ms of the loaded
        // date is not carried into the result.
        QCOMPARE(dlg().GetValue(), std::floor(dlg().GetValue()));
    }

    // Checking a typed text and building the grid take no turn of the event loop: a click
    // queued meanwhile is handled after them, never inside them.
    void checksDoNotYield() {
        Load(At(2014, 3, 2, 14, 5, 9));
        bool ran = false;
        QMetaObject::invokeMethod(
            &dlg(), [&ran] { ran = true; }, Qt::QueuedConnection);
        dlg().CEditNumH->EditNumC()->EF()->setText("12");
        QVERIFY(!ran);
        dlg().BBPlusMonth->click();
        calendar().UpDateDate();
        QVERIFY(!ran);
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    // Paste does nothing before the first copy; a copied date-time outlives Cancel and comes
    // back on another showing, in the calendar and the fields.
    void copyAndPaste() {
        QVERIFY(!Bundle::Picture("IconPasteEnabled28x28").isNull());
        QCOMPARE(PasteLook(), QString("IconPasteDisabled28x28"));
        ShowDate(At(2014, 3, 2, 14, 5, 9), [](QDialog*) {
            // Paste before any copy leaves the calendar on the loaded date.
            dlg().BBPaste->click();
            QCOMPARE(calendar().MyDate, At(2014, 3, 2, 14, 5, 9));
            // The hour is set to 15 before the copy, and the copied time carries 15:05:09. So the
            // copy reads the time fields and not only the calendar.
            dlg().CEditNumH->EditNumC()->EF()->setText("15");
            dlg().BBCopy->click();
            dlg().PBCancel->click();
        });
        QVERIFY(!dlg().IsOk);
        QCOMPARE(dlg().ClipBoardTime, DateFields::TotalSeconds(At(2014, 3, 2, 15, 5, 9)));
        const QString enabled = "IconPasteEnabled28x28";
        QCOMPARE(PasteLook(), enabled);

        // On a showing at another date the paste button keeps its enabled look, and paste brings
        // back both the day and the time.
        ShowDate(At(2020, 7, 20, 1, 2, 3), [&](QDialog*) {
            QCOMPARE(PasteLook(), enabled);
            dlg().BBPaste->click();
            dlg().PBOk->click();
        });
        QVERIFY(dlg().IsOk);
        QCOMPARE(calendar().MyDate, At(2014, 3, 2, 15, 5, 9));
        QCOMPARE(dlg().CEditNumH->GetValue(), 15.0);
        // The minute field shows 5 without a leading zero.
        QCOMPARE(dlg().CEditNumMN->EditNumC()->EF()->text(), QString("5"));
        QCOMPARE(dlg().STYear->text(), QString("2014"));
        QCOMPARE(dlg().GetValue(), dlg().ClipBoardTime);
    }

    // The month label asks for a month; Cancel changes nothing, Ok shows that month with the same
    // day number.
    void monthAndYearPrompt() {
        ShowDate(At(2014, 3, 20, 10), [](QDialog*) {
            ModalScript inner;
            inner.expectDialog([](QDialog*) { DlgAskDate::instance().PBCancel->click(); });
            dlg().STMonth_MouseDown();
            QCOMPARE(calendar().MyDate, At(2014, 3, 20, 10));
            inner.expectDialog([](QDialog*) {
                DlgAskDate& ask = DlgAskDate::instance();
                QCOMPARE(ask.windowTitle(), QString("Month choice"));
                // The prompt opens on the month shown, March.
                QCOMPARE(ask.YearMonthChoice->GetValue(), 3.0);
                ask.YearMonthChoice->EditNumC()->EF()->setText("11");
                ask.PBOk->click();
            });
            dlg().STMonth_MouseDown();
            inner.expectDialog([](QDialog*) {
                DlgAskDate::instance().YearMonthChoice->EditNumC()->EF()->setText("2020");
                DlgAskDate::instance().PBOk->click();
            });
            // After month 11 and year 2020, the day number 20 and the hour 10 are kept, as the
            // checks after the dialog closes show.
            dlg().STYear_MouseDown();
            QVERIFY(inner.done());
            dlg().PBOk->click();
        });
        QCOMPARE(calendar().MyDate, At(2020, 11, 20, 10));
        QCOMPARE(dlg().STMonth->text(), QString("November"));
        QCOMPARE(dlg().GetValue(), DateFields::TotalSeconds(At(2020, 11, 20, 10)));
    }

    // Typing a year one digit at a time warns at "2", "20" and "202", because each is below 1904;
    // that makes 3 warnings. With only "2" and "20" typed, the field stays at 1999 and Ok returns
    // 1999. Arrows stop at the range limits: 4999 with three up presses gives 5000.
    void prompt_data() {
        QTest::addColumn<int>("choix");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("typed"); // texts one after the other
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("arrows"); // up presses, or down presses when negative
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("result"); // Year or Month after the prompt
        QTest::newRow("month 12 at once") << 1 << 12 << QStringList() << 0 << 0 << true << 12;
        QTest::newRow("year typed digit by digit")
            << 0 << 1999 << QStringList{"2", "20", "202", "2020"} << 3 << 0 << true << 2020;
        QTest::newRow("Ok after a warning keeps the last accepted")
            << 0 << 1999 << QStringList{"2", "20"} << 2 << 0 << true << 1999;
        QTest::newRow("Cancel") << 0 << 1999 << QStringList{"2001"} << 0 << 0 << false << 1999;
        QTest::newRow("arrows stop at 5000")
            << 0 << 4999 << QStringList() << 0 << 3 << true << 5000;
        QTest::newRow("arrows stop at 1904")
            << 0 << 1905 << QStringList() << 0 << -3 << true << 1904;
        QTest::newRow("arrows stop at 12") << 1 << 11 << QStringList() << 0 << 2 << true << 12;
        QTest::newRow("arrows stop at 1") << 1 << 2 << QStringList() << 0 << -2 << true << 1;
    }
    void prompt() {
        QFETCH(int, choix);
        QFETCH(int, start);
        QFETCH(QStringList, typed);
        QFETCH(int, warnings);
        QFETCH(int, arrows);
        QFETCH(bool, ok);
        DlgAskDate& ask = PreparedPrompt(choix, start);
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            CombiEditNumStd* field = ask.YearMonthChoice;
            // The answers are queued before typing, because each text out of range raises its
            // warning as soon as it is set.
            for (int k = 0; k < warnings; ++k)
                script.expectMessage(AnswerOk);
            for (const QString& t : typed)
                field->EditNumC()->EF()->setText(t);
            for (int k = 0; k < std::abs(arrows); ++k)
                arrows > 0 ? emit field->ArrowUDC()->Up() : emit field->ArrowUDC()->Down();
            (ok ? ask.PBOk : ask.PBCancel)->click();
        });
        ShowModal(&ask);
        // On failure, the message lists the dialogs or messages the script did not expect.
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(ask.IsOk, ok);
        QTEST(choix == 0 ? ask.Year : ask.Month, "result");
        // The field not being asked must keep its June 1950 value.
        QCOMPARE(choix == 0 ? ask.Month : ask.Year, choix == 0 ? 6 : 1950);
        // The buttons stand 10 pixels below the field and the window ends 20 below them.
        QCOMPARE(ask.PBOk->y(), ask.YearMonthChoice->y() + ask.YearMonthChoice->height() + 10);
        QCOMPARE(ask.height(), ask.PBOk->y() + 20 + 20);
    }

    // Ok refuses a value outside the range with the field's warning; the prompt stays, and the
    // field is back at the last value it accepted within the range.
    void promptRefusesOutOfRange_data() {
        QTest::addColumn<int>("choix");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("kept");
        QTest::newRow("emptied year")
            << 0 << 1999 << QStringList{""}
            << "The value (0) is less than the minimum allowed (1904)" << 1999;
        QTest::newRow("year typed, then emptied")
            << 0 << 1999 << QStringList{"2020", ""}
            << "The value (0) is less than the minimum allowed (1904)" << 2020;
        QTest::newRow("emptied month") << 1 << 4 << QStringList{""}
                                       << "The value (0) is less than the minimum allowed (1)" << 4;
        // Month 14 is out of range from the start, so the refused Ok keeps 14 and the test leaves
        // with Cancel.
        QTest::newRow("month out of range from the start")
            << 1 << 14 << QStringList() << "The value (14) is greater than the maximum allowed (12)"
            << 14;
    }
    void promptRefusesOutOfRange() {
        QFETCH(int, choix);
        QFETCH(int, start);
        QFETCH(QStringList, typed);
        QFETCH(QString, warning);
        QFETCH(int, kept);
        DlgAskDate& ask = PreparedPrompt(choix, start);
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            CombiEditNumStd* field = ask.YearMonthChoice;
            for (const QString& t : typed)
                field->EditNumC()->EF()->setText(t);
            script.expectMessage(AnswerOk);
            ask.PBOk->click();
            QVERIFY(ask.isVisible());
            QVERIFY(!ask.IsOk);
            QCOMPARE(field->GetValue(), double(kept));
            QCOMPARE(field->EditNumC()->EF()->text(), QString::number(kept));
            // Ok again takes the kept value where it lies within the range.
            if (kept >= (choix == 0 ? 1904 : 1) && kept <= (choix == 0 ? 5000 : 12))
                ask.PBOk->click();
            else
                ask.PBCancel->click();
        });
        ShowModal(&ask);
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        // The warning text is taken from the second request the script recorded.
        QCOMPARE(script.requests().at(1).text, warning);
        // Only the month-14 row keeps a value outside the range, so that row alone ends without
        // Ok.
        const bool inRange = kept != 14;
        QCOMPARE(ask.IsOk, inRange);
        // The kept value is stored even after Cancel, so the month-14 row ends with Month 14.
        QCOMPARE(choix == 0 ? ask.Year : ask.Month, kept);
    }
};

LUMIVANE_TEST_MAIN(TestDates)
#include "tst_dates.moc"
