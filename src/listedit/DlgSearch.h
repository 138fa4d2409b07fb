// The question of the check-by-name command: words to include and words to exclude, each field
// comma separated. One dialog for the whole program, created hidden on first use; the caller
// presets the fields, shows it modally, then reads IsOk and the fields.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class DlgSearch : public QDialog {
    Q_OBJECT
public:
    static DlgSearch& instance();
    static bool exists();

    // True once Ok hid the dialog; every showing starts it false.
    bool IsOk = false;

    QLineEdit* EFWordsToSearch = nullptr;
    QPushButton* PBOk = nullptr;
    QPushButton* PBCancel = nullptr;
    QLineEdit* EFWordsToExclude = nullptr;
    QLabel* STTextToSearch = nullptr;
    QLabel* STTextToExlude = nullptr;

    void PBOk_Action();
    void PBCancel_Action();
    void Event_Activate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DlgSearch();
    void Layout();
    void CreateControls();
};
