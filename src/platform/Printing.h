// Printer queries: whether the system has a printer, a page setup on its default printer, what
// a page setup says of the paper, in printer pixels of 72 per inch (the unit of the print size)
// with the origin at the printable area's top-left corner, and what a print queue answers to a
// job (through libcups, which Qt's own printing uses).
// A print server may take a connection and never answer, and libcups then waits a minute or more
// in each call: every question the window asks runs on a thread of its own, bounded to a few
// seconds, while the window goes on.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPrinter;

namespace platform {

// A page setup on the system's default printer (a PDF file when there is none). It asks the print
// server: asked aside only.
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

// What came of a question to the print system asked aside.
enum class Heard {
    Answered,
    NoAnswer, // the print server did not answer within a few seconds
    NoThread, // the system gave no thread to ask on
    Left,     // the user went on (Quit, Stop) before the answer came
};

// How the window's thread waits for a question during a job: turn lets the window go on once,
// left says whether the user went on without the answer. Without one, the wait is that of any
// question asked aside (platform::RunAside): the window answers, input is held, Quit leaves it.
struct JobWait {
    std::function<void()> turn;
    std::function<bool()> left;
};

// Whether the system has a default printer, and where made, a page setup on it (on a PDF file
// where there is none), turned to landscape or not where told, with what it says of the paper.
struct DefaultSetup {
    bool exists = false;
    std::shared_ptr<QPrinter> printer;
    PageFacts facts;
};
enum class Make { Never, IfExists, Always };
// Whether the system has one is hooks().printerExists's answer, so a test decides.
Heard AskDefaultPrinter(std::optional<bool> landscape, Make make, DefaultSetup* setup);

// Whether the print server answers what the print and page setup dialogs ask of it first: its
// printers.
Heard AskPrintServer();

// While one lives, libcups on this thread talks to a print server that cannot exist: what Qt's
// printing asks of it fails at once, as with no print server at all.
class NoPrintServerHere {
public:
    NoPrintServerHere();
    ~NoPrintServerHere();
    NoPrintServerHere(const NoPrintServerHere&) = delete;
    NoPrintServerHere& operator=(const NoPrintServerHere&) = delete;
};

// Turns a page setup to a PDF file, keeping its paper, or makes one, without asking the print
// server.
void ToFileSetup(std::shared_ptr<QPrinter>& printer);

// What a print queue says of a job. Where the queue is not found or its print server cannot be
// reached or does not answer in time, it has taken nothing.
enum class QueueAnswer {
    Takes,
    Refuses,
    NotFound,    // the print server knows no such queue, nor does the network
    Unreachable, // no print server there, or it went away while asked
    NoAnswer,    // the print server did not answer in time
    // The job was handed over and the print server's answer to it never came (the connection
    // broke or timed out under it): it may print or not.
    JobUnanswered,
    Unknown, // it could not be asked (no queue: a file), or gave no answer that says
};

// Whether answer means that a job was not, or would not be, taken.
bool TakesNothing(QueueAnswer answer);

// The print queue the printer's jobs go to, without the "/instance" of a saved set of options;
// empty where they go to a file.
QString QueueName(const QPrinter& printer);

// Whether the queue takes new jobs now. A paused queue does: it holds them. Asked on a connection
// of its own, the question waits a few seconds at most, however the server behaves. It runs on a
// thread of its own while the window waits as wait says; std::nullopt where the user left it.
std::optional<QueueAnswer> QueueAcceptsJobs(const QString& queue, const JobWait* wait = nullptr);

// A job laid out whole in a spool of the program's own, for a print queue.
struct QueueJob {
    QString queue;
    QString title;
    // As the print dialog chose them: paper, copies, sides, orientation and the print system's
    // own (the pages it picks, pages per sheet, the queue's options), as Qt's printing sends them.
    QList<std::pair<QByteArray, QByteArray>> options;
    int document = -1; // reads the job's PDF from its start; closed by the send
};

// The options of a job as printer, set by the print dialog, has them.
QList<std::pair<QByteArray, QByteArray>> JobOptions(const QPrinter& printer);

// Hands job to its queue with libcups on a thread of its own while the window waits as wait says,
// and says whether the queue took it, and where not, why: refused only where the server said so.
// The queue is asked first: a server that does not answer is handed nothing. Every wait of the
// send is bounded by the server's silence, never by the job's size. Where the answer to the
// document never came, the queue is asked what became of the job: JobUnanswered where it cannot
// say. Left by the user (wait.left()), the job is called back where the queue has it: std::nullopt
// where nothing will print, Takes where the whole job reached the queue and it no longer can.
std::optional<QueueAnswer> SendToQueue(QueueJob job, const JobWait& wait);

} // namespace platform
