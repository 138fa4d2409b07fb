/*
 * Builds the program's one word-search dialog on first demand, hidden, as a child of the main
 * window when that window exists. Ok and Cancel record the answer in IsOk and hide the dialog.
 * Every showing and every regained activation runs Event_Activate, which clears IsOk and puts
 * focus in the include field, so no earlier answer carries over. The fields keep whatever text the
 * caller preset.
 */
#include "listedit/DlgSearch.h"

#include "mainwindow/MW.h"
#include "platform/ControlPlacement.h"
#include "platform/TextFit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// QPointer turns null once the dialog is destroyed, so instance() then builds a fresh one.
QPointer<DlgSearch> theDialog;

} // namespace

DlgSearch::DlgSearch() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this);
    Layout();
    CreateControls();
}

DlgSearch& DlgSearch::instance() {
    if (!theDialog) theDialog = new DlgSearch();
    return *theDialog;
}

bool DlgSearch::exists() {
    return !theDialog.isNull();
}

void DlgSearch::Layout() {
    setObjectName("DlgSearch");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The size matches the placements: the fields end at 20 + 391 = 411, leaving 20 pixels on the
    // right, and the buttons end at 119 + 20 = 139, leaving 20 at the bottom.
    setFixedSize(431, 159);
    setModal(true);
    setWindowTitle(QString::fromUtf8("Mots à chercher dans la liste"));
    hide();
}

void DlgSearch::CreateControls() {
    EFWordsToSearch = new QLineEdit(this);
    PBOk = new QPushButton(this);
    PBCancel = new QPushButton(this);
    EFWordsToExclude = new QLineEdit(this);
    STTextToSearch = new QLabel(this);
    STTextToExlude = new QLabel(this);

    // In tab order.
    const platform::ControlPlacement design[] = {
        {EFWordsToSearch, "EFWordsToSearch", 20, 26, 391, 22, ""},
        {PBOk, "PBOk", 74, 119, 80, 20, "Ok"},
        {PBCancel, "PBCancel", 276, 119, 80, 20, "Annuler"},
        {EFWordsToExclude, "EFWordsToExclude", 20, 75, 391, 22, ""},
        {STTextToSearch, "STTextToSearch", 64, 2, 303, 20, "Words to include (separated by comma)"},
        {STTextToExlude, "STTextToExlude", 64, 51, 303, 20, "Words to exlude (separated by comma)"},
    };
    platform::PlaceControls(design);
    // Six entries give five links, following the array order: include field, Ok, Cancel, exclude
    // field, then the two labels.
    for (size_t i = 1; i < std::size(design); ++i)
        setTabOrder(design[i - 1].control, design[i].control);
    STTextToSearch->setAlignment(Qt::AlignCenter);
    STTextToExlude->setAlignment(Qt::AlignCenter);
    // With no focus, the labels drop out of the tab chain in practice, leaving the two fields and
    // the two buttons.
    STTextToSearch->setFocusPolicy(Qt::NoFocus);
    STTextToExlude->setFocusPolicy(Qt::NoFocus);
    PBOk->setDefault(true);
    // Return presses Ok even while Cancel has the focus.
    PBCancel->setAutoDefault(false);

    connect(PBOk, &QPushButton::clicked, this, &DlgSearch::PBOk_Action);
    connect(PBCancel, &QPushButton::clicked, this, &DlgSearch::PBCancel_Action);
}

void DlgSearch::PBOk_Action() {
    IsOk = true;
    hide();
}

void DlgSearch::PBCancel_Action() {
    IsOk = false;
    hide();
}

void DlgSearch::Event_Activate() {
    IsOk = false;
    EFWordsToSearch->setFocus();
}

// Every showing activates the dialog; the activation event itself comes later, or not at all on
// a platform without a window manager, so the showing runs the handler too.
void DlgSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Event_Activate();
}

void DlgSearch::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only a gain of activation counts; losing it changes nothing. A showing may run the handler
    // twice, and both runs leave the same state.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}
