// Printer queries: whether the system has a printer, a page setup on its default printer, what
// a page setup says of the paper, in printer pixels of 72 per inch (the unit of the print size)
// with the origin at the printable area's top-left corner, and what a print queue answers to a
// job (through libcups, which Qt's own printing uses).
#pragma once

#include <QString>

#include <functional>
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

// What a print queue says of a job. Where the queue is not found or its print server cannot be
// reached or does not answer in time, it has taken nothing.
enum class QueueAnswer {
    Takes,
    Refuses,
    NotFound,    // the print server knows no such queue, nor does the network
    Unreachable, // no print server there, or it went away while asked
    NoAnswer,    // the print server did not answer in time
    Unknown,     // it could not be asked (no queue: a file), or gave no answer that says
};

// Whether answer means that a job was not, or would not be, taken.
bool TakesNothing(QueueAnswer answer);

// The print queue the printer's jobs go to, without the "/instance" of a saved set of options;
// empty where they go to a file.
QString QueueName(const QPrinter& printer);

// Whether the queue takes new jobs now. A paused queue does: it holds them. Asked on a connection
// of its own, the question waits a few seconds at most, however the server behaves.
QueueAnswer QueueAcceptsJobs(const QString& queue);

// Runs send, which hands a job to the queue on this thread (Qt's printing does so as its painter
// ends), and says whether the queue took it, and where not, why. A server that did not answer
// just before is handed nothing: the job is not left waiting on it.
QueueAnswer SendToQueue(const QString& queue, const std::function<void()>& send);

} // namespace platform
