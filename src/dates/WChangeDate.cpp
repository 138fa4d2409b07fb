/*
 * Shows a file's old creation and modification dates and lets the user pick new ones through the
 * shared date dialog. Each showing runs Event_Activate, which writes the texts, shows both current
 * dates and centres the rows. It also enables the creation button only where the platform can set
 * a creation date. The two buttons go through ChooseDate, which opens DlgDate on the matching date
 * member and writes the accepted date back into that member and into its new-date label. Ok and
 * Cancel only set IsOk and hide; the caller reads the members after the window closes.
 */
#include "dates/WChangeDate.h"

#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "controls/STText.h"
#include "controls/TPB.h"
#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "dates/ZuvadDate.h"
#include "mainwindow/MW.h"
#include "platform/ControlPlacement.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/Modal.h"
#include "platform/TextFit.h"

#include <QPointer>
#include <QPushButton>

namespace {

// Becomes null if the window is destroyed, so instance() builds a new one.
QPointer<WChangeDate> theWindow;

} // namespace

WChangeDate::WChangeDate() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this, platform::WindowGrowth::BothSides);
    setObjectName("WChangeDate");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(316, 232);
    CreateControls();
    Event_Open();
    hide();
}

WChangeDate& WChangeDate::instance() {
    if (!theWindow) theWindow = new WChangeDate();
    return *theWindow;
}

bool WChangeDate::exists() {
    return !theWindow.isNull();
}

void WChangeDate::CreateControls() {
    PBCreation = new TPB(this);
    STOldCreationDate = new STText(this);
    STNewCreationDate = new STText(this);
    PBModification = new TPB(this);
    STOldModifDate = new STText(this);
    STNewModifDate = new STText(this);
    PBOk = new QPushButton(this);
    PBCancel = new QPushButton(this);
    // Designed positions and sizes. Event_Activate centres the date rows and buttons again from
    // the fixed width of 316.
    const platform::ControlPlacement design[] = {
        {PBCreation, "PBCreation", 55, 14, 205, 22},
        {STOldCreationDate, "STOldCreationDate", 38, 48, 240, 20},
        {STNewCreationDate, "STNewCreationDate", 38, 72, 240, 20},
        {PBModification, "PBModification", 55, 100, 205, 22},
        {STOldModifDate, "STOldModifDate", 38, 134, 240, 20},
        {STNewModifDate, "STNewModifDate", 38, 160, 240, 20},
        {PBOk, "PBOk", 20, 192, 120, 20},
        {PBCancel, "PBCancel", 176, 192, 120, 20},
    };
    platform::PlaceControls(design);
    setTabOrder(PBOk, PBCancel);
    setTabOrder(PBCancel, PBCreation);
    setTabOrder(PBCreation, PBModification);
    PBOk->setDefault(true);
    PBCancel->setAutoDefault(false);
    // The date buttons never become the default button, so Enter presses Ok wherever the focus is.
    PBCreation->setAutoDefault(false);
    PBModification->setAutoDefault(false);
    connect(PBOk, &QPushButton::clicked, this, &WChangeDate::PBOk_Action);
    connect(PBCancel, &QPushButton::clicked, this, &WChangeDate::PBCancel_Action);
    connect(PBCreation, &QPushButton::clicked, this, &WChangeDate::PBCreation_Action);
    connect(PBModification, &QPushButton::clicked, this, &WChangeDate::PBModification_Action);
}

void WChangeDate::Event_Open() {
    // Both dates start at the current moment.
    IciDateCreation = QDateTime::currentDateTime();
    IciDateModification = QDateTime::currentDateTime();
}

// The long date, a dash, then the long time.
QString WChangeDate::DateAndTimeText(const QDateTime& when) {
    return ZuvadDate::GetLongDate(when.date()) + "-" + ZuvadDate::LongTime(when);
}

// With a width of 316, a label 240 wide goes to x 38 and a button 205 wide to x 55, the designed
// positions.
void WChangeDate::CentreHorizontally(QWidget* control) {
    control->move((width() - control->width()) / 2, control->y());
}

