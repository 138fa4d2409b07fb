/*
 * Builds the preferences dialog as one modal, fixed-size window, created lazily, with its controls
 * placed from a table of window coordinates. Each showing reloads the controls from the public
 * fields Unit, Longueur and Orientation and from the current language through Init. User clicks
 * then update those fields. Longueur stays in millimetres and is converted only for display, while
 * the language popup switches ZuvadBasic's language at once and relabels every control. Ok copies
 * the typed length back into Longueur and hides the dialog; Cancel, Escape and the close box clear
 * Ok and emit Cancelled.
 */
#include "prefs/PrefsDlg.h"

#include "app/BundlePictures.h"
#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "platform/TextFit.h"
#include "platform/UpDownArrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// A QPointer turns null if the dialog is destroyed, so instance() then builds a fresh one and
// exists() reports false.
QPointer<PrefsDlg> theDialog;

constexpr double kMMPerInch = 25.4;
constexpr double kMaxLength = PrefsDlg::MaxLength;
// A floor that only the down arrow applies; the field itself accepts lengths down to MinValue, 0.
constexpr double kMinArrowLength = 1.0;
// Each arrow click moves Longueur by this many millimetres, whatever unit is shown.
constexpr double kStepMM = 0.5;

// Millimetres show two decimals and inches three, so 127 mm reads as 127.00 in millimetres or
// 5.000 (127 / 25.4) in inches.
const char* const kMMPattern = "####.00";
const char* const kInchPattern = "####.000";

struct ControlDesign {
    QWidget* control;
    const char* name;
    int left, top, width, height; // in the window; GBScaling's controls are moved into it below
    // When set, the control gets an 11-point version of the dialog's font.
    bool inGroup;
    bool systemSize11;
};

} // namespace

// The dialog is parented to the main window only when that window already exists. Event_Open runs
// Init once here, so the controls carry texts before the first showing.
PrefsDlg::PrefsDlg() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this);
    setObjectName("PrefsDlg");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // The size matches the coordinates in the design table, which are absolute pixels.
    setFixedSize(539, 282);
    setModal(true);
    CreateControls();
    ConnectEvents();
    hide();
    Event_Open();
}

PrefsDlg& PrefsDlg::instance() {
    if (!theDialog) theDialog = new PrefsDlg();
    return *theDialog;
}

bool PrefsDlg::exists() {
    return !theDialog.isNull();
}

