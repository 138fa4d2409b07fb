#include "app/App.h"
#include "app/EditNum.h"
#include "mainwindow/MW.h"
#include "platform/Format.h"
#include "platform/Label.h"

// The size field's change: the print length follows the field's value.
void MW::EFMaxSize_ValueChange() {
    LengthMM = EFMaxSize->Value * App::instance().ScalePrint;
    FixeLength();
    App::instance().UpdateMenus();
}

// Shows the print length in the panel's unit.
void MW::FixeLength() {
    switch (CurrentUnit) {
    case 0:
        STInUnits->setText(platform::Format(LengthMM, "###.0"));
        break;
    case 1:
        STInUnits->setText(platform::Format(LengthMM / 25.4, "###.00"));
        break;
    case 2:
        STInUnits->setText(platform::Format(LengthMM / App::instance().ScalePrint, "###"));
        break;
    default:
        break;
    }
    EFMaxSize->LastOkStr = EFMaxSize->text();
}
