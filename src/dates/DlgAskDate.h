// The prompt for one number, a year or a month, opened from the date-and-time dialog's year and
// month labels. One prompt for the whole program, created hidden on first use; the caller sets
// Choix and Year or Month, shows it modally, then reads IsOk and Year or Month.
#pragma once

#include <QDialog>

class CombiEditNumStd;
class QPushButton;

class DlgAskDate : public QDialog {
    Q_OBJECT
public:
    static DlgAskDate& instance();
    static bool exists();

    bool IsOk = false;
    int Month = 1;
    // 0 asks a year, 1 a month.
    int Choix = 0;
    int Year = 2000;

    CombiEditNumStd* YearMonthChoice = nullptr;
    QPushButton* PBOk = nullptr;
    QPushButton* PBCancel = nullptr;

    void PBOk_Action();
    void PBCancel_Action();
    void Event_Activate();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DlgAskDate();

    // The field's last value within the range asked for, given back when Ok refuses another.
    double m_lastInRange = 0.0;
};