void PrefsDlg::CreateControls() {
    STOrientation = new QLabel(this);
    CBPortrait = new QCheckBox(this);
    CBLandscape = new QCheckBox(this);
    CBUpdAtStart = new QCheckBox(this);
    STLangage = new QLabel(this);
    PPLangage = new QComboBox(this);
    ImageWell1 = new QLabel(this);
    GBScaling = new QGroupBox(this);
    STAskLenght = new QLabel(GBScaling);
    EFLongueur = new EditNum(GBScaling);
    UpDownArrows2 = new platform::UpDownArrows(GBScaling);
    STUnits = new QLabel(GBScaling);
    Line1 = new QWidget(GBScaling);
    RBInch = new QRadioButton(GBScaling);
    RBmm = new QRadioButton(GBScaling);
    PBOk = new QPushButton(this);
    PBCancel = new QPushButton(this);

    const ControlDesign design[] = {
        {STOrientation, "STOrientation", 20, 44, 132, 20, false, true},
        {CBPortrait, "CBPortrait", 36, 68, 100, 20, false, true},
        {CBLandscape, "CBLandscape", 36, 93, 100, 20, false, true},
        {CBUpdAtStart, "CBUpdAtStart", 36, 122, 306, 20, false, false},
        {STLangage, "STLangage", 224, 56, 100, 20, false, true},
        {PPLangage, "PPLangage", 234, 80, 80, 20, false, true},
        {ImageWell1, "ImageWell1", 376, 14, 128, 128, false, false},
        {GBScaling, "GBScaling", 14, 150, 512, 81, false, true},
        {STAskLenght, "STAskLenght", 65, 172, 203, 20, true, true},
        {EFLongueur, "EFLongueur", 280, 172, 77, 22, true, true},
        {UpDownArrows2, "UpDownArrows2", 361, 171, 13, 23, true, false},
        {STUnits, "STUnits", 380, 172, 76, 20, true, true},
        {Line1, "Line1", 20, 200, 500, 1, true, false},
        {RBInch, "RBInch", 158, 205, 100, 20, true, true},
        {RBmm, "RBmm", 304, 205, 60, 20, true, true},
        {PBOk, "PBOk", 132, 242, 80, 20, false, true},
        {PBCancel, "PBCancel", 308, 242, 80, 20, false, true},
    };
    QFont size11 = font();
    size11.setPointSize(11);
    for (const ControlDesign& d : design) {
        d.control->setObjectName(d.name);
        // GBScaling stands at (14, 150), so a grouped control is moved into the group's own
        // coordinates: STAskLenght at (65, 172) lands at (51, 22) inside the box.
        const QPoint origin = d.inGroup ? QPoint(14, 150) : QPoint(0, 0);
        d.control->setGeometry(d.left - origin.x(), d.top - origin.y(), d.width, d.height);
        if (d.systemSize11) d.control->setFont(size11);
    }

    STOrientation->setAlignment(Qt::AlignCenter);
    STLangage->setAlignment(Qt::AlignCenter);
    STAskLenght->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    STUnits->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EFLongueur->setAlignment(Qt::AlignCenter);

    // The stroke the user measures: exactly 500 red pixels.
    Line1->setAutoFillBackground(true);
    QPalette red = Line1->palette();
    // The measured stroke is drawn as the label's window colour, which shows only because
    // auto-fill is on.
    red.setColor(QPalette::Window, QColor(0xFF, 0x00, 0x00));
    Line1->setPalette(red);

    const QImage icon = Bundle::Picture("Icon128");
    // A missing bundle picture leaves the well empty rather than failing.
    if (!icon.isNull()) ImageWell1->setPixmap(QPixmap::fromImage(icon));

    // Return presses Ok; Cancel must be clicked or reached by Escape.
    PBOk->setDefault(true);
    PBCancel->setAutoDefault(false);

    setTabOrder(EFLongueur, RBInch);
    setTabOrder(RBInch, RBmm);
    setTabOrder(RBmm, PBOk);
    setTabOrder(PBOk, PBCancel);
    setTabOrder(PBCancel, PPLangage);
    setTabOrder(PPLangage, CBPortrait);
    setTabOrder(CBPortrait, CBLandscape);
    setTabOrder(CBLandscape, CBUpdAtStart);
}

// Only what the user does raises these: code that ticks, selects or fills writes quietly.
void PrefsDlg::ConnectEvents() {
    connect(UpDownArrows2, &platform::UpDownArrows::Up, this, &PrefsDlg::UpDownArrows2_Up);
    connect(UpDownArrows2, &platform::UpDownArrows::Down, this, &PrefsDlg::UpDownArrows2_Down);
    connect(RBInch, &QRadioButton::clicked, this, &PrefsDlg::RBInch_Action);
    connect(RBmm, &QRadioButton::clicked, this, &PrefsDlg::RBmm_Action);
    connect(PBOk, &QPushButton::clicked, this, &PrefsDlg::PBOk_Action);
    connect(PBCancel, &QPushButton::clicked, this, &PrefsDlg::PBCancel_Action);
    // activated fires only on a user choice, never on setCurrentIndex, so refilling the popup
    // cannot switch the language again.
    connect(PPLangage, &QComboBox::activated, this, &PrefsDlg::PPLangage_Change);
    connect(CBPortrait, &QCheckBox::clicked, this, &PrefsDlg::CBPortrait_Action);
    connect(CBLandscape, &QCheckBox::clicked, this, &PrefsDlg::CBLandscape_Action);
}

