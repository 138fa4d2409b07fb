// Printer queries: whether the system has a printer, a page setup on its default printer, and
// what a page setup says of the paper, in printer pixels of 72 per inch (the unit of the print
// size) with the origin at the printable area's top-left corner.
#pragma once

#include <memory>

class QPrinter;

namespace platform {

// Through hooks().printerExists, so a test decides; never waits on a missing print system.
bool PrinterExists();

// A page setup on the system's default printer (a PDF file when there is none).
std::shared_ptr<QPrinter> NewPrinterSetup();

struct PageFacts {
    int pageTop = 0; // the paper's edges from the printable area's corner: 0 or less
    int pageLeft = 0;
    int pageWidth = 0; // the paper
    int pageHeight = 0;
    int printableWidth = 0;
    int printableHeight = 0;
    int resolution = 72; // of the pixels above, per inch
    bool landscape = false;
};

PageFacts ReadPageFacts(const QPrinter& printer);
void SetLandscape(QPrinter& printer, bool landscape);

} // namespace platform
