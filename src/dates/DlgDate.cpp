/*
 * Runs the shared date-and-time dialog. The constructor builds, places and wires the controls
 * once. Each showing then runs Event_Activate, which turns TotalSeconds into the calendar's
 * MyDate, loads the hour, minute and second fields and lays the window out. The year and month
 * steppers, and the prompts opened from the year and month labels, change MyDate and then call
 * DoUpdateDate, which rebuilds the grid and sets its height. GetValue joins MyDate's day with the
 * three fields. Copy stores that value in ClipBoardTime, and Paste loads it back into the calendar
 * and the fields.
 */
#include "dates/DlgDate.h"

#include "app/BundlePictures.h"
#include "controls/CombiEditNumStd.h"
#include "dates/DateFields.h"
#include "dates/DlgAskDate.h"
#include "dates/TCalendar.h"
#include "dates/ZuvadDate.h"
#include "mainwindow/MW.h"
#include "platform/ControlPlacement.h"
#include "platform/Label.h"
#include "platform/Modal.h"
#include "platform/System.h"
#include "platform/TextFit.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

// Becomes null if the dialog is destroyed, so instance() builds a new one.
QPointer<DlgDate> theDialog;

// Fixed width, used to right-align and centre the fields and buttons.
constexpr int kWidth = 250;

} // namespace

DlgDate::DlgDate() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this, platform::WindowGrowth::BothSides);
    setObjectName("DlgDate");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedWidth(kWidth);
    // The calendar takes its headings as it is made.
    ZuvadDate::FillDateTexts();
    // Controls must exist before ConnectEvents wires them and before Event_Open sets the copy and
    // paste pictures.
    CreateControls();
    ConnectEvents();
    Event_Open();
    hide();
}

DlgDate& DlgDate::instance() {
    if (!theDialog) theDialog = new DlgDate();
    return *theDialog;
}

bool DlgDate::exists() {
    return !theDialog.isNull();
}

void DlgDate::CreateControls() {
    BBMoinsYear = new QToolButton(this);
    STYear = new platform::Label(this);
    BBPlusYear = new QToolButton(this);
    TCalendar1 = new TCalendar(this);
    BBMoinsMonth = new QToolButton(this);
    STMonth = new platform::Label(this);
    BBPlusMonth = new QToolButton(this);
    CEditNumH = new CombiEditNumStd(this);
    CEditNumMN = new CombiEditNumStd(this);
    CEditNumS = new CombiEditNumStd(this);
    STFullDate = new platform::Label(this);
    BBCopy = new QToolButton(this);
    BBPaste = new QToolButton(this);
    PBOk = new QPushButton(this);
    PBCancel = new QPushButton(this);

    // Designed positions and sizes with object names and texts. DoResize moves the rows below the
    // calendar again on each showing.
    const platform::ControlPlacement design[] = {
        {BBMoinsYear, "BBMoinsYear", 43, 7, 20, 20, "-"},
        {STYear, "STYear", 75, 7, 100, 20, ""},
        {BBPlusYear, "BBPlusYear", 187, 7, 20, 20, "+"},
        {TCalendar1, "TCalendar1", 20, 32, 210, 137, nullptr},
        {BBMoinsMonth, "BBMoinsMonth", 43, 174, 20, 20, "-"},
        {STMonth, "STMonth", 75, 174, 100, 20, ""},
        {BBPlusMonth, "BBPlusMonth", 187, 174, 20, 20, "+"},
        {CEditNumH, "CEditNumH", 20, 200, 71, 50, nullptr},
        {CEditNumMN, "CEditNumMN", 89, 200, 71, 50, nullptr},
        {CEditNumS, "CEditNumS", 159, 200, 71, 50, nullptr},
        {STFullDate, "STFullDate", 23, 256, 204, 20, ""},
        {BBCopy, "BBCopy", 20, 286, 28, 28, nullptr},
        {BBPaste, "BBPaste", 202, 286, 28, 28, nullptr},
        {PBOk, "PBOk", 17, 324, 100, 20, "Ok"},
        {PBCancel, "PBCancel", 133, 324, 100, 20, "Cancel"},
    };
    platform::PlaceControls(design);
    // Tab order as designed: Ok, Cancel, the three fields, then the calendar.
    QWidget* order[] = {PBOk, PBCancel, CEditNumH, CEditNumMN, CEditNumS, TCalendar1};
    // Links each neighbour pair: k = 1 links Ok to Cancel, and k = 5 links the seconds field to
    // the calendar.
    for (std::size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);
    // The stepper and copy/paste buttons take no focus, so Tab passes over them and a click leaves
    // focus where it was.
    for (QToolButton* b : {BBMoinsYear, BBPlusYear, BBMoinsMonth, BBPlusMonth, BBCopy, BBPaste})
        b->setFocusPolicy(Qt::NoFocus);
    for (platform::Label* l : {STYear, STMonth, STFullDate})
        l->setAlignment(Qt::AlignCenter);
    BBCopy->setIconSize(QSize(28, 28));
    BBPaste->setIconSize(QSize(28, 28));
    PBOk->setDefault(true);
    PBCancel->setAutoDefault(false);
    // The calendar writes the chosen day's long date into this label.
    TCalendar1->STFullDate = STFullDate;
}