void PrefsDlg::Event_Open() {
    Init();
}

void PrefsDlg::Event_Activate() {
    Init();
}

// Each showing is set up from the properties. A return to the dialog inside one showing (after
// the field's warning box) is not: the user's corrected number stays.
void PrefsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Event_Activate();
}

void PrefsDlg::Init() {
    // 1. The length field, loaded without its checks.
    EFLongueur->CanChange = false;
    EFLongueur->HasMinimum = true;
    EFLongueur->HasMaximum = true;
    EFLongueur->MinValue = 0.0;
    EFLongueur->MaxValue = kMaxLength;
    EFLongueur->OnlyInteger = false;
    EFLongueur->formatStr = kInchPattern;
    // A Unit other than 0 or 1 leaves the text and dx as they were. Example: Longueur 254 with
    // Unit 1 shows 10 inches, and dx becomes 0.5 / 25.4 ≈ 0.0197.
    if (Unit == 0) {
        EFLongueur->setText(platform::Format(Longueur, kMMPattern));
        dx = kStepMM;
    } else if (Unit == 1) {
        EFLongueur->setText(platform::Format(Longueur / kMMPerInch, kInchPattern));
        dx = kStepMM / kMMPerInch;
    }
    // The loaded text becomes the field's last accepted value before checks resume.
    EFLongueur->LastOkStr = EFLongueur->text();
    EFLongueur->CanChange = true;

    // 2. Orientation: anything but portrait shows landscape.
    CBPortrait->setText(ZuvadBasic::CBOrientationPortrait);
    CBLandscape->setText(ZuvadBasic::CBOrientationLandscape);
    // Orientation 0 or 2 both tick landscape, so one box is always ticked.
    CBPortrait->setChecked(Orientation == 1);
    CBLandscape->setChecked(Orientation != 1);

    // 3. The language popup, refilled without switching the language.
    FillLanguagePopup();

    // 4. The other texts.
    setWindowTitle(ZuvadBasic::PrefsDlgTitle);
    GBScaling->setTitle(ZuvadBasic::GBScalingCaption);
    STAskLenght->setText(ZuvadBasic::STAskLenghtText);
    STLangage->setText(ZuvadBasic::STLangageText);
    STOrientation->setText(ZuvadBasic::STOrientationText);
    RBmm->setText(ZuvadBasic::MMUnits);
    RBInch->setText(ZuvadBasic::InchesUnits);
    SetUnitLabel();

    // 5. Unit buttons.
    if (Unit == 0) RBmm->setChecked(true);
    if (Unit == 1) RBInch->setChecked(true);

    // 6. The update box, centred in the strip left of the icon.
    CBUpdAtStart->move(platform::ToInt32((ImageWell1->x() - CBUpdAtStart->width()) / 2.0), 122);
    CBUpdAtStart->setVisible(true);
}

void PrefsDlg::SelectUnit() {
    // Anything but the millimetre button reads as inches.
    Unit = RBmm->isChecked() ? 0 : 1;
    dx = Unit == 0 ? kStepMM : kStepMM / kMMPerInch;
    // ShowLength decides the unit from the radio buttons, not from Unit; the two agree here
    // because Unit was just taken from them.
    ShowLength();
    SetUnitLabel();
}

void PrefsDlg::ShowLength() {
    EFLongueur->CanChange = true;
    if (RBmm->isChecked())
        EFLongueur->setText(platform::Format(Longueur, kMMPattern));
    else
        EFLongueur->setText(platform::Format(Longueur / kMMPerInch, kInchPattern));
    EFLongueur->LastOkStr = EFLongueur->text();
}

void PrefsDlg::SetUnitLabel() {
    if (Unit == 0) STUnits->setText(ZuvadBasic::InMMUnits);
    if (Unit == 1) STUnits->setText(ZuvadBasic::InInchesUnits);
}

