// The overwrite question of a save run: the file about to be written exists; replace it? A box
// stops the asking for the rest of the run. One dialog for the whole program, created hidden on
// first use; the caller fills it completely, shows it modally and reads Yes and CBStopAsking.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class DlgAskOverWrite : public QDialog {
    Q_OBJECT
public:
    static DlgAskOverWrite& instance();
    static bool exists();

    // True once Yes hid the dialog; any other way out leaves it as the caller set it.
    bool Yes = false;

    QLabel* STQuesion = nullptr;
    QCheckBox* CBStopAsking = nullptr;
    QPushButton* PBYes = nullptr;
    QPushButton* PBNo = nullptr;

    void PBYes_Action();
    void PBNo_Action();

private:
    DlgAskOverWrite();
    void Layout();
    void CreateControls();
};
