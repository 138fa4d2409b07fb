/*
 * Shows one month as six rows of seven days and marks the days through text tags rather than
 * colours. UpDateDate rebuilds the rows from MyDate, tags today's date and the days of the
 * neighbouring months, and finds the cell of MyDate's day. It then calls Paint, which turns the
 * tags and the selected cell into colours. It writes the year and month labels of the shared date
 * dialog through DlgDate::instance(), so it depends on that dialog existing. A click on a day of
 * the shown month moves MyDate to that day.
 */
#include "dates/TCalendar.h"

#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "dates/ZuvadDate.h"
#include "platform/Label.h"

#include <QHeaderView>
#include <QTableWidgetItem>

namespace {

// Tag values are compared with each other and never shown as text.
const QString kToday = "Today";
const QString kOutside = "Outside";

} // namespace

TCalendar::TCalendar(QWidget* parent) : platform::Listbox(parent) {
    setObjectName("TCalendar1");
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grey mark is the calendar's selection; Qt's own row highlight would cover it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setGridStyle(Qt::DotLine);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // Six rows of 20 px make 120 px; the two heights DoUpdateDate uses differ by exactly one row.
    SetDefaultRowHeight(20);
    // The click's result is whatever Event_CellClick returns, which is false every time.
    connect(this, &platform::Listbox::CellClick, this,
            [this](int row, int column, int x, int y, bool& result) {
                result = Event_CellClick(row, column, x, y);
            });
    connect(this, &platform::Listbox::SortColumn, this,
            [this](int column, bool& result) { result = Event_SortColumn(column); });
    // Qt has no open event; the calendar opens with its creation.
    Event_Open();
}

void TCalendar::Event_Open() {
    // MyDate starts at the current moment; the date dialog replaces it on each showing.
    MyDate = QDateTime::currentDateTime();
    SetColumnCount(7);
    SetColumnWidths("30,30,30,30,30,30,30");
    SetInitialValue(ZuvadDate::StrInitialValue);
    SelectedRow = -1;
    SelectedColumn = -1;
    resize(210, 136);
    // Today's year, month and day are read once, when the calendar is created.
    const QDate today = QDate::currentDate();
    TodayYear = today.year();
    TodayMonth = today.month();
    TodayDay = today.day();
}

void TCalendar::UpDateDate() {
    // Calendar days rather than steps of 86,400 seconds, so a change of summer time can neither
    // repeat nor skip a day.
    const QDate base = MyDate.date();
    const QDate first(base.year(), base.month(), 1);
    // Steps back from the 1st by DayOfWeek(first) − 1 days. If that value is 4, the grid starts
    // three days before the 1st; if it is 1, the grid starts on the 1st.
    QDate cell = first.addDays(1 - DateFields::DayOfWeek(first));
    const int shownMonth = base.month();

    DeleteAllRows();
    DlgDate& holder = DlgDate::instance();
    holder.STYear->setText(QString::number(base.year()));
    // Set again below only when the sixth row's first cell is already outside the shown month. The
    // grid moves forward in days, so that whole row then follows the month.
    ReduceWeek = false;
    for (int row = 0; row < 6; ++row) {
        AddRow();
        for (int column = 0; column < 7; ++column) {
            SetCellTag(row, column, QString());
            // A today that falls in a neighbouring month is overwritten by the Outside tag just
            // below.
            if (cell.year() == TodayYear && cell.month() == TodayMonth && cell.day() == TodayDay)
                SetCellTag(row, column, kToday);
            if (cell.month() != shownMonth) {
                SetCellTag(row, column, kOutside);
                if (row == 5 && column == 0) ReduceWeek = true;
            } else {
                // Every in-month cell writes the same month name, so the label ends on the shown
                // month.
                holder.STMonth->setText(ZuvadDate::GetMonthStr(cell.month()));
            }
            SetCell(row, column, QString::number(cell.day()));
            if (QTableWidgetItem* it = item(row, column)) it->setTextAlignment(Qt::AlignCenter);
            cell = cell.addDays(1);
        }
        // No yield per row: the grid is built in microseconds, and a click handled meanwhile
        // would act on a half-built month.
    }

    SelectedRow = -1;
    SelectedColumn = -1;
    if (STFullDate) STFullDate->setText(ZuvadDate::GetLongDate(base));
    const QString day = QString::number(base.day());
    // Day numbers repeat across months (a 30 in the previous month and a 30 in the shown one), so
    // Outside cells are skipped and only the shown month's cell matches.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column)
            if (Cell(row, column) == day && CellTag(row, column) != kOutside) {
                SelectedRow = row;
                SelectedColumn = column;
            }
    Paint();
}

bool TCalendar::Event_CellClick(int row, int column, int, int) {
    // The grey mark follows any click, even on an Outside cell, but MyDate changes only for an
    // in-month cell.
    SelectedRow = row;
    SelectedColumn = column;
    if (CellTag(row, column) != kOutside) {
        MyDate = DateFields::WithDay(MyDate, Cell(row, column).toInt());
        // The year is read back from the dialog's year label, which UpDateDate wrote from MyDate.
        MyDate = DateFields::WithYear(MyDate, DlgDate::instance().STYear->text().toInt());
        if (STFullDate) STFullDate->setText(ZuvadDate::GetLongDate(MyDate.date()));
    }
    Paint();
    return false;
}

bool TCalendar::Event_SortColumn(int) {
    return true;
}

// Each cell gets its colour from its tag. Plain cells and unmarked cells get an empty brush, so
// any earlier colour is cleared.
void TCalendar::Paint() {
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column) {
            QTableWidgetItem* it = item(row, column);
            if (!it) continue;
            const QString tag = CellTag(row, column);
            if (tag == kOutside)
                it->setForeground(QColor(0xC0, 0xC0, 0xC0));
            else if (tag == kToday)
                it->setForeground(QColor(0xFF, 0, 0));
            else
                it->setForeground(QBrush());
            const bool marked = row == SelectedRow && column == SelectedColumn;
            it->setBackground(marked ? QBrush(QColor(0xC0, 0xC0, 0xC0)) : QBrush());
        }
}