void PrefsDlg::FillLanguagePopup() {
    // Blocked so that clearing and refilling raise no change signals from the popup.
    const QSignalBlocker quiet(PPLangage);
    PPLangage->clear();
    PPLangage->addItem(ZuvadBasic::EnglishLangage);
    PPLangage->addItem(ZuvadBasic::FrenchLangage);
    PPLangage->setCurrentIndex(ZuvadBasic::Langage);
}

void PrefsDlg::FixeLangage() {
    // The texts must be reloaded for the new Langage before any label below reads them.
    ZuvadBasic::SetLangage();
    setWindowTitle(ZuvadBasic::PrefsDlgTitle);
    GBScaling->setTitle(ZuvadBasic::GBScalingCaption);
    STAskLenght->setText(ZuvadBasic::STAskLenghtText);
    STLangage->setText(ZuvadBasic::STLangageText);
    RBmm->setText(ZuvadBasic::MMUnits);
    RBInch->setText(ZuvadBasic::InchesUnits);
    FillLanguagePopup();
    STOrientation->setText(ZuvadBasic::STOrientationText);
    CBPortrait->setText(ZuvadBasic::CBOrientationPortrait);
    CBLandscape->setText(ZuvadBasic::CBOrientationLandscape);
    SetUnitLabel();
    // Refits once all labels have changed, since the two languages' texts differ in width.
    platform::RefitTexts(this);
}

void PrefsDlg::UpDownArrows2_Up() {
    // The arrows step from Longueur, not from the typed text, and ShowLength then replaces the
    // typed text. Example: 999.8 + 0.5 is capped at 1000.
    Longueur = std::min(Longueur + kStepMM, kMaxLength);
    ShowLength();
}

void PrefsDlg::UpDownArrows2_Down() {
    // Example: 1.2 − 0.5 = 0.7 is raised to 1.0.
    Longueur = std::max(Longueur - kStepMM, kMinArrowLength);
    ShowLength();
}

void PrefsDlg::RBInch_Action() {
    // Keeps the other button opposite; a click on the already checked button still reruns
    // SelectUnit.
    RBmm->setChecked(!RBInch->isChecked());
    SelectUnit();
}

void PrefsDlg::RBmm_Action() {
    RBInch->setChecked(!RBmm->isChecked());
    SelectUnit();
}

void PrefsDlg::CBPortrait_Action() {
    // Clicking a ticked box unticks it and ticks the other, so exactly one stays ticked and
    // Orientation follows.
    Orientation = CBPortrait->isChecked() ? 1 : 2;
    CBLandscape->setChecked(!CBPortrait->isChecked());
}

void PrefsDlg::CBLandscape_Action() {
    Orientation = CBLandscape->isChecked() ? 2 : 1;
    CBPortrait->setChecked(!CBLandscape->isChecked());
}

void PrefsDlg::PPLangage_Change() {
    // The index is −1 when the popup holds no item.
    if (PPLangage->currentIndex() < 0) return;
    ZuvadBasic::Langage = PPLangage->currentIndex();
    FixeLangage();
}

void PrefsDlg::PBOk_Action() {
    Ok = true;
    // The text is read as typed. In inches it is scaled back to millimetres, so 5.000 gives 127. A
    // Unit other than 0 or 1 leaves Longueur unchanged.
    const double typed = platform::CDbl(EFLongueur->text());
    if (Unit == 0) Longueur = typed;
    if (Unit == 1) Longueur = typed * kMMPerInch;
    hide();
}

void PrefsDlg::PBCancel_Action() {
    Ok = false;
    hide();
    // Emitted after hiding, so listeners see the dialog closed.
    emit Cancelled();
}

void PrefsDlg::reject() {
    Ok = false;
    // QDialog::reject hides the dialog and sets its result to Rejected; Cancelled follows, as with
    // the Cancel button.
    QDialog::reject();
    emit Cancelled();
}
