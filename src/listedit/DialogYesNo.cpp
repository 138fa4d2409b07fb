/*
 * A single shared Yes/No modal dialog. It is created on first request, with the main window as
 * parent when one exists, and made again once the old one is gone. Callers set its title and
 * Label1, show it modally and read IsOk after it hides. Yes sets IsOk true; No, Escape and closing
 * set it false. Each showing or activation resets IsOk and lays out the buttons with their current
 * texts.
 */
#include "listedit/DialogYesNo.h"

#include "app/BundlePictures.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/BreakingLabel.h"
#include "platform/ControlPlacement.h"
#include "platform/TextFit.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

QPointer<DialogYesNo> theDialog;

} // namespace

DialogYesNo::DialogYesNo() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this, platform::WindowGrowth::BothSides);
    Layout();
    CreateControls();
}

DialogYesNo& DialogYesNo::instance() {
    // The QPointer turns null once the dialog is deleted, with its parent for instance, so a fresh
    // dialog is built on the next request.
    if (!theDialog) theDialog = new DialogYesNo();
    return *theDialog;
}

bool DialogYesNo::exists() {
    return !theDialog.isNull();
}

void DialogYesNo::Layout() {
    setObjectName("DialogYesNo");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(544, 200);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setModal(true);
    setWindowTitle("Dialogue");
    hide();
}

void DialogYesNo::CreateControls() {
    PBOk = new QPushButton(QStringLiteral("Oui"), this);
    PBCancel = new QPushButton(QStringLiteral("Non"), this);
    Label1 = new platform::BreakingLabel(this);
    Label1->setTextFormat(Qt::PlainText);
    BevelButton1 = new QToolButton(this);

    // In creation and tab order; every control keeps its place from the left and top edges.
    const platform::ControlPlacement design[] = {
        {PBOk, "PBOk", 20, 160, 120, 20},
        {PBCancel, "PBCancel", 404, 160, 120, 20},
        {Label1, "Label1", 160, 14, 364, 128},
        {BevelButton1, "BevelButton1", 20, 14, 128, 128},
    };
    platform::PlaceControls(design);
    setTabOrder(PBOk, PBCancel);

    PBOk->setAutoDefault(false);
    // Enter answers No. With autoDefault off, Yes does not take the default role when it has the
    // focus.
    PBCancel->setDefault(true);

    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::NoTextInteraction);
    Label1->setAutoFillBackground(true);
    QPalette black = Label1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(black);

    BevelButton1->setFocusPolicy(Qt::NoFocus);
    BevelButton1->setIconSize(QSize(128, 128));
    const QImage icon = Bundle::Picture("Icon128");
    if (!icon.isNull()) BevelButton1->setIcon(QPixmap::fromImage(icon));

    connect(PBOk, &QPushButton::clicked, this, &DialogYesNo::PBOk_Action);
    connect(PBCancel, &QPushButton::clicked, this, &DialogYesNo::PBCancel_Action);
}

void DialogYesNo::PBOk_Action() {
    IsOk = true;
    hide();
}

void DialogYesNo::PBCancel_Action() {
    IsOk = false;
    hide();
}

// Escape and the close button take the No path: IsOk false and the dialog hidden, instead of
// QDialog's own rejection.
void DialogYesNo::reject() {
    PBCancel_Action();
}

void DialogYesNo::Event_Activate() {
    PBOk->resize(PBOk->width(), ZuvadBasic::PBHeight);
    PBCancel->resize(PBCancel->width(), ZuvadBasic::PBHeight);
    PBOk->setText(ZuvadBasic::StrYes);
    PBCancel->setText(ZuvadBasic::StrNo);
    // The buttons share Yes's row, Yes 20 pixels from the left edge and No 20 from the right. At
    // the design width of 544 with No 120 wide, that puts No at x = 404, as placed.
    PBCancel->move(PBCancel->x(), PBOk->y());
    PBOk->move(20, PBOk->y());
    PBCancel->move(width() - 20 - PBCancel->width(), PBCancel->y());
    // Each showing starts from No, so an answer left over from an earlier question never counts.
    IsOk = false;
}

// Every showing activates the dialog; the activation event itself comes later, or not at all on
// a platform without a window manager, so the showing runs the handler too.
void DialogYesNo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Event_Activate();
}

void DialogYesNo::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}