void DlgDate::ConnectEvents() {
    connect(STMonth, &platform::Label::MouseEnter, this, &DlgDate::STMonth_MouseEnter);
    connect(STMonth, &platform::Label::MouseExit, this, &DlgDate::STMonth_MouseExit);
    connect(STMonth, &platform::Label::MouseDown, this, [this](int, int, bool& result) {
        STMonth_MouseDown();
        result = false;
    });
    connect(STYear, &platform::Label::MouseEnter, this, &DlgDate::STYear_MouseEnter);
    connect(STYear, &platform::Label::MouseExit, this, &DlgDate::STYear_MouseExit);
    connect(STYear, &platform::Label::MouseDown, this, [this](int, int, bool& result) {
        STYear_MouseDown();
        result = false;
    });
    connect(BBPlusMonth, &QToolButton::clicked, this, &DlgDate::BBPlusMonth_Action);
    connect(BBPlusYear, &QToolButton::clicked, this, &DlgDate::BBPlusYear_Action);
    connect(BBMoinsMonth, &QToolButton::clicked, this, &DlgDate::BBMoinsMonth_Action);
    connect(BBMoinsYear, &QToolButton::clicked, this, &DlgDate::BBMoinsYear_Action);
    connect(PBOk, &QPushButton::clicked, this, &DlgDate::PBOk_Action);
    connect(PBCancel, &QPushButton::clicked, this, &DlgDate::PBCancel_Action);
    connect(BBCopy, &QToolButton::clicked, this, &DlgDate::BBCopy_Action);
    connect(BBPaste, &QToolButton::clicked, this, &DlgDate::BBPaste_Action);
}

void DlgDate::Event_Open() {
    // Only the constructor calls Event_Open, so later showings keep whatever was copied before.
    ClipBoardTime = 0;
    Bundle::SetButtonPicture(BBCopy, "IconCopy28x28");
    Bundle::SetButtonPicture(BBPaste, "IconPasteDisabled28x28");
}

// Sets a time field to count whole units from 0 up to maximum, starting at value.
void DlgDate::SetUpTimeField(CombiEditNumStd* field, const char* caption, int value, int maximum) {
    field->DispoLeg = 3;
    field->DispoArrow = 0;
    field->SetText(QString::fromLatin1(caption));
    field->Dizere(3, 30, QColor(0x7F, 0x7F, 0x7F));
    field->SetValue(value);
    field->SetMinValue(0);
    field->SetMaxValue(maximum);
    field->SetStep(1);
}

// IsOk is reset, and the long-date label is cleared until DoUpdateDate rewrites it.
void DlgDate::Event_Activate() {
    IsOk = false;
    STFullDate->setText(QString());
    TCalendar1->MyDate = DateFields::FromTotalSeconds(TotalSeconds);
    ZuvadDate::SetLangageDate();
    PBOk->setText(ZuvadDate::StrOkDate);
    PBCancel->setText(ZuvadDate::StrCancelDate);
    setWindowTitle(ZuvadDate::StrCalandarTitle);

    const QTime time = TCalendar1->MyDate.time();
    SetUpTimeField(CEditNumH, "h", time.hour(), 23);
    // Hours sit 20 px from the left and seconds 20 px from the right. Minutes are centred: (250 −
    // 71) / 2 = 89.5, which ToInt32 makes a whole x.
    CEditNumH->move(20, CEditNumH->y());
    SetUpTimeField(CEditNumS, "s", time.second(), 59);
    CEditNumS->move(width() - 20 - CEditNumS->width(), CEditNumS->y());
    SetUpTimeField(CEditNumMN, "mn", time.minute(), 59);
    CEditNumMN->move(platform::ToInt32((width() - CEditNumMN->width()) / 2.0), CEditNumMN->y());
    // These mirror the loaded time; GetValue reads the fields themselves, not these members.
    Hour = time.hour();
    Second = time.second();
    Minute = time.minute();

    DoResize();
    // Set again before DoUpdateDate, which writes the long date through this pointer.
    TCalendar1->STFullDate = STFullDate;
    DoUpdateDate();
}

