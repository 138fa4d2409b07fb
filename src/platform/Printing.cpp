#include "platform/Printing.h"

#include "platform/AskAside.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// How long the program's own question to a print server may take, all told: one on this machine
// answers in milliseconds, one across a network in well under a second.
constexpr int kQuestionMs = 5000;
// How often a wait for the server's reply looks at the question's deadline.
constexpr double kReplyTickSeconds = 0.25;
// How often a job's wait for a question turns the window.
constexpr std::chrono::milliseconds kTurn{20};
// A print server no path can name: a request to it fails at once.
constexpr const char* kNowhere = "/dev/null/none";

// IPP's successful statuses are 0x0000 to 0x00ff.
bool Successful(ipp_status_t status) {
    return int(status) < 0x0100;
}

// The print server libcups talks to on this thread (CUPS_SERVER, client.conf or its default):
// a socket's path, or a host.
struct Server {
    QByteArray host = cupsServer();
    int port = ippPort();
    http_encryption_t encryption = cupsEncryption();

    // As cupsSetServer takes it.
    QByteArray Name() const {
        return host.startsWith('/') ? host : host + ':' + QByteArray::number(port);
    }
};

enum class Errand { Done, Late, NotStarted, Left };

// Runs work on a thread of its own and waits for it until deadline, calling turn between short
// waits where given, until turn says the asker left. Work still under way then is left to end on
// its own: it touches nothing but what it was given, and drop frees what it brings too late.
template <typename T>
Errand OnItsOwnThread(const QDeadlineTimer& deadline, std::function<T()> work,
                      std::function<void(T)> drop, T* result,
                      const std::function<bool()>& turn = {}) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable came;
        std::optional<T> value;
        bool left = false;
    };
    const auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, work = std::move(work), drop = std::move(drop)] {
            T value = work();
            const std::lock_guard lock(shared->mutex);
            if (shared->left) {
                if (drop) drop(value);
                return;
            }
            shared->value = value;
            shared->came.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return Errand::NotStarted;
    }
    std::unique_lock lock(shared->mutex);
    const auto came = [&shared] { return shared->value.has_value(); };
    for (;;) {
        auto until = deadline.deadline<std::chrono::steady_clock>();
        if (turn) until = std::min(until, std::chrono::steady_clock::now() + kTurn);
        shared->came.wait_until(lock, until, came);
        if (came() || deadline.hasExpired() || !turn) break;
        lock.unlock();
        const bool left = turn();
        lock.lock();
        if (left && !came()) {
            shared->left = true;
            return Errand::Left;
        }
    }
    if (!came()) {
        shared->left = true;
        return Errand::Late;
    }
    *result = *shared->value;
    return Errand::Done;
}

// The server's addresses. A host's name may need a name server, which may never answer: it is
// looked up on a thread of its own.
Errand Addresses(const Server& server, const QDeadlineTimer& deadline, http_addrlist_t** list) {
    const QByteArray port = QByteArray::number(server.port);
    if (server.host.startsWith('/') || server.host.compare("localhost", Qt::CaseInsensitive) == 0) {
        *list = httpAddrGetList(server.host.constData(), AF_UNSPEC, port.constData());
        return Errand::Done;
    }
    const QByteArray host = server.host;
    return OnItsOwnThread<http_addrlist_t*>(
        deadline,
        [host, port] { return httpAddrGetList(host.constData(), AF_UNSPEC, port.constData()); },
        [](http_addrlist_t* late) { httpAddrFreeList(late); }, list);
}

// Whether libcups finds queue among the printers it discovers on the network as well as the
// server's own: a job to one of those goes, libcups making a queue for it as it is sent.
// Asked on a thread of its own, of the same server.
Errand Discovered(const Server& server, const QByteArray& queue, const QDeadlineTimer& deadline,
                  bool* found) {
    const int browseMs = int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000));
    return OnItsOwnThread<bool>(
        deadline,
        [name = server.Name(), encryption = server.encryption, queue, browseMs] {
            cupsSetServer(name.constData());
            cupsSetEncryption(encryption);
            struct Look {
                QByteArray queue;
                bool found = false;
            } look{queue};
            cupsEnumDests(
                CUPS_DEST_FLAGS_NONE, browseMs, nullptr, 0, 0,
                [](void* data, unsigned flags, cups_dest_t* dest) -> int {
                    auto* l = static_cast<Look*>(data);
                    if (!(flags & CUPS_DEST_FLAGS_REMOVED) && dest->name &&
                        l->queue.compare(dest->name, Qt::CaseInsensitive) == 0)
                        l->found = true;
                    return l->found ? 0 : 1;
                },
                &look);
            return look.found;
        },
        {}, found);
}

// The reply's wait goes on until the question's deadline.
int BeforeDeadline(http_t*, void* data) {
    return static_cast<const QDeadlineTimer*>(data)->hasExpired() ? 0 : 1;
}

