/*
 * Builds the program's one overwrite question on first demand, hidden, as a child of the main
 * window when that window already exists. Yes and No each record the answer in Yes and hide the
 * dialog. The question label is set up to show a file name exactly as given. The stop-asking box
 * is placed here, but only the caller reads it.
 */
#include "listedit/DlgAskOverWrite.h"

#include "mainwindow/MW.h"
#include "platform/ControlPlacement.h"
#include "platform/TextFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// QPointer turns null when the dialog is destroyed, so exists() then answers false and instance()
// builds a fresh dialog.
QPointer<DlgAskOverWrite> theDialog;

} // namespace

DlgAskOverWrite::DlgAskOverWrite() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this, platform::WindowGrowth::BothSides);
    Layout();
    CreateControls();
}

DlgAskOverWrite& DlgAskOverWrite::instance() {
    if (!theDialog) theDialog = new DlgAskOverWrite();
    return *theDialog;
}

bool DlgAskOverWrite::exists() {
    return !theDialog.isNull();
}

void DlgAskOverWrite::Layout() {
    setObjectName("DlgAskOverWrite");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // The fixed size matches the placements: the question ends at 20 + 334 = 354, leaving 20
    // pixels on the right, and the buttons end at 105 + 20 = 125, leaving 20 at the bottom.
    setFixedSize(374, 145);
    setModal(true);
    setWindowTitle("Warning");
    hide();
}

void DlgAskOverWrite::CreateControls() {
    STQuesion = new QLabel(QStringLiteral("?"), this);
    CBStopAsking = new QCheckBox(QStringLiteral("Ne Plus demander"), this);
    PBYes = new QPushButton(QStringLiteral("Oui"), this);
    PBNo = new QPushButton(QStringLiteral("Non"), this);

    // In creation and tab order; every control keeps its place from the left and top edges.
    const platform::ControlPlacement design[] = {
        {STQuesion, "STQuesion", 20, 20, 334, 44},
        {CBStopAsking, "CBStopAsking", 114, 73, 146, 20},
        {PBYes, "PBYes", 60, 105, 80, 20},
        {PBNo, "PBNo", 240, 105, 80, 20},
    };
    platform::PlaceControls(design);
    // The label is left out of the chain; tabbing starts at the box.
    setTabOrder(CBStopAsking, PBYes);
    setTabOrder(PBYes, PBNo);

    STQuesion->setWordWrap(true);
    STQuesion->setAlignment(Qt::AlignCenter);
    // Plain text keeps a file name holding "<" from being taken as markup.
    STQuesion->setTextFormat(Qt::PlainText);
    STQuesion->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = STQuesion->font();
    font.setPointSize(12);
    STQuesion->setFont(font);
    QPalette black = STQuesion->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    STQuesion->setPalette(black);

    // Return answers Yes; Escape, like the close box, rejects the dialog and so answers No.
    PBYes->setDefault(true);
    // Without this, No would become the default while it had focus, and Return would then answer
    // No.
    PBNo->setAutoDefault(false);

    connect(PBYes, &QPushButton::clicked, this, &DlgAskOverWrite::PBYes_Action);
    connect(PBNo, &QPushButton::clicked, this, &DlgAskOverWrite::PBNo_Action);
}

void DlgAskOverWrite::PBYes_Action() {
    Yes = true;
    hide();
}

void DlgAskOverWrite::PBNo_Action() {
    // No writes false explicitly, so a Yes preset by the caller does not survive a press of No.
    Yes = false;
    hide();
}
