#include "platform/Printing.h"

#include "platform/System.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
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

enum class Errand { Done, Late, NotStarted };

// Runs work on a thread of its own and waits for it until deadline. Work still under way then is
// left to end on its own: it touches nothing but what it was given, and drop frees what it
// brings too late.
template <typename T>
Errand OnItsOwnThread(const QDeadlineTimer& deadline, std::function<T()> work,
                      std::function<void(T)> drop, T* result) {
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
    shared->came.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
                            [&shared] { return shared->value.has_value(); });
    if (!shared->value) {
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

// Runs send with libcups on this thread pointed at a server that cannot exist (a path under a
// file), so that a job handed over in it fails at once; the server is read again after.
void SendNowhere(const std::function<void()>& send) {
    cupsSetServer("/dev/null/none");
    const auto back = qScopeGuard([] { cupsSetServer(nullptr); });
    send();
}

} // namespace

bool TakesNothing(QueueAnswer answer) {
    return answer == QueueAnswer::Refuses || answer == QueueAnswer::NotFound ||
           answer == QueueAnswer::Unreachable || answer == QueueAnswer::NoAnswer;
}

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
    return Ask(queue.toLocal8Bit());
}

QueueAnswer SendToQueue(const QString& queue, const std::function<void()>& send) {
    // Qt's printing hands the job to CUPS as its painter ends and drops the answer. libcups keeps
    // the last status of each thread, and the painter ends on this one: the question just before
    // leaves a status of its own, so any other after send is the job's. Whether the job is listed
    // on the queue afterwards would prove nothing: a server that keeps no job history drops a
    // finished job at once.
    if (queue.isEmpty()) {
        send();
        return QueueAnswer::Unknown;
    }
    const QueueAnswer before = QueueAcceptsJobs(queue);
    // Handed to a server that did not answer, the job would hold the window a minute, and most
    // likely be lost all the same.
    if (before == QueueAnswer::NoAnswer) {
        SendNowhere(send);
        return before;
    }
    // The server answered, or its answer is a failure the job's success would replace.
    const bool answered = Successful(cupsLastError());
    send();
    const bool failed = !Successful(cupsLastError());
    if (!failed)
        return answered || TakesNothing(before) ? QueueAnswer::Takes : QueueAnswer::Unknown;
    if (TakesNothing(before)) return before;
    // A failure the question before left cannot be told from the job's.
    if (!answered) return QueueAnswer::Unknown;
    // The job failed: the queue or its server may have gone meanwhile; else the queue refused it.
    const QueueAnswer after = QueueAcceptsJobs(queue);
    return TakesNothing(after) ? after : QueueAnswer::Refuses;
}

} // namespace platform