// The queue's "printer-is-accepting-jobs", asked on a connection of the question's own, each wait
// held to the question's deadline. The status libcups keeps for this thread is the answer's.
QueueAnswer Ask(const QByteArray& queue) {
    const Server server;
    const QDeadlineTimer deadline(kQuestionMs);
    http_addrlist_t* addresses = nullptr;
    const Errand looked = Addresses(server, deadline, &addresses);
    if (looked == Errand::Late) return QueueAnswer::NoAnswer;
    if (looked == Errand::NotStarted) return QueueAnswer::Unknown;
    if (!addresses) return QueueAnswer::Unreachable;
    http_t* http =
        httpConnect2(server.host.constData(), server.port, addresses, AF_UNSPEC, server.encryption,
                     1, int(std::max<qint64>(1, deadline.remainingTime())), nullptr);
    httpAddrFreeList(addresses);
    if (!http) return deadline.hasExpired() ? QueueAnswer::NoAnswer : QueueAnswer::Unreachable;
    httpSetTimeout(http, kReplyTickSeconds, BeforeDeadline, const_cast<QDeadlineTimer*>(&deadline));

    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", server.port,
                     "/printers/%s", queue.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-is-accepting-jobs");
    ipp_t* response = cupsDoRequest(http, request, "/");
    httpClose(http);
    if (!response) {
        if (deadline.hasExpired()) return QueueAnswer::NoAnswer;
        // The connection failed or broke under the question; any other failure says nothing of
        // the job.
        return cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? QueueAnswer::Unreachable
                                                                       : QueueAnswer::Unknown;
    }
    const ipp_status_t status = ippGetStatusCode(response);
    ipp_attribute_t* accepting =
        ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    const QueueAnswer answer = !Successful(status) || !accepting ? QueueAnswer::Unknown
                               : ippGetBoolean(accepting, 0)     ? QueueAnswer::Takes
                                                                 : QueueAnswer::Refuses;
    ippDelete(response);
    if (status != IPP_STATUS_ERROR_NOT_FOUND) return answer;
    bool found = false;
    if (Discovered(server, queue, deadline, &found) != Errand::Done || found)
        return QueueAnswer::Unknown;
    return QueueAnswer::NotFound;
}

// Runs send with libcups on this thread pointed at a server that cannot exist, so that a job
// handed over in it fails at once.
void SendNowhere(const std::function<void()>& send) {
    const NoPrintServerHere nowhere;
    send();
}

// A question aside never asks the user for a password: the server's refusal is its answer.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

// Qt's print support, loaded, sets its password box as libcups's on the thread that loads it:
// that must be the window's, never a question's thread, where a box cannot open. Loaded with no
// server to ask, it waits for nothing.
void LoadPrintSupportHere() {
    static bool loaded = false;
    if (loaded || !QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    loaded = true;
    const NoPrintServerHere nowhere;
    QPrinterInfo::availablePrinterNames();
}

Heard HeardOf(Errand errand) {
    switch (errand) {
    case Errand::Done:
        return Heard::Answered;
    case Errand::Late:
        return Heard::NoAnswer;
    case Errand::NotStarted:
        return Heard::NoThread;
    case Errand::Left:
        break;
    }
    return Heard::Left;
}

// Runs question on a thread of its own, its libcups pointed at the server this thread names, and
// waits for it a few seconds at most: with the job's turns where wait is given, else as any
// question asked aside waits, the window answering and Quit leaving it (named as name).
template <typename T>
Heard Aside(const QString& name, std::function<T()> question, std::function<void(T)> drop,
            T* answer, const JobWait* wait) {
    LoadPrintSupportHere();
    const Server server;
    std::function<T()> work = [name = server.Name(), encryption = server.encryption,
                               question = std::move(question)] {
        cupsSetServer(name.constData());
        cupsSetEncryption(encryption);
        cupsSetPasswordCB2(NoPassword, nullptr);
        return question();
    };
    if (wait) {
        return HeardOf(OnItsOwnThread<T>(QDeadlineTimer(kQuestionMs), std::move(work),
                                         std::move(drop), answer, [wait] {
                                             wait->turn();
                                             return wait->left();
                                         }));
    }
    struct Outcome {
        Errand errand = Errand::NotStarted;
        T value{};
    };
    const auto outcome = std::make_shared<Outcome>();
    if (RunAside(name, [outcome, work = std::move(work), drop = std::move(drop)] {
            outcome->errand = OnItsOwnThread<T>(QDeadlineTimer(kQuestionMs), work, drop,
                                                &outcome->value);
        }) == Asked::Left)
        return Heard::Left;
    if (outcome->errand == Errand::Done) *answer = outcome->value;
    return HeardOf(outcome->errand);
}

// The print server as the window names it while it waits.
QString ServerName() {
    return QString::fromLocal8Bit(cupsServer());
}

// The status libcups keeps for this thread is set to one no request of a job's ends with (a
// request refused before it was sent, for want of one): a status after the job that is not this
// one is the job's.
void MarkLastStatus() {
    cupsDoRequest(CUPS_HTTP_DEFAULT, nullptr, "/");
}

bool LastStatusMarked() {
    return cupsLastError() == IPP_STATUS_ERROR_INTERNAL &&
           qstrcmp(cupsLastErrorString(), std::strerror(EINVAL)) == 0;
}

} // namespace

