#include "platform/Printing.h"

#include "platform/System.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

bool PrinterExists() {
    return hooks().printerExists && hooks().printerExists();
}

std::shared_ptr<QPrinter> NewPrinterSetup() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) return std::make_shared<QPrinter>(QPrinter::HighResolution);
    return std::make_shared<QPrinter>(printer, QPrinter::HighResolution);
}

PageFacts ReadPageFacts(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPoints();
    const QRect printable = layout.paintRectPoints();
    PageFacts f;
    f.pageTop = paper.top() - printable.top();
    f.pageLeft = paper.left() - printable.left();
    f.pageWidth = paper.width();
    f.pageHeight = paper.height();
    f.printableWidth = printable.width();
    f.printableHeight = printable.height();
    f.landscape = layout.orientation() == QPageLayout::Landscape;
    return f;
}

void SetLandscape(QPrinter& printer, bool landscape) {
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace platform