// Each showing by a caller loads the dialog anew; the prompt closing over it does not.
void DlgDate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Event_Activate();
}

// Escape is not Cancel here; Ok and Cancel are the only ways out.
void DlgDate::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

double DlgDate::GetValue() const {
    // The fields count on the wall clock, so hour 1 is 01:00 even on a day summer time begins or
    // ends, and the chosen seconds are whole, without the fraction of the date loaded.
    const int h = std::clamp(platform::ToInt32(CEditNumH->GetValue()), 0, 23);
    const int mn = std::clamp(platform::ToInt32(CEditNumMN->GetValue()), 0, 59);
    const int s = std::clamp(platform::ToInt32(CEditNumS->GetValue()), 0, 59);
    // The day comes from the calendar and the time from the fields.
    return DateFields::TotalSeconds(QDateTime(TCalendar1->MyDate.date(), QTime(h, mn, s)));
}

// Stacks the rows under the calendar. With the calendar at y 32 and 136 high, the month line lands
// at 174, the fields at 200, the long date at 256, copy and paste at 286, Ok and Cancel at 324,
// and the window height at 344 + 20 = 364.
void DlgDate::DoResize() {
    PBOk->resize(PBOk->width(), 20);
    PBCancel->resize(PBCancel->width(), 20);
    // The rows below are placed from this height of 136. DoUpdateDate then changes only the
    // calendar's own height, so those rows stay put.
    TCalendar1->resize(210, 136);
    BBMoinsMonth->move(BBMoinsMonth->x(), TCalendar1->y() + TCalendar1->height() + 6);
    BBPlusMonth->move(BBPlusMonth->x(), BBMoinsMonth->y());
    STMonth->move(STMonth->x(), BBMoinsMonth->y());
    const int fieldsTop = BBPlusMonth->y() + BBPlusMonth->height() + 6;
    for (CombiEditNumStd* f : {CEditNumH, CEditNumMN, CEditNumS})
        f->move(f->x(), fieldsTop);
    STFullDate->move(STFullDate->x(), CEditNumH->y() + CEditNumH->height() + 6);
    BBCopy->move(20, STFullDate->y() + STFullDate->height() + 10);
    BBPaste->move(width() - 20 - BBPaste->width(), BBCopy->y());
    PBOk->move(PBOk->x(), BBCopy->y() + BBCopy->height() + 10);
    PBCancel->move(PBCancel->x(), PBOk->y());
    setFixedHeight(PBOk->y() + PBOk->height() + 20);
    // The paste picture follows ClipBoardTime, so its state survives each new layout.
    UpdatePaste();
}

void DlgDate::DoUpdateDate() {
    TCalendar1->UpDateDate();
    // 137 − 117 = 20, one row at the calendar's default row height, dropped when the sixth week
    // holds only next-month days.
    TCalendar1->resize(210, TCalendar1->ReduceWeek ? 117 : 137);
}

void DlgDate::UpdatePaste() {
    Bundle::SetButtonPicture(BBPaste, ClipBoardTime > 0 ? "IconPasteEnabled28x28"
                                                        : "IconPasteDisabled28x28");
}

// The steppers never go into the years the year prompt refuses: from outside those years (a file
// dated 1901) a step toward them lands on the nearest accepted month, a step away does nothing.
namespace {

// The year stepper keeps the month; the month stepper lands on the first or last accepted month.
QDateTime HeldToAcceptedYears(const QDateTime& from, const QDateTime& to, bool keepMonth) {
    // from and to are compared as whole date-times. A month step from December two years before
    // FirstYear reaches a January still outside the accepted years. That date is later than from,
    // so the step lands on January of FirstYear.
    const int year = to.date().year();
    if (year >= DateFields::FirstYear && year <= DateFields::LastYear) return to;
    if (year < DateFields::FirstYear && to > from) {
        const QDateTime first = DateFields::WithYear(from, DateFields::FirstYear);
        return keepMonth ? first : DateFields::WithMonth(first, 1);
    }
    if (year > DateFields::LastYear && to < from) {
        const QDateTime last = DateFields::WithYear(from, DateFields::LastYear);
        return keepMonth ? last : DateFields::WithMonth(last, 12);
    }
    // A step away from the accepted years returns from unchanged, so the caller skips the rebuild.
    return from;
}

} // namespace

