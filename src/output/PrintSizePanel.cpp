// The print-size panel's handlers: the print size in printer pixels (72 per inch), its display in
// the chosen unit, the contact or full size choice and the print button.
#include "app/App.h"
#include "app/EditNum.h"
#include "mainwindow/MW.h"
#include "output/Traitement.h"
#include "platform/Format.h"
#include "platform/Label.h"
#include "platform/System.h"

#include <QComboBox>

namespace {

// One pixel more or less, held to the field's bounds without a warning; writing the text runs
// the field's own change handling, which redraws the panel and the preview.
void StepSize(MW& mw, double delta) {
    EditNum* f = mw.EFMaxSize;
    double v = f->Value + delta;
    if (delta > 0 && f->MaxValue < v) v = f->MaxValue;
    if (delta < 0 && v < f->MinValue) v = f->MinValue;
    f->Value = v;
    f->setText(platform::Str(v));
    mw.LengthMM = f->Value * App::instance().ScalePrint;
    mw.FixeLength();
}

// A save into the source folder keeps the full size on its own: the choice stays the user's.
void ChooseSize(MW& mw, int index) {
    if (index >= 0) mw.ContactSizeChoice = index;
}

} // namespace

void MW::EFMaxSize_ValueChange() {
    LengthMM = EFMaxSize->Value * App::instance().ScalePrint;
    FixeLength();
    App::instance().UpdateMenus();
    DrawCnvPrt();
}

void MW::UDMaxSize_Up() {
    StepSize(*this, 1.0);
}

void MW::UDMaxSize_Down() {
    StepSize(*this, -1.0);
}

void MW::PPUnits_Change() {
    if (!PPUnitsCanChange || PPUnits->currentIndex() < 0) return;
    CurrentUnit = PPUnits->currentIndex();
    FixeLength();
}

// Shows the print length in the panel's unit. A length below 1 keeps its leading zero, so a print
// size of 0 reads 0 rather than nothing.
void MW::FixeLength() {
    switch (CurrentUnit) {
    case 0:
        STInUnits->setText(platform::Format(LengthMM, "##0.0"));
        break;
    case 1:
        STInUnits->setText(platform::Format(LengthMM / 25.4, "##0.00"));
        break;
    case 2:
        STInUnits->setText(platform::Format(LengthMM / App::instance().ScalePrint, "##0"));
        break;
    default:
        break;
    }
    EFMaxSize->LastOkStr = EFMaxSize->text();
}

void MW::PPMenuSizeChoice_Change() {
    if (PPMenuSizeChoiceCanchange) ChooseSize(*this, PPMenuSizeChoice->currentIndex());
}

bool MW::PPMenuSizeChoice_MouseDown(int, int) {
    ChooseSize(*this, PPMenuSizeChoice->currentIndex());
    return false;
}

// A save run owns the progress bar and the Stop button while it runs: a print job waits for it.
void MW::PBPrint_Action() {
    if (EnregistreImages && EnregistreImages->IsRunning()) {
        platform::Beep();
        return;
    }
    if (App::instance().PrinterExist) App::instance().PrintPictures();
}
