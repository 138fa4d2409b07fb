#include "platform/Printing.h"

#include "platform/AskAside.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

// A connection of the program's own to the server, every wait of it held to deadline; nullptr
// with why (Unreachable, NoAnswer, or Unknown where no thread could look the name up) where none
// could be made.
http_t* Connect(const Server& server, const QDeadlineTimer& deadline, QueueAnswer* why) {
    http_addrlist_t* addresses = nullptr;
    const Errand looked = Addresses(server, deadline, &addresses);
    *why = looked == Errand::Late         ? QueueAnswer::NoAnswer
           : looked == Errand::NotStarted ? QueueAnswer::Unknown
                                          : QueueAnswer::Unreachable;
    if (!addresses) return nullptr;
    http_t* http =
        httpConnect2(server.host.constData(), server.port, addresses, AF_UNSPEC, server.encryption,
                     1, int(std::max<qint64>(1, deadline.remainingTime())), nullptr);
    httpAddrFreeList(addresses);
    if (!http && deadline.hasExpired()) *why = QueueAnswer::NoAnswer;
    if (http)
        httpSetTimeout(http, kReplyTickSeconds, BeforeDeadline,
                       const_cast<QDeadlineTimer*>(&deadline));
    return http;
}

// Attributes of what path names on the server ("/printers/name", "/jobs/number", by its
// uriName), asked on a connection of the question's own, every wait of it held to deadline; the
// server's response, or nullptr where none came, with why where no connection could be made
// (noConnection). The status libcups keeps for this thread is the answer's.
ipp_t* AskAttribute(const Server& server, const QDeadlineTimer& deadline, ipp_op_t operation,
                    const char* uriName, const QByteArray& path,
                    std::initializer_list<const char*> attributes,
                    std::optional<QueueAnswer>* noConnection) {
    QueueAnswer why = QueueAnswer::Unknown;
    http_t* http = Connect(server, deadline, &why);
    if (!http) {
        *noConnection = why;
        return nullptr;
    }
    ipp_t* request = ippNewRequest(operation);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", server.port,
                     "%s", path.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(attributes.size()), nullptr, attributes.begin());
    ipp_t* response = cupsDoRequest(http, request, "/");
    httpClose(http);
    return response;
}