bool TakesNothing(QueueAnswer answer) {
    return answer == QueueAnswer::Refuses || answer == QueueAnswer::NotFound ||
           answer == QueueAnswer::Unreachable || answer == QueueAnswer::NoAnswer;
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

NoPrintServerHere::NoPrintServerHere() {
    cupsSetServer(kNowhere);
}

NoPrintServerHere::~NoPrintServerHere() {
    // Read again as libcups reads it: CUPS_SERVER, client.conf or its default.
    cupsSetServer(nullptr);
}

Heard AskDefaultPrinter(std::optional<bool> landscape, Make make, DefaultSetup* setup) {
    // The hook as it is now: a question left behind may outlive a test's.
    const std::function<bool()> exists = hooks().printerExists;
    return Aside<DefaultSetup>(
        ServerName(),
        [exists, landscape, make] {
            DefaultSetup made;
            made.exists = exists && exists();
            if (make == Make::Never || (make == Make::IfExists && !made.exists)) return made;
            made.printer = NewPrinterSetup();
            if (landscape) SetLandscape(*made.printer, *landscape);
            made.facts = ReadPageFacts(*made.printer);
            return made;
        },
        {}, setup, nullptr);
}

Heard AskPrintServer() {
    bool answered = false;
    return Aside<bool>(
        ServerName(),
        [] {
            QPrinterInfo::availablePrinterNames();
            return true;
        },
        {}, &answered, nullptr);
}

void ToFileSetup(std::shared_ptr<QPrinter>& printer) {
    const NoPrintServerHere nowhere;
    if (!printer) printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
}

QString QueueName(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return {};
    return printer.printerName().section('/', 0, 0);
}

std::optional<QueueAnswer> QueueAcceptsJobs(const QString& queue, const JobWait* wait) {
    if (queue.isEmpty()) return QueueAnswer::Unknown;
    QueueAnswer answer = QueueAnswer::Unknown;
    switch (Aside<QueueAnswer>(
        queue, [name = queue.toLocal8Bit()] { return Ask(name); }, {}, &answer, wait)) {
    case Heard::Answered:
        return answer;
    case Heard::NoAnswer:
        return QueueAnswer::NoAnswer;
    case Heard::NoThread:
        return QueueAnswer::Unknown;
    case Heard::Left:
        break;
    }
    return std::nullopt;
}

std::optional<QueueAnswer> SendToQueue(const QString& queue, const std::function<void()>& send,
                                       const JobWait& wait) {
    // Qt's printing hands the job to CUPS as its painter ends and drops the answer. libcups keeps
    // the last status of each thread, and the painter ends on this one: a status of its own set
    // just before tells the job's after send. Whether the job is listed on the queue afterwards
    // would prove nothing: a server that keeps no job history drops a finished job at once.
    if (queue.isEmpty()) {
        send();
        return QueueAnswer::Unknown;
    }
    const std::optional<QueueAnswer> before = QueueAcceptsJobs(queue, &wait);
    // Handed to a server that did not answer, the job would hold the window a minute, and most
    // likely be lost all the same; one stopped meanwhile is not handed over.
    if (!before || *before == QueueAnswer::NoAnswer) {
        SendNowhere(send);
        return before;
    }
    MarkLastStatus();
    send();
    const ipp_status_t status = cupsLastError();
    if (Successful(status)) return QueueAnswer::Takes;
    if (TakesNothing(*before)) return before;
    // The job left no status of its own: nothing says what became of it.
    if (LastStatusMarked()) return QueueAnswer::Unknown;
    // libcups's own status where the server's answer never came: the connection broke or timed
    // out under the job. Its request may have reached the queue whole, and libcups may even have
    // sent it again: it may print.
    if (status == IPP_STATUS_ERROR_INTERNAL) return QueueAnswer::JobUnanswered;
    // The queue or its server may have gone meanwhile. Stopped meanwhile, the job's failure is
    // what is known.
    const QueueAnswer after = QueueAcceptsJobs(queue, &wait).value_or(QueueAnswer::Refuses);
    // No connection could be made (again) for the job: nothing of it reached a server that is
    // gone; one that is still there may hold what reached it before.
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return after == QueueAnswer::Unreachable ? after : QueueAnswer::JobUnanswered;
    // The server answered the job with a refusal.
    return TakesNothing(after) ? after : QueueAnswer::Refuses;
}

} // namespace platform
