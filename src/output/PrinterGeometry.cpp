#include "app/App.h"

// Stand-in until the printer geometry is built: no printer is known and the fallback area of
// the paper orientation is used, so printing stays off.
void App::DefaultPrinter() {
    PrinterExist = false;
    if (Orientation == 2) {
        PrintableWidthInPixels = 783;
        PrintableHeightInPixels = 559;
    } else {
        PrintableWidthInPixels = 559;
        PrintableHeightInPixels = 783;
    }
}