// The queue's "printer-is-accepting-jobs", asked on a connection of the question's own, each wait
// held to the question's deadline. The status libcups keeps for this thread is the answer's.
QueueAnswer Ask(const QByteArray& queue) {
    const Server server;
    const QDeadlineTimer deadline(kQuestionMs);
    std::optional<QueueAnswer> noConnection;
    ipp_t* response =
        AskAttribute(server, deadline, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri",
                     "/printers/" + queue, {"printer-is-accepting-jobs"}, &noConnection);
    if (noConnection) return *noConnection;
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

// How long a print server may take nothing of a job being sent, nor answer it, before the job is
// given up: a server that answers takes a piece of it in well under a second.
constexpr qint64 kSendSilenceMs = 15000;
// The job's document goes out in pieces of this size.
constexpr qsizetype kSendPiece = 64 * 1024;

// What the window and the thread that sends a job share.
struct Sending {
    std::atomic<bool> stop{false};   // the user left: send nothing more, call the job back
    std::atomic<qint64> moved{0};    // when the server last took or gave something
    std::atomic<bool> gaveUp{false}; // the server stayed silent past the bound
    std::atomic<int> job{0};         // the job's number on the queue, once made
    void Moved() { moved = QDateTime::currentMSecsSinceEpoch(); }
};

// The wait of a job's connection goes on while the server took something of late, and the user
// did not leave.
int WhileTheServerMoves(http_t*, void* data) {
    auto* sending = static_cast<Sending*>(data);
    if (sending->stop) return 0;
    if (QDateTime::currentMSecsSinceEpoch() - sending->moved > kSendSilenceMs) {
        sending->gaveUp = true;
        return 0;
    }
    return 1;
}

// An answer of the server's own, not libcups's for an answer that never came (the connection
// broke or timed out, or could not be made again).
bool Answered(ipp_status_t status) {
    return status != IPP_STATUS_ERROR_INTERNAL && status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

// What the queue says of job id now, asked on a connection of the question's own: Takes where
// it holds, prints or printed it with its document, NoAnswer where its document never came whole
// (it waits for one, and will never print), Refuses where it was cancelled or aborted,
// JobUnanswered where it cannot say.
QueueAnswer JobStands(const Server& server, int id) {
    std::optional<QueueAnswer> noConnection;
    ipp_t* response = AskAttribute(server, QDeadlineTimer(kQuestionMs), IPP_OP_GET_JOB_ATTRIBUTES,
                                   "job-uri", "/jobs/" + QByteArray::number(id),
                                   {"job-state", "number-of-documents"}, &noConnection);
    if (!response) return QueueAnswer::JobUnanswered;
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state ? ippGetInteger(state, 0) : 0;
    ipp_attribute_t* documents = ippFindAttribute(response, "number-of-documents", IPP_TAG_INTEGER);
    const bool noDocument = documents && ippGetInteger(documents, 0) == 0;
    ippDelete(response);
    if (noDocument && value >= IPP_JSTATE_PENDING && value <= IPP_JSTATE_STOPPED)
        return QueueAnswer::NoAnswer;
    switch (value) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_COMPLETED:
        return QueueAnswer::Takes;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        return QueueAnswer::Refuses;
    default:
        return QueueAnswer::JobUnanswered;
    }
}

// Calls job id back, on a connection of its own: std::nullopt where it will not print, else
// what the queue says of it.
std::optional<QueueAnswer> CallBack(const Server& server, const QByteArray& queue, int id) {
    const QDeadlineTimer deadline(kQuestionMs);
    QueueAnswer why = QueueAnswer::NoAnswer;
    if (http_t* http = Connect(server, deadline, &why)) {
        const ipp_status_t status = cupsCancelJob2(http, queue.constData(), id, 0);
        httpClose(http);
        if (Successful(status)) return std::nullopt;
    }
    const QueueAnswer stands = JobStands(server, id);
    if (stands == QueueAnswer::Refuses || stands == QueueAnswer::NoAnswer) return std::nullopt;
    return stands;
}

// The outcome of a send, on its thread; std::nullopt: stopped, nothing will print.
struct SendOutcome {
    std::optional<QueueAnswer> answer;
};

// Hands job to its queue: the job made, its document sent a piece at a time, then its answer.
SendOutcome SendJob(const Server& server, const QueueJob& job,
                    const std::shared_ptr<Sending>& sending) {
    const QByteArray queue = job.queue.toLocal8Bit();
    const QByteArray title = job.title.toUtf8();
    QueueAnswer why = QueueAnswer::NoAnswer;
    const QDeadlineTimer connecting(kQuestionMs);
    http_t* http = Connect(server, connecting, &why);
    if (!http) return {why == QueueAnswer::Unknown ? QueueAnswer::NoAnswer : why};
    const auto closed = qScopeGuard([&http] {
        if (http) httpClose(http);
    });
    sending->Moved();
    // The question's deadline is over once connected: the server's silence bounds the job.
    httpSetTimeout(http, kReplyTickSeconds, WhileTheServerMoves, sending.get());
    std::vector<cups_option_t> options;
    for (const auto& [name, value] : job.options)
        options.push_back(
            {const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
    const int id = cupsCreateJob(http, queue.constData(), title.constData(), int(options.size()),
                                 options.empty() ? nullptr : options.data());
    sending->job = id;
    if (id == 0) {
        if (sending->stop) return {};
        // No document follows: nothing will print, whatever the server made of the request.
        const ipp_status_t status = cupsLastError();
        if (sending->gaveUp || !Answered(status)) return {QueueAnswer::NoAnswer};
        return {QueueAnswer::Refuses};
    }
    // Stopped, or the document not sent whole: the job is called back, the connection that
    // carried part of it dropped first.
    const auto callBack = [&]() -> SendOutcome {
        httpClose(http);
        http = nullptr;
        return {CallBack(server, queue, id)};
    };
    if (sending->stop) return callBack();
    bool whole = cupsStartDocument(http, queue.constData(), id, title.constData(), CUPS_FORMAT_PDF,
                                   1) == HTTP_STATUS_CONTINUE;
    std::vector<char> piece(kSendPiece);
    while (whole && !sending->stop) {
        const ssize_t got = ::read(job.document, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        sending->Moved();
        whole = cupsWriteRequestData(http, piece.data(), size_t(got)) == HTTP_STATUS_CONTINUE;
    }
    if (sending->stop || !whole) {
        const SendOutcome back = callBack();
        if (sending->stop || !back.answer) return back;
        // The queue has a job whose document did not reach it whole: it will never print.
        return {sending->gaveUp ? QueueAnswer::NoAnswer : QueueAnswer::Refuses};
    }
    sending->Moved();
    const ipp_status_t status = cupsFinishDocument(http, queue.constData());
    if (Successful(status)) return {QueueAnswer::Takes};
    if (sending->stop) return callBack();
    // The server refused the document.
    if (!sending->gaveUp && Answered(status)) return {QueueAnswer::Refuses};
    // The whole document went out and its answer never came: the queue says what it holds. A
    // job still without its document is called back: it would wait for one in vain.
    const QueueAnswer stands = JobStands(server, id);
    if (stands == QueueAnswer::NoAnswer) CallBack(server, queue, id);
    return {stands};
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

QList<std::pair<QByteArray, QByteArray>> JobOptions(const QPrinter& printer) {
    // As Qt's own printing hands a job to CUPS.
    QList<std::pair<QByteArray, QByteArray>> options;
    const auto add = [&options](const QByteArray& name, const QByteArray& value) {
        options.append({name, value});
    };
    const QPageLayout layout = printer.pageLayout();
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    add("media", layout.pageSize().key().toLocal8Bit());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies()) add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (!portrait) add("landscape", "");
    // The print system's own options the dialog chose (the pages the server picks, pages per
    // sheet, the queue's options), as pairs of name and value under the key Qt's CUPS printing
    // keeps them (its PPK_CupsOptions), read through the engine's public accessor.
    constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    if (QPrintEngine* engine = printer.printEngine()) {
        const QStringList chosen = engine->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            add(chosen.at(i).toLocal8Bit(), chosen.at(i + 1).toLocal8Bit());
    }
    return options;
}

std::optional<QueueAnswer> SendToQueue(QueueJob job, const JobWait& wait) {
    int document = std::exchange(job.document, -1);
    const auto closed = qScopeGuard([&document] {
        if (document >= 0) ::close(document);
    });
    // A server that does not answer the question now would be handed a job it may never take;
    // one stopped meanwhile is handed nothing.
    const std::optional<QueueAnswer> before = QueueAcceptsJobs(job.queue, &wait);
    if (!before || *before == QueueAnswer::NoAnswer || TakesNothing(*before)) return before;

    LoadPrintSupportHere();
    const Server server;
    const auto sending = std::make_shared<Sending>();
    // The thread reads the document and closes it: the window may leave it before it ends.
    job.document = std::exchange(document, -1);
    std::function<SendOutcome()> work = [name = server.Name(), encryption = server.encryption,
                                         server, job, sending] {
        const auto closed = qScopeGuard([&job] { ::close(job.document); });
        cupsSetServer(name.constData());
        cupsSetEncryption(encryption);
        cupsSetPasswordCB2(NoPassword, nullptr);
        return SendJob(server, job, sending);
    };
    SendOutcome outcome;
    // The window turns while the job goes; the send ends itself when the server falls silent.
    // Left by the user, it calls the job back and says what became of it: that is waited for as
    // long as its questions may take, then the job is told as the queue may hold it.
    QDeadlineTimer stopped(QDeadlineTimer::Forever);
    const Errand errand = OnItsOwnThread<SendOutcome>(
        QDeadlineTimer(QDeadlineTimer::Forever), std::move(work), {}, &outcome, [&] {
            wait.turn();
            if (!sending->stop && wait.left()) {
                sending->stop = true;
                stopped.setRemainingTime(3 * kQuestionMs);
            }
            return stopped.hasExpired();
        });
    if (errand == Errand::NotStarted) {
        ::close(job.document);
        return QueueAnswer::Unknown;
    }
    if (errand != Errand::Done)
        return sending->job ? std::optional(QueueAnswer::JobUnanswered) : std::nullopt;
    std::optional<QueueAnswer> answer = outcome.answer;
    if (!answer) return answer;
    if (TakesNothing(*answer) && *answer != QueueAnswer::NoAnswer) {
        // The queue or its server may have gone meanwhile.
        const QueueAnswer after = QueueAcceptsJobs(job.queue, &wait).value_or(*answer);
        if (after == QueueAnswer::NotFound || after == QueueAnswer::Unreachable) return after;
    }
    return answer;
}

} // namespace platform