void WChangeDate::Event_Activate() {
    for (QPushButton* b : {PBOk, PBCancel})
        b->resize(b->width(), ZuvadBasic::PBHeight);
    PBOk->setText(ZuvadBasic::StrOk);
    PBCancel->setText(ZuvadBasic::StrCancel);
    // Cancel ends 20 px from the right: 316 − 20 − 120 = 176.
    PBCancel->move(width() - 20 - PBCancel->width(), PBOk->y());
    PBOk->move(20, PBOk->y());
    IsOk = false;
    for (TPB* b : {PBCreation, PBModification})
        b->resize(b->width(), ZuvadBasic::PBHeight);
    PBCreation->SetText(ZuvadResize::StrChangeCreationDate);
    PBModification->SetText(ZuvadResize::StrChangeModifDate);
    // An invalid creation date shows the unknown-date text instead of a date.
    STOldCreationDate->SetText(IciDateCreation.isValid() ? DateAndTimeText(IciDateCreation)
                                                         : ZuvadResize::StrCreationDateUnknown);
    // Where the platform cannot set a creation date, the button is disabled and its tooltip says
    // why.
    const bool creationSettable = platform::FolderItem::CanSetCreationDate();
    PBCreation->setEnabled(creationSettable);
    PBCreation->setToolTip(creationSettable ? QString() : ZuvadResize::StrCreationDateNotSettable);
    // Each showing clears the new-date labels until a date is chosen.
    STNewCreationDate->SetText(QString());
    STOldModifDate->SetText(DateAndTimeText(IciDateModification));
    STNewModifDate->SetText(QString());
    // Centred after the texts and heights are set, from the controls' widths.
    for (QWidget* c :
         std::initializer_list<QWidget*>{PBCreation, PBModification, STOldCreationDate,
                                         STNewCreationDate, STOldModifDate, STNewModifDate})
        CentreHorizontally(c);
    for (STText* label : {STOldCreationDate, STNewCreationDate, STOldModifDate, STNewModifDate})
        label->ST()->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    STNewCreationDate->ST()->SetTextColor(QColor(0, 0, 0xFF));
    STNewModifDate->ST()->SetTextColor(QColor(0, 0, 0xFF));
    setWindowTitle(ZuvadResize::StrChangeDates);
}

// Each showing by the driver sets the window up; the date dialog closing over it does not, so a
// chosen date stays in its new-date label.
void WChangeDate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Event_Activate();
}

// Escape reaches reject through QDialog, so it acts as Cancel and leaves IsOk false.
void WChangeDate::reject() {
    PBCancel_Action();
}

// date is changed in place only when the dialog returns with Ok and the chosen value differs. The
// label is written after every Ok.
void WChangeDate::ChooseDate(QDateTime& date, STText* label) {
    DlgDate& dialog = DlgDate::instance();
    dialog.TotalSeconds = DateFields::TotalSeconds(date);
    platform::ShowModal(&dialog);
    if (!dialog.IsOk) return;
    // The dialog gives whole seconds: a date it hands back unchanged keeps its fraction, so an
    // unchanged date is not written again.
    const QDateTime chosen = DateFields::FromTotalSeconds(dialog.GetValue());
    // For a loaded 10:00:00.750 handed back as 10:00:00, the two sides are equal and date keeps
    // its .750. A changed minute replaces date with the whole-second choice.
    if (chosen != date.addMSecs(-date.time().msec())) date = chosen;
    label->SetText(DateAndTimeText(date));
    CentreHorizontally(label);
    // The label may now hold a longer text, so the window's texts are fitted again.
    platform::FitTexts(this, platform::WindowGrowth::BothSides);
}

void WChangeDate::PBCreation_Action() {
    // Edits IciDateCreation in place and shows the result under the old creation date.
    ChooseDate(IciDateCreation, STNewCreationDate);
}

void WChangeDate::PBModification_Action() {
    // Edits IciDateModification in place and shows the result under the old modification date.
    ChooseDate(IciDateModification, STNewModifDate);
}

void WChangeDate::PBOk_Action() {
    // The chosen dates already sit in the members; Ok only records acceptance.
    IsOk = true;
    hide();
}

void WChangeDate::PBCancel_Action() {
    // Cancel leaves the members as ChooseDate set them, with IsOk false.
    IsOk = false;
    hide();
}
