/*
 * Asks for a picture's new name in one modal dialog that is built hidden once and reset at each
 * showing. instance() creates it on first call, under the main window when one exists. The caller
 * sets ActualName, shows the dialog, and after it hides reads IsOk and EFNewName. Init runs at
 * construction and again from every showEvent: it clears IsOk, presets and selects the field, and
 * restacks the controls and the height from their current sizes. Ok trims trailing blanks, Cancel
 * and the close box clear IsOk, and Escape is swallowed.
 */
#include "listedit/RenameDlg.h"

#include "mainwindow/MW.h"
#include "platform/PathLine.h"
#include "platform/TextFit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// A QPointer turns null when the dialog is deleted, so instance() builds a new dialog instead of
// returning a dangling one.
QPointer<RenameDlg> theDialog;

// Style values are bit flags, and only Bold is ever tested, with &.
enum Style { Plain = 0, Bold = 1 };

struct ControlDesign {
    QWidget* control;
    const char* name;
    int left, top, width, height;
    const char* text; // shown only until the language routine or Init sets the texts
    int style;
};

} // namespace

// The dialog is parented to the main window only when that window exists; otherwise it is
// top-level. Event_Open runs Init here, so the first texts reflect ActualName as it is now, which
// is empty.
RenameDlg::RenameDlg() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this);
    Layout();
    CreateControls();
    Event_Open();
}

RenameDlg& RenameDlg::instance() {
    // A dialog is built only when none exists or the previous one has been deleted.
    if (!theDialog) theDialog = new RenameDlg();
    return *theDialog;
}

bool RenameDlg::exists() {
    return !theDialog.isNull();
}

void RenameDlg::Layout() {
    setObjectName("RenameDlg");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Init later replaces the height with one taken from the restacked controls; the width of 501
    // stays.
    setFixedSize(501, 188);
    setModal(true);
    setWindowTitle("Rename picture");
    hide();
}

void RenameDlg::CreateControls() {
    STActualNameTitle = new QLabel(this);
    STActualName = new QLabel(this);
    STNewName = new QLabel(this);
    EFNewName = new QLineEdit(this);
    PBOk = new QPushButton(this);
    PBCancel = new QPushButton(this);

    // Each row holds a control, its object name, its geometry, its first text and its style. Init
    // restacks the controls, so of each geometry only x, width and height last.
    const ControlDesign design[] = {
        {STActualNameTitle, "STActualNameTitle", 120, 18, 260, 20, "Actual name:", Bold},
        {STActualName, "STActualName", 20, 50, 461, 20, "Sans_titre", Plain},
        {STNewName, "STNewName", 20, 82, 461, 20, "New name:", Bold},
        {EFNewName, "EFNewName", 20, 114, 461, 22, "", Plain},
        {PBOk, "PBOk", 110, 148, 80, 20, "Ok", Plain},
        {PBCancel, "PBCancel", 311, 148, 80, 20, "Cancel", Plain},
    };
    for (const ControlDesign& d : design) {
        d.control->setObjectName(d.name);
        d.control->setGeometry(d.left, d.top, d.width, d.height);
        // Setting the text through the "text" property serves QLabel, QLineEdit and QPushButton
        // alike.
        d.control->setProperty("text", QString::fromUtf8(d.text));
        QFont f = d.control->font();
        f.setPointSize(12);
        f.setBold(d.style & Bold);
        d.control->setFont(f);
    }
    // Tab moves from the field to Ok, then to Cancel.
    setTabOrder(EFNewName, PBOk);
    setTabOrder(PBOk, PBCancel);

    for (QLabel* label : {STActualNameTitle, STActualName, STNewName}) {
        // A file name is shown as it is, never read as markup.
        label->setTextFormat(Qt::PlainText);
        // The labels' text cannot be selected or clicked.
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    STActualNameTitle->setAlignment(Qt::AlignCenter);
    STNewName->setAlignment(Qt::AlignCenter);
    STActualName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette blue = STActualName->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    STActualName->setPalette(blue);

    QPalette field = EFNewName->palette();
    field.setColor(QPalette::Base, Qt::white);
    field.setColor(QPalette::Text, Qt::black);
    EFNewName->setPalette(field);

    // Enter presses Ok. Because Cancel is not auto-default, it never becomes the default button
    // when it has focus.
    PBOk->setDefault(true);
    PBCancel->setAutoDefault(false);

    connect(PBOk, &QPushButton::clicked, this, &RenameDlg::PBOk_Action);
    connect(PBCancel, &QPushButton::clicked, this, &RenameDlg::PBCancel_Action);
}

void RenameDlg::PBOk_Action() {
    // IsOk is set before hide(), so the caller already sees it when the modal showing returns.
    IsOk = true;
    // Trailing blanks go, leading ones stay.
    const QString entry = EFNewName->text();
    qsizetype end = entry.size();
    // Example: "Dune  " has its end stepped from 6 down to 4, giving "Dune". An entry made only of
    // blanks becomes empty, and leading blanks are kept.
    while (end > 0 && entry.at(end - 1).isSpace())
        --end;
    EFNewName->setText(entry.left(end));
    hide();
}

void RenameDlg::PBCancel_Action() {
    IsOk = false;
    hide();
}

// The close box lands here and goes through the same path as Cancel. Escape never reaches this,
// because keyPressEvent swallows it.
void RenameDlg::reject() {
    PBCancel_Action();
}

void RenameDlg::Event_Open() {
    Init();
}

void RenameDlg::Event_Activate() {
    Init();
}

void RenameDlg::Init() {
    // IsOk is cleared so that an Ok from an earlier showing does not carry over.
    IsOk = false;
    // Shown as every name is; the field below holds the name itself, to be edited.
    STActualName->setText(platform::ShownName(ActualName));
    EFNewName->setText(ActualName);
    EFNewName->setFocus();
    // The whole preset is selected, so typing replaces it.
    EFNewName->setSelection(0, int(ActualName.size()));

    // Each control below the one above it, as that one is now.
    const auto below = [](QWidget* upper, int gap) { return upper->y() + upper->height() + gap; };
    // With the table's heights: the title ends at 18+20, so STActualName goes to 43, STNewName to
    // 68 and the field to 93. Ok goes to 93+22+10=125, and the dialog height becomes
    // 125+20+20=165.
    STActualName->move(STActualName->x(), below(STActualNameTitle, 5));
    STNewName->move(STNewName->x(), below(STActualName, 5));
    EFNewName->move(EFNewName->x(), below(STNewName, 5));
    PBOk->move(PBOk->x(), below(EFNewName, 10));
    // Cancel shares Ok's row, wherever Ok moved.
    PBCancel->move(PBCancel->x(), PBOk->y());
    setFixedSize(width(), below(PBOk, 20));
}

// The set-up runs at every showing and only then: an activation while the dialog is up (back
// from another application) would otherwise throw away what the user has typed.
void RenameDlg::showEvent(QShowEvent* event) {
    // The base class handles the show first, then Init resets the contents.
    QDialog::showEvent(event);
    Event_Activate();
}

void RenameDlg::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape is accepted and dropped, so QDialog never calls reject for it. Escape
    // with modifiers, and every other key, goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