void DlgDate::BBPlusMonth_Action() {
    QDateTime& d = TCalendar1->MyDate;
    const QDateTime from = d;
    const int m = d.date().month();
    QDateTime to = d;
    // December plus one month becomes January of the next year.
    if (m + 1 > 12) {
        to = DateFields::WithMonth(to, 1);
        to = DateFields::WithYear(to, to.date().year() + 1);
    } else {
        to = DateFields::WithMonth(to, m + 1);
    }
    d = HeldToAcceptedYears(from, to, false);
    // The grid is rebuilt only when the step actually moved the date.
    if (d != from) DoUpdateDate();
}

void DlgDate::BBMoinsMonth_Action() {
    QDateTime& d = TCalendar1->MyDate;
    const QDateTime from = d;
    const int m = d.date().month();
    QDateTime to = d;
    // January minus one month becomes December of the previous year.
    if (m - 1 < 1) {
        to = DateFields::WithMonth(to, 12);
        to = DateFields::WithYear(to, to.date().year() - 1);
    } else {
        to = DateFields::WithMonth(to, m - 1);
    }
    d = HeldToAcceptedYears(from, to, false);
    if (d != from) DoUpdateDate();
}

void DlgDate::BBPlusYear_Action() {
    QDateTime& d = TCalendar1->MyDate;
    const QDateTime from = d;
    // The year steppers keep the month, so the last argument is true.
    d = HeldToAcceptedYears(from, DateFields::WithYear(d, d.date().year() + 1), true);
    if (d != from) DoUpdateDate();
}

void DlgDate::BBMoinsYear_Action() {
    QDateTime& d = TCalendar1->MyDate;
    const QDateTime from = d;
    d = HeldToAcceptedYears(from, DateFields::WithYear(d, d.date().year() - 1), true);
    if (d != from) DoUpdateDate();
}

void DlgDate::STMonth_MouseEnter() {
    STMonth->setCursor(Qt::PointingHandCursor);
}

void DlgDate::STMonth_MouseExit() {
    STMonth->unsetCursor();
}

void DlgDate::STYear_MouseEnter() {
    STYear->setCursor(Qt::PointingHandCursor);
}

void DlgDate::STYear_MouseExit() {
    STYear->unsetCursor();
}

// Seeds the prompt with the shown month and waits in ShowModal. MyDate changes only after Ok,
// which has already refused anything outside 1 to 12.
void DlgDate::STMonth_MouseDown() {
    DlgAskDate& ask = DlgAskDate::instance();
    ask.Choix = 1;
    ask.Month = TCalendar1->MyDate.date().month();
    platform::ShowModal(&ask);
    if (!ask.IsOk) return;
    TCalendar1->MyDate = DateFields::WithMonth(TCalendar1->MyDate, ask.Month);
    DoUpdateDate();
}

// Same flow for the year. The prompt accepts only FirstYear to LastYear, the same span the
// steppers keep to.
void DlgDate::STYear_MouseDown() {
    DlgAskDate& ask = DlgAskDate::instance();
    ask.Choix = 0;
    ask.Year = TCalendar1->MyDate.date().year();
    platform::ShowModal(&ask);
    if (!ask.IsOk) return;
    TCalendar1->MyDate = DateFields::WithYear(TCalendar1->MyDate, ask.Year);
    DoUpdateDate();
}

void DlgDate::PBOk_Action() {
    IsOk = true;
    hide();
}

void DlgDate::PBCancel_Action() {
    IsOk = false;
    hide();
}

void DlgDate::BBCopy_Action() {
    // The copy holds the calendar's day with the fields' time, in whole seconds.
    ClipBoardTime = GetValue();
    UpdatePaste();
}

void DlgDate::BBPaste_Action() {
    // Any value of 0 or below counts as nothing copied, so Paste does nothing.
    if (ClipBoardTime <= 0) return;
    TCalendar1->MyDate = DateFields::FromTotalSeconds(ClipBoardTime);
    const QTime time = TCalendar1->MyDate.time();
    Hour = time.hour();
    Second = time.second();
    Minute = time.minute();
    // The fields are reloaded so that GetValue returns the pasted time.
    CEditNumH->SetValue(Hour);
    CEditNumS->SetValue(Second);
    CEditNumMN->SetValue(Minute);
    DoUpdateDate();
}
