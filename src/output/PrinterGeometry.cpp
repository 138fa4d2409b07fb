// The printer geometry of the application object: whether a usable page setup is known, and the
// paper and its printable area in printer pixels of 72 per inch.
#include "app/App.h"

#include "app/Boxes.h"
#include "app/DamageReasons.h"
#include "app/EditNum.h"
#include "app/ZuvadResize.h"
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

QString App::PrintSystemUnasked(platform::Heard heard) {
    switch (heard) {
    case platform::Heard::NoAnswer:
        return ZuvadResize::StrPrintServerSilent;
    case platform::Heard::NoThread:
        return ZuvadResize::NoThreadReason() + ".";
    case platform::Heard::Answered:
    case platform::Heard::Left:
        break;
    }
    return {};
}

bool App::PrintSystemToldOf(platform::Heard heard) {
    if (heard == platform::Heard::Left) return false;
    if (heard != platform::Heard::Answered) {
        // Told, then the dialogs offer what they offer with no print server at all: a PDF file,
        // on the paper kept.
        ZuvadBasic::WarningBox(PrintSystemUnasked(heard));
        platform::ToFileSetup(PtrSp);
    }
    return true;
}

void App::DefaultPrinter() {
    PrinterExist = false;
    // Any orientation but portrait is drawn as landscape by the preview; the paper is turned the
    // same way, so the sheets printed are the sheets shown.
    const bool landscape = Orientation != 1;
    platform::DefaultSetup setup;
    const platform::Heard heard = platform::AskDefaultPrinter(
        landscape, PtrSp ? platform::Make::Never : platform::Make::IfExists, &setup);
    PrintSystemNote = PrintSystemUnasked(heard);
    if (heard == platform::Heard::Answered && setup.exists) {
        if (setup.printer) {
            PtrSp = setup.printer;
        } else {
            platform::SetLandscape(*PtrSp, landscape);
            setup.facts = platform::ReadPageFacts(*PtrSp);
        }
        // The page setup reports the sizes of the paper as turned, so no pair is exchanged.
        TakeFacts(*this, setup.facts);
        PrinterExist = PrintableWidthInPixels > 0 && PrintableHeightInPixels > 0;
    }
    if (!PrinterExist) Fallback(*this, landscape);
    PixelsPerMM(*this);
}

void App::PrinterSetUp() {
    // The dialog asks the print server for its printers and their paper: it is asked aside
    // first, and where it does not answer the dialog opens as with no print server at all.
    platform::Heard heard = platform::Heard::Answered;
    if (PtrSp) {
        heard = platform::AskPrintServer();
    } else {
        platform::DefaultSetup setup;
        heard = platform::AskDefaultPrinter(std::nullopt, platform::Make::Always, &setup);
        if (heard == platform::Heard::Answered) PtrSp = setup.printer;
    }
    // Quit came meanwhile: it goes on, nothing else does.
    if (!PrintSystemToldOf(heard)) return;
    PrinterExist = false;
    std::optional<platform::NoPrintServerHere> nowhere;
    if (heard != platform::Heard::Answered) nowhere.emplace();
    if (platform::PageSetup(*PtrSp)) {
        nowhere.reset();
        const platform::PageFacts f = platform::ReadPageFacts(*PtrSp);
        TakeFacts(*this, f);
        PrinterExist = true;
        Orientation = f.landscape ? 2 : 1;
    } else {
        nowhere.reset();
        // Printing stays off until a page setup is confirmed.
        Fallback(*this, true);
        Orientation = 2;
    }
    PixelsPerMM(*this);
    MaxSizeInPixels = platform::ToInt32(
        std::min(double(PrintableHeightInPixels), double(PrintableWidthInPixels)) - 5.0);
    MW::instance().EFMaxSize->MaxValue = 5000;
}
