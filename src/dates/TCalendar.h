// The month grid of the date-and-time dialog: six week rows of seven days from Sunday, the days
// of the neighbouring months greyed, today in red, the chosen day on grey. A click on a day of
// the shown month makes it MyDate's day. It writes the dialog's year, month and long-date labels.
#pragma once

#include "platform/Listbox.h"

#include <QDateTime>

class QLabel;

class TCalendar : public platform::Listbox {
    Q_OBJECT
public:
    explicit TCalendar(QWidget* parent = nullptr);

    int SelectedRow = -1;
    int SelectedColumn = -1;
    QDateTime MyDate;
    int TodayYear = 0;
    int TodayMonth = 0;
    int TodayDay = 0;
    QLabel* STFullDate = nullptr;
    // The sixth week row lies wholly after the shown month.
    bool ReduceWeek = false;

    // Rebuilds the grid around MyDate (which it leaves as it is) and writes the labels.
    virtual void UpDateDate();
    virtual bool Event_CellClick(int row, int column, int x, int y);
    virtual bool Event_SortColumn(int column);

private:
    void Event_Open();
    // Colours and mark from the tags and the selected cell.
    void Paint();
};
