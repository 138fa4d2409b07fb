// The question of a picture file's new name: the current name without its extension, shown and
// preset in a field. One dialog for the whole program, created hidden on first use; the caller
// writes ActualName, places it, shows it modally, then reads IsOk and EFNewName. It checks
// nothing: the callers decide what an entry means.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class RenameDlg : public QDialog {
    Q_OBJECT
public:
    static RenameDlg& instance();
    static bool exists();

    // The name to show and preset, without its extension.
    QString ActualName;
    // True once Ok hid the dialog; every showing starts it false.
    bool IsOk = false;

    QLabel* STActualNameTitle = nullptr;
    QLabel* STActualName = nullptr;
    QLabel* STNewName = nullptr;
    QLineEdit* EFNewName = nullptr;
    QPushButton* PBOk = nullptr;
    QPushButton* PBCancel = nullptr;

    void PBOk_Action();
    void PBCancel_Action();
    void Event_Open();
    void Event_Activate();
    void Init();

    // The close box answers as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape does nothing here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    RenameDlg();
    void Layout();
    void CreateControls();
};
