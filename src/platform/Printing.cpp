#include "platform/Printing.h"

#include "platform/System.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cstring>

namespace platform {
namespace {

// IPP's successful statuses are 0x0000 to 0x00ff.
bool Successful(ipp_status_t status) {
    return int(status) < 0x0100;
}

} // namespace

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

QString QueueName(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return {};
    return printer.printerName().section('/', 0, 0);
}

QueueAnswer QueueAcceptsJobs(const QString& queue) {
    if (queue.isEmpty()) return QueueAnswer::Unknown;
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toLocal8Bit().constData(), nullptr);
    if (!dest) return QueueAnswer::Unknown;
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const QueueAnswer answer = !accepting                             ? QueueAnswer::Unknown
                               : std::strcmp(accepting, "true") == 0  ? QueueAnswer::Takes
                               : std::strcmp(accepting, "false") == 0 ? QueueAnswer::Refuses
                                                                      : QueueAnswer::Unknown;
    cupsFreeDests(1, dest);
    return answer;
}

QueueAnswer SendToQueue(const QString& queue, const std::function<void()>& send) {
    // Qt's printing hands the job to CUPS as its painter ends and drops the answer. libcups keeps
    // the last status of each thread, and the painter ends on this one: the question just before
    // leaves a successful status of ours, so any other after send is the queue's answer to the
    // job. Whether the job is listed on the queue afterwards would prove nothing: a server that
    // keeps no job history drops a finished job at once.
    // (A queue that cannot be asked leaves a failure: its answer is not told from the job's.)
    QueueAcceptsJobs(queue);
    const bool asked = !queue.isEmpty() && Successful(cupsLastError());
    send();
    if (!asked) return QueueAnswer::Unknown;
    return Successful(cupsLastError()) ? QueueAnswer::Takes : QueueAnswer::Refuses;
}

} // namespace platform
