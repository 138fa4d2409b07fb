// The printer geometry of the application object: whether a usable page setup is known, and the
// paper and its printable area in printer pixels of 72 per inch.
#include "app/App.h"

#include "app/EditNum.h"
#include "mainwindow/MW.h"
#include "platform/Modal.h"
#include "platform/Printing.h"
#include "platform/System.h"

#include <QPrinter>
#include <algorithm>

namespace {

void TakeFacts(App& app, const platform::PageFacts& f) {
    app.PageTop = f.pageTop;
    app.PageLeft = f.pageLeft;
    app.PageHeight = f.pageHeight;
    app.PageWidth = f.pageWidth;
    app.HorizontalResolution = f.resolution;
    app.VerticalResolution = f.resolution;
    app.PrintableHeightInPixels = f.printableHeight;
    app.PrintableWidthInPixels = f.printableWidth;
}

void Fallback(App& app, bool landscape) {
    app.HorizontalResolution = 72;
    app.VerticalResolution = 72;
    app.PrintableWidthInPixels = landscape ? 783 : 559;
    app.PrintableHeightInPixels = landscape ? 559 : 783;
}

void PixelsPerMM(App& app) {
    app.HPixelsPerMM = app.HorizontalResolution / 25.4;
    app.VPixelsPerMM = app.VerticalResolution / 25.4;
}

} // namespace

void App::DefaultPrinter() {
    PrinterExist = false;
    // Any orientation but portrait is drawn as landscape by the preview; the paper is turned the
    // same way, so the sheets printed are the sheets shown.
    const bool landscape = Orientation != 1;
    if (platform::PrinterExists()) {
        if (!PtrSp) PtrSp = platform::NewPrinterSetup();
        platform::SetLandscape(*PtrSp, landscape);
        // The page setup reports the sizes of the paper as turned, so no pair is exchanged.
        TakeFacts(*this, platform::ReadPageFacts(*PtrSp));
        PrinterExist = PrintableWidthInPixels > 0 && PrintableHeightInPixels > 0;
    }
    if (!PrinterExist) Fallback(*this, landscape);
    PixelsPerMM(*this);
}

void App::PrinterSetUp() {
    PrinterExist = false;
    if (!PtrSp) PtrSp = platform::NewPrinterSetup();
    if (platform::PageSetup(*PtrSp)) {
        const platform::PageFacts f = platform::ReadPageFacts(*PtrSp);
        TakeFacts(*this, f);
        PrinterExist = true;
        Orientation = f.landscape ? 2 : 1;
    } else {
        // Printing stays off until a page setup is confirmed.
        Fallback(*this, true);
        Orientation = 2;
    }
    PixelsPerMM(*this);
    MaxSizeInPixels = platform::ToInt32(
        std::min(double(PrintableHeightInPixels), double(PrintableWidthInPixels)) - 5.0);
    MW::instance().EFMaxSize->MaxValue = 5000;
}
