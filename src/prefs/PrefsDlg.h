// The preferences dialog: screen calibration and its unit, interface language (switched live),
// paper orientation and the update check at start. One dialog for the whole program, created
// hidden on first use. The caller writes Ok, Longueur, Unit, Orientation and the update box,
// shows it modally, then reads them back; Ok and Cancel only hide it, Cancel saying so at once.
#pragma once

#include <QDialog>

class EditNum;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace platform {
class UpDownArrows;
}

class PrefsDlg : public QDialog {
    Q_OBJECT
public:
    static PrefsDlg& instance();
    static bool exists();

    // The longest calibration stroke the length field takes, in millimetres.
    static constexpr double MaxLength = 1000.0;

    bool Ok = false;
    double Longueur = 0.0; // millimetres, whatever the unit shown
    int Unit = 0;          // 0 millimetres, 1 inches
    int Orientation = 0;   // 1 portrait, 2 landscape
    double dx = 0.0;       // the arrows' step in the unit shown: half a millimetre

    QLabel* STOrientation = nullptr;
    QCheckBox* CBPortrait = nullptr;
    QCheckBox* CBLandscape = nullptr;
    QCheckBox* CBUpdAtStart = nullptr;
    QLabel* STLangage = nullptr;
    QComboBox* PPLangage = nullptr;
    QLabel* ImageWell1 = nullptr;
    QGroupBox* GBScaling = nullptr;
    QLabel* STAskLenght = nullptr;
    EditNum* EFLongueur = nullptr;
    platform::UpDownArrows* UpDownArrows2 = nullptr;
    QLabel* STUnits = nullptr;
    QWidget* Line1 = nullptr;
    QRadioButton* RBInch = nullptr;
    QRadioButton* RBmm = nullptr;
    QPushButton* PBOk = nullptr;
    QPushButton* PBCancel = nullptr;

    void UpDownArrows2_Down();
    void UpDownArrows2_Up();
    void RBInch_Action();
    void RBmm_Action();
    void PBOk_Action();
    void PBCancel_Action();
    void PPLangage_Change();
    void CBPortrait_Action();
    void CBLandscape_Action();
    void Event_Open();
    void Event_Activate();

    void Init();
    void SelectUnit();
    void FixeLangage();

    // Cancel, the close box and Escape end the showing without Ok.
    void reject() override;

signals:
    // The showing ends without Ok: the caller undoes the language switched live at once, not
    // when the modal call returns, which a folder read under the dialog may hold for minutes.
    void Cancelled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    PrefsDlg();
    void CreateControls();
    void ConnectEvents();
    // The length in the unit of the radio buttons, written with the field checking it.
    void ShowLength();
    void FillLanguagePopup();
    void SetUnitLabel();
};
