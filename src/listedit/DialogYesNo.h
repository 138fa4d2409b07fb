// A question of several lines beside the program icon, answered Yes or No. One dialog for the
// whole program, created hidden on first use: the caller sets the title and Label1, shows it
// modally, then reads IsOk. Return and Escape answer No.
#pragma once

#include "platform/BreakingLabel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

class DialogYesNo : public QDialog {
    Q_OBJECT
public:
    static DialogYesNo& instance();
    static bool exists();

    // True once Yes hid the dialog; every activation starts it false.
    bool IsOk = false;

    QPushButton* PBOk = nullptr;
    QPushButton* PBCancel = nullptr;
    // The question wraps, a long file name too, and holds its text as given.
    platform::BreakingLabel* Label1 = nullptr;
    QToolButton* BevelButton1 = nullptr;

    void PBOk_Action();
    void PBCancel_Action();
    void Event_Activate();

    // Escape and the close box answer as the No button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DialogYesNo();
    void Layout();
    void CreateControls();
};
