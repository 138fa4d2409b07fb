// The date-and-time dialog: a year line, the month calendar, a month line, hour, minute and
// second fields, the chosen day as a long date, copy and paste of a date-time, Ok and Cancel.
// One dialog for the whole program, created hidden on first use; the caller writes TotalSeconds,
// shows it modally, then reads IsOk and GetValue. The copied date-time lasts for the whole run.
#pragma once

#include <QDialog>

class CombiEditNumStd;
class QPushButton;
class QToolButton;
class TCalendar;
namespace platform {
class Label;
}

class DlgDate : public QDialog {
    Q_OBJECT
public:
    static DlgDate& instance();
    static bool exists();

    bool IsOk = false;
    int Hour = 0;
    int Second = 0;
    int Minute = 0;
    double TotalSeconds = 0.0;
    // 0: nothing copied yet.
    double ClipBoardTime = 0.0;

    TCalendar* TCalendar1 = nullptr;
    platform::Label* STMonth = nullptr;
    platform::Label* STYear = nullptr;
    QToolButton* BBPlusMonth = nullptr;
    QToolButton* BBPlusYear = nullptr;
    QToolButton* BBMoinsMonth = nullptr;
    QToolButton* BBMoinsYear = nullptr;
    QPushButton* PBOk = nullptr;
    QPushButton* PBCancel = nullptr;
    CombiEditNumStd* CEditNumH = nullptr;
    CombiEditNumStd* CEditNumS = nullptr;
    CombiEditNumStd* CEditNumMN = nullptr;
    platform::Label* STFullDate = nullptr;
    QToolButton* BBCopy = nullptr;
    QToolButton* BBPaste = nullptr;

    void STMonth_MouseEnter();
    void STMonth_MouseExit();
    void STMonth_MouseDown();
    void STYear_MouseExit();
    void STYear_MouseEnter();
    void STYear_MouseDown();
    void BBPlusMonth_Action();
    void BBPlusYear_Action();
    void BBMoinsMonth_Action();
    void BBMoinsYear_Action();
    void PBOk_Action();
    void PBCancel_Action();
    void BBCopy_Action();
    void BBPaste_Action();
    void Event_Activate();

    // The chosen day at the time in the fields, in total seconds.
    double GetValue() const;
    void DoResize();
    void DoUpdateDate();
    void UpdatePaste();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DlgDate();
    void CreateControls();
    void ConnectEvents();
    void Event_Open();
    void SetUpTimeField(CombiEditNumStd* field, const char* caption, int value, int maximum);
};
