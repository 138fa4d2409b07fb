// The file-dates window: the current and the newly chosen creation and modification dates of
// the current picture's file, with one button per date that opens the date-and-time dialog. One
// window for the whole program, created hidden on first use; the driver (MW::ChangesDates) fills
// the two dates, shows it modally, then reads IsOk and the dates.
#pragma once

#include <QDateTime>
#include <QDialog>

class QPushButton;
class STText;
class TPB;

class WChangeDate : public QDialog {
    Q_OBJECT
public:
    static WChangeDate& instance();
    static bool exists();

    bool IsOk = false;
    // Invalid when the file's creation date is not known.
    QDateTime IciDateCreation;
    QDateTime IciDateModification;

    TPB* PBCreation = nullptr;
    STText* STOldCreationDate = nullptr;
    STText* STNewCreationDate = nullptr;
    TPB* PBModification = nullptr;
    STText* STOldModifDate = nullptr;
    STText* STNewModifDate = nullptr;
    QPushButton* PBOk = nullptr;
    QPushButton* PBCancel = nullptr;

    void PBOk_Action();
    void PBCancel_Action();
    void PBCreation_Action();
    void PBModification_Action();
    void Event_Activate();

    // The long date, "-", then the long time: "Sunday, March 2, 2014-14:05:09".
    static QString DateAndTimeText(const QDateTime& when);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    WChangeDate();
    void Event_Open();
    void CreateControls();
    // Lets the user choose a new date for one of the two in the date-and-time dialog.
    void ChooseDate(QDateTime& date, STText* label);
    void CentreHorizontally(QWidget* control);
};
