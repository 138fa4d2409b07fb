/*
 * Asks for one whole number, a year or a month, in a single modal dialog shared by the program.
 * The prompt sits over the date dialog when that dialog exists. Each showing runs Event_Activate,
 * which reads Choix and takes the title, caption and limits for the field from the two-entry
 * question table. It then places the field and stacks the buttons under it. While the field is
 * edited, each value inside the range is remembered. Ok checks the value against the range: on
 * refusal it restores the remembered value and stays open; otherwise it writes Year or Month, sets
 * IsOk and hides.
 */
#include "dates/DlgAskDate.h"

#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "dates/ZuvadDate.h"
#include "platform/System.h"
#include "platform/TextFit.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

// A QPointer becomes null when the dialog is destroyed, so instance() then builds a fresh one and
// exists() answers false.
QPointer<DlgAskDate> theDialog;

// One question: the window title, the caption shown in the field, and an inclusive range.
struct Question {
    const QString* title;
    const QString* caption;
    int minimum, maximum;
};

// choix must be 0 (year) or 1 (month); every caller tests Choix for those two values before
// calling.
const Question& QuestionFor(int choix) {
    static const Question questions[] = {
        {&ZuvadDate::StrYearChoice, &ZuvadDate::StrYear, DateFields::FirstYear,
         DateFields::LastYear},
        {&ZuvadDate::StrMonthChoice, &ZuvadDate::StrMonth, 1, 12},
    };
    return questions[choix];
}

// Both ends count: for the month question 1 and 12 pass, while 0 and 13 fail.
bool InRange(double v, const Question& q) {
    return v >= q.minimum && v <= q.maximum;
}

} // namespace

DlgAskDate::DlgAskDate() : QDialog(DlgDate::exists() ? &DlgDate::instance() : nullptr) {
    platform::KeepTextsWhole(this, platform::WindowGrowth::BothSides);
    setObjectName("DlgAskDate");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    // Starting size only; Event_Activate recomputes the height from the field and buttons on each
    // showing.
    resize(274, 110);
    YearMonthChoice = new CombiEditNumStd(this);
    YearMonthChoice->setObjectName("YearMonthChoice");
    YearMonthChoice->setGeometry(85, 8, 100, 50);
    PBOk = new QPushButton("Ok", this);
    PBOk->setObjectName("PBOk");
    PBOk->setGeometry(20, 70, 100, 20);
    PBCancel = new QPushButton("Cancel", this);
    PBCancel->setObjectName("PBCancel");
    PBCancel->setGeometry(154, 70, 100, 20);
    setTabOrder(PBOk, PBCancel);
    setTabOrder(PBCancel, YearMonthChoice);
    // Enter presses Ok, and Cancel never becomes the default button by taking focus.
    PBOk->setDefault(true);
    PBCancel->setAutoDefault(false);
    connect(PBOk, &QPushButton::clicked, this, &DlgAskDate::PBOk_Action);
    connect(PBCancel, &QPushButton::clicked, this, &DlgAskDate::PBCancel_Action);
    // Only values inside the range update m_lastInRange. For a month, 5 is kept, and a following
    // 13 leaves 5 in place.
    connect(YearMonthChoice, &CombiEditNumStd::CValueChanged, this, [this](double v) {
        if ((Choix == 0 || Choix == 1) && InRange(v, QuestionFor(Choix))) m_lastInRange = v;
    });
    hide();
}

DlgAskDate& DlgAskDate::instance() {
    if (!theDialog) theDialog = new DlgAskDate();
    return *theDialog;
}

bool DlgAskDate::exists() {
    return !theDialog.isNull();
}

// IsOk starts false on every showing. With a Choix other than 0 or 1, the field keeps its previous
// setup and only the buttons are laid out again.
void DlgAskDate::Event_Activate() {
    IsOk = false;
    CombiEditNumStd* field = YearMonthChoice;
    if (Choix == 0 || Choix == 1) {
        const Question& q = QuestionFor(Choix);
        setWindowTitle(*q.title);
        field->SetTextSize(18, 18);
        field->SetTextBold(false, true);
        field->SetTextColor(QColor(0, 0, 0), QColor(0, 0, 0xFF));
        field->DispoLeg = 0;
        field->DispoArrow = 0;
        field->SetText(*q.caption);
        field->Dizere(3, 50, QColor(0x7F, 0x7F, 0x7F));
        field->SetValue(Choix == 0 ? Year : Month);
        // Seeded with the caller's value, so an Ok refused before any in-range edit restores what
        // the caller passed.
        m_lastInRange = Choix == 0 ? Year : Month;
        field->SetMinValue(q.minimum);
        field->SetMaxValue(q.maximum);
        field->SetStep(1);
        // Centres the field: with a width of 274 and a field 100 wide, (274 − 100) / 2 = 87.
        field->move(platform::ToInt32((width() - field->width()) / 2.0), 14);
    }
    PBOk->setText(ZuvadDate::StrOkDate);
    PBCancel->setText(ZuvadDate::StrCancelDate);
    // Ok goes 10 px under the field's bottom. Cancel goes on the same line, 20 px in from the
    // right edge.
    PBOk->setGeometry(20, field->y() + field->height() + 10, PBOk->width(),
                      ZuvadDate::PBHeightDate);
    PBCancel->setGeometry(width() - PBCancel->width() - 20, PBOk->y(), PBCancel->width(),
                          ZuvadDate::PBHeightDate);
    // The window ends 20 px below the buttons.
    resize(width(), PBOk->y() + PBOk->height() + 20);
}

void DlgAskDate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Event_Activate();
}

// Escape is not bound to Cancel; the close box leaves IsOk false as every showing starts it.
void DlgAskDate::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DlgAskDate::PBOk_Action() {
    // An emptied field reads 0, which no typed check refused: Ok refuses it as the field would,
    // and the field goes back to the last value it accepted within the range.
    if (Choix == 0 || Choix == 1) {
        CEditNum* entry = YearMonthChoice->EditNumC();
        // When the entry reports the value out of range, the dialog stays open with the last
        // accepted value back in the field.
        if (entry->WarnIfOutOfRange(YearMonthChoice->GetValue())) {
            YearMonthChoice->SetValue(platform::ToInt32(m_lastInRange));
            entry->SetTextColor(QColor(0, 0, 0));
            return;
        }
    }
    // For a Choix other than 0 or 1, neither Year nor Month changes, but IsOk is still set.
    const int value = platform::ToInt32(YearMonthChoice->GetValue());
    if (Choix == 0)
        Year = value;
    else if (Choix == 1)
        Month = value;
    IsOk = true;
    hide();
}

void DlgAskDate::PBCancel_Action() {
    IsOk = false;
    hide();
}
