/*
 * Runs a private CUPS server for print tests: a cupsd whose settings, spool and logs all live in a
 * temporary folder, reachable only through a Unix socket in that folder. CUPS's command-line tools
 * are pointed at that socket to add queues and classes, switch them on or off and count their
 * jobs. SilentServer is a socket that takes connections but never answers them. JobProxy runs a
 * thread that relays each connection between the program and a server socket, reading the
 * program's HTTP requests far enough to find IPP job operations. A job meets the chosen fate:
 * refused, cut off with an HTTP error, frozen, or taken by the server with its answer thrown away.
 */
#include "support/PrivateCups.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

// kToolMs bounds each tool run and each wait for the server to stop; kStartMs bounds both the
// start of cupsd and the wait until it answers.
constexpr int kToolMs = 10000;
constexpr int kStartMs = 10000;

// A socket's name holds at most 107 bytes: a long TMPDIR gives way to /tmp.
QString FolderTemplate() {
    // The 16 bytes leave room for the socket names added later, the longest being "/silent.sock"
    // at 12. With a temp path of "/tmp" the total is 4 + 21 + 16 = 41, so the temp path is kept.
    const QString name = "/lumivane-cups-XXXXXX";
    const QString temp = QDir::tempPath();
    return (temp.size() + name.size() + 16 < 100 ? temp : QString("/tmp")) + name;
}

// CUPS's tools and server, which an ordinary user's PATH may lack (/usr/sbin).
QString Program(const QString& name) {
    // The fixed folders are searched only when PATH finds nothing. An empty result makes Tool fail
    // with ok false.
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
               ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin"})
               : found;
}

bool Write(const QString& path, const QString& text) {
    // True only when every UTF-8 byte of text was written.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A socket listening at path, or -1.
int ListenAt(const QString& path) {
    // The zeroed address keeps a terminating NUL. A name of 108 bytes or more is refused rather
    // than cut.
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= int(sizeof address.sun_path)) return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, 64) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

} // namespace

// Each failing step sets m_error and returns, so the later steps, including starting the server,
// do not run.
PrivateCups::PrivateCups() : m_folder(FolderTemplate()) {
    if (!m_folder.isValid()) {
        m_error = "no temporary folder for the print server";
        return;
    }
    const QDir here(m_folder.path());
    // These are the four folders that cups-files.conf names below; whether mkpath succeeds is not
    // checked.
    for (const char* sub : {"spool", "cache", "state", "temp"})
        here.mkpath(sub);
    // Anyone who reaches the socket may do anything: only this test can, the folder being its
    // own. Finished jobs stay listed, so a test counts every job a queue took.
    const QString server = QString("Listen %1\n"
                                   "Browsing No\n"
                                   "BrowseLocalProtocols none\n"
                                   "DefaultShared No\n"
                                   "WebInterface No\n"
                                   "LogLevel warn\n"
                                   "ErrorPolicy abort-job\n"
                                   "PreserveJobHistory Yes\n"
                                   "DefaultAuthType None\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                   "  </Limit>\n</Policy>\n")
                               .arg(Socket());
    // Every root, log and spool lies inside the test's folder. FileDevice Yes lets a queue print
    // to a file: URI, which AddQueue uses.
    const QString files = QString("ServerRoot %1\n"
                                  "RequestRoot %1/spool\n"
                                  "CacheDir %1/cache\n"
                                  "StateDir %1/state\n"
                                  "TempDir %1/temp\n"
                                  "ErrorLog %1/error_log\n"
                                  "AccessLog %1/access_log\n"
                                  "PageLog %1/page_log\n"
                                  "Printcap %1/printcap\n"
                                  "FileDevice Yes\n")
                              .arg(here.path());
    // Both files must exist before cupsd starts, since its arguments name them.
    if (!Write(here.filePath("cupsd.conf"), server) ||
        !Write(here.filePath("cups-files.conf"), files)) {
        m_error = "the print server's settings could not be written in " + here.path();
        return;
    }
    const QString cupsd = Program("cupsd");
    if (cupsd.isEmpty()) {
        m_error = "no cupsd (Debian's cups-daemon)";
        return;
    }
    // -f keeps cupsd in the foreground, so the QProcess tracks the server itself and Stop can end
    // it.
    m_server.setProgram(cupsd);
    m_server.setArguments(
        {"-f", "-c", here.filePath("cupsd.conf"), "-s", here.filePath("cups-files.conf")});
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // The merged output goes to the file "output", which Log reads back.
    m_server.setStandardOutputFile(here.filePath("output"));
    // Should the test die, the server goes with it.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.start();
    // waitForStarted only shows that the program ran; whether it serves is checked below.
    if (!m_server.waitForStarted(kStartMs)) {
        m_error = "cupsd did not start: " + m_server.errorString();
        return;
    }
    // It answers once its socket takes a question.
    const QDeadlineTimer deadline(kStartMs);
    // The ok flag is not needed, since only the exact English reply counts; Tool sets LC_ALL=C so
    // that the reply is English.
    const auto answers = [this] {
        bool ok = false;
        return Tool(Program("lpstat"), {"-r"}, &ok).trimmed() == "scheduler is running";
    };
    // The server is asked every 50 ms until it answers, exits, or the deadline passes. The log
    // goes into the error so a test can show why.
    while (!answers()) {
        if (m_server.state() != QProcess::Running || deadline.hasExpired()) {
            m_error = "the print server never answered:\n" + Log();
            return;
        }
        QThread::msleep(50);
    }
}

PrivateCups::~PrivateCups() {
    Stop();
}

void PrivateCups::Stop() {
    // Returns at once when the server is not running, so calling Stop again, and then from the
    // destructor, does nothing. The server is sent terminate first and is killed only if it has
    // not finished within kToolMs.
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.terminate();
    if (!m_server.waitForFinished(kToolMs)) {
        m_server.kill();
        m_server.waitForFinished(kToolMs);
    }
}

// This is the same path the Listen line in cupsd.conf names.
QString PrivateCups::Socket() const {
    return QDir(m_folder.path()).filePath("cups.sock");
}

bool PrivateCups::AddQueue(const QString& name) const {
    // A raw queue: CUPS 2.4 warns that they go one day, but needs no driver and no network.
    return Ok(Program("lpadmin"), {"-p", name, "-E", "-v", "file:///dev/null", "-m", "raw"});
}

bool PrivateCups::RemoveQueue(const QString& name) const {
    return Ok(Program("lpadmin"), {"-x", name});
}

bool PrivateCups::AddClass(const QString& name, const QString& queue) const {
    // lpadmin -c puts queue into the class name, making the class when it does not exist. The &&
    // stops at the first tool that fails.
    return Ok(Program("lpadmin"), {"-p", queue, "-c", name}) && Ok(Program("cupsenable"), {name}) &&
           Ok(Program("cupsaccept"), {name});
}

bool PrivateCups::SetAccepting(const QString& name, bool accepting) const {
    return Ok(Program(accepting ? "cupsaccept" : "cupsreject"), {name});
}

bool PrivateCups::SetEnabled(const QString& name, bool enabled) const {
    return Ok(Program(enabled ? "cupsenable" : "cupsdisable"), {name});
}

// PreserveJobHistory keeps finished jobs, so this count includes completed ones.
int PrivateCups::Jobs(const QString& name) const {
    return Listed(name, "all");
}

int PrivateCups::JobsToPrint(const QString& name) const {
    return Listed(name, "not-completed");
}

// lpstat -o prints one line per job, so two lines give 2. An empty name lists the jobs of every
// queue. -1 on failure keeps a failed lpstat apart from an empty queue.
int PrivateCups::Listed(const QString& name, const QString& which) const {
    bool ok = false;
    QStringList arguments{"-W", which, "-o"};
    if (!name.isEmpty()) arguments << name;
    const QString listed = Tool(Program("lpstat"), arguments, &ok);
    if (!ok) qWarning().noquote() << "lpstat failed:" << listed;
    return ok ? int(listed.split('\n', Qt::SkipEmptyParts).size()) : -1;
}

// Changes the environment of the whole process. cupsSetServer(nullptr) drops libcups's chosen
// server so that it reads CUPS_SERVER again.
void PrivateCups::Use(const QString& socket) {
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    cupsSetServer(nullptr);
}

// ok is false for an empty program, a timeout, a crash or a nonzero exit. The output is still
// returned on a nonzero exit so callers can show it.
QString PrivateCups::Tool(const QString& program, QStringList arguments, bool* ok) const {
    *ok = false;
    if (program.isEmpty()) return {};
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // Its words in English, whatever the machine's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    tool.setProcessEnvironment(environment);
    // Prepended in reverse order, so the arguments begin "-h <socket>" and every tool talks to
    // this server.
    arguments.prepend(Socket());
    arguments.prepend("-h");
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolMs)) {
        tool.kill();
        tool.waitForFinished(kToolMs);
        return {};
    }
    const QString output = QString::fromLocal8Bit(tool.readAll());
    *ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return output;
}

bool PrivateCups::Ok(const QString& program, const QStringList& arguments) const {
    bool ok = false;
    const QString output = Tool(program, arguments, &ok);
    if (!ok) qWarning().noquote() << program << arguments.join(' ') << "failed:" << output;
    return ok;
}

// The server's merged output, then its error_log; a file that cannot be opened adds nothing.
QString PrivateCups::Log() const {
    QString log;
    for (const char* name : {"output", "error_log"}) {
        QFile file(QDir(m_folder.path()).filePath(name));
        if (file.open(QIODevice::ReadOnly)) log += QString::fromLocal8Bit(file.readAll());
    }
    return log;
}

// The socket is bound and listening but never accepted, so a connect succeeds and then no answer
// ever comes.
SilentServer::SilentServer() : m_folder(FolderTemplate()) {
    if (m_folder.isValid()) m_socket = ListenAt(Socket());
}

SilentServer::~SilentServer() {
    if (m_socket >= 0) ::close(m_socket);
}

QString SilentServer::Socket() const {
    return QDir(m_folder.path()).filePath("silent.sock");
}

namespace {

// Longer than any test lives: a proxy left running ends by itself.
constexpr auto kProxyLifetime = std::chrono::minutes(5);

// IPP's operations that hand a job over.
constexpr int kPrintJob = 0x0002;
constexpr int kCreateJob = 0x0005;
constexpr int kSendDocument = 0x0006;

// Loops over partial sends and retries after EINTR. MSG_NOSIGNAL turns a closed peer into a
// failure instead of SIGPIPE. A send of 0 bytes also counts as failure.
bool SendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// Setting -1 makes a second Close harmless and lets Run test a side as closed.
void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The same length rule as ListenAt; -1 when the path is too long or nothing listens.
int ConnectTo(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= int(sizeof address.sun_path)) return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tag byte, then a two-byte big-endian name length, the name, a two-byte value length and the
// value. "en" is preceded by 0x00 0x02.
void AddAttribute(QByteArray& ipp, char tag, const QByteArray& name, const QByteArray& value) {
    ipp += tag;
    ipp += char(name.size() >> 8);
    ipp += char(name.size() & 0xff);
    ipp += name;
    ipp += char(value.size() >> 8);
    ipp += char(value.size() & 0xff);
    ipp += value;
}

// An HTTP answer carrying an IPP response of status to the request whose id is given.
QByteArray Refusal(int status, const QByteArray& requestId) {
    // IPP version 2.0, then the status in two big-endian bytes (0x0400 gives 0x04 0x00), then the
    // request's own four-byte id so the reply matches the request. The error travels in the IPP
    // status under HTTP 200.
    QByteArray ipp;
    ipp += char(2);
    ipp += char(0);
    ipp += char(status >> 8);
    ipp += char(status & 0xff);
    ipp += requestId;
    ipp += char(0x01); // operation attributes
    AddAttribute(ipp, 0x47, "attributes-charset", "utf-8");
    AddAttribute(ipp, 0x48, "attributes-natural-language", "en");
    AddAttribute(ipp, 0x41, "status-message", "The job is not taken.");
    ipp += char(0x03); // end of attributes
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/ipp\r\n"
           "Content-Length: " +
           QByteArray::number(ipp.size()) + "\r\n\r\n" + ipp;
}

} // namespace

// One connection of the program's, and the one it opened on the server; the request the program
// is sending, read as HTTP so that its IPP operation is known.
struct JobProxy::Connection {
    int client = -1;
    int server = -1;
    // The request is parsed byte by byte or span by span as its bytes arrive, across recv calls,
    // so a head or chunk size split between reads still parses.
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailer };
    Phase phase = Phase::Head;
    QByteArray line;  // the head, a chunk's size or a trailer's line so far
    qint64 left = 0;  // of the body or the chunk
    QByteArray start; // the body's first eight bytes: version, operation, request id
    // Set once the request's operation is read and is one this fate applies to.
    bool job = false;
    bool answerKept = false; // the server's bytes go nowhere
    bool toServer = true;    // the request's bytes go on to the server
    bool frozen = false;     // nothing more happens on it
};

// m_thread starts only when the wake pipe and the listening socket both exist; otherwise it stays
// unjoinable and the destructor only closes descriptors.
JobProxy::JobProxy(const QString& server, Fate fate, int status)
    : m_server(QFile::encodeName(server)), m_fate(fate), m_status(status),
      m_folder(FolderTemplate()) {
    if (!m_folder.isValid() || ::pipe2(m_wake, O_CLOEXEC) != 0) return;
    m_socket = ListenAt(Socket());
    if (m_socket >= 0) m_thread = std::thread([this] { Run(); });
}

JobProxy::~JobProxy() {
    // A byte in the wake pipe marks watched[0], which ends Run's loop. The join comes before the
    // descriptors Run uses are closed.
    if (m_thread.joinable()) {
        const char stop = 1;
        while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    Close(m_socket);
    Close(m_wake[0]);
    Close(m_wake[1]);
}

QString JobProxy::Socket() const {
    return QDir(m_folder.path()).filePath("proxy.sock");
}

void JobProxy::Run() {
    std::list<Connection> connections;
    const auto until = std::chrono::steady_clock::now() + kProxyLifetime;
    // The program's bytes of one request, as they come: each passed on while the request goes to
    // the server; a job's met its fate once its operation is read.
    const bool lost = m_fate == Fate::AnswerLost || m_fate == Fate::DocumentAnswerLost;
    // lost means the job still reaches the server whole and only its answer is withheld.
    const auto fromClient = [this, lost](Connection& c, const char* data, qsizetype size) {
        if (c.frozen) return;
        QByteArray out;
        bool ended = false; // a job's request, whole
        // Consumed bytes are queued for the server while toServer holds and are dropped after it
        // is cleared.
        const auto take = [&](qsizetype count) {
            if (c.toServer) out.append(data, count);
            data += count;
            size -= count;
        };
        const auto bodyBytes = [&](qsizetype most) {
            // Byte by byte until the operation is known, then as they come.
            const qsizetype count = c.start.size() < 8 ? 1 : most;
            if (c.start.size() < 8) {
                c.start += *data;
                if (c.start.size() == 8) {
                    // Bytes 0–1 are the version and 4–7 the request id. Operation bytes 0x00 0x05
                    // give Create-Job.
                    const int operation = (uchar(c.start[2]) << 8) | uchar(c.start[3]);
                    // Under the Document fates a Create-Job passes untouched, so the Send-Document
                    // carrying the file is the one that meets the fate.
                    c.job = operation == kPrintJob || operation == kSendDocument ||
                            (operation == kCreateJob && m_fate != Fate::DocumentAnswerLost &&
                             m_fate != Fate::DocumentFrozen);
                    if (c.job) ++m_jobs;
                    // The whole request still goes to the server, but the server's answer is not
                    // relayed and its connection outlives the client's.
                    if (c.job && lost) c.answerKept = true;
                    // The server gets everything up to the eighth body byte and then end of file,
                    // so it never receives the job. The rest of the request is read and dropped.
                    if (c.job && !lost) {
                        take(count);
                        SendAll(c.server, out.constData(), out.size());
                        out.clear();
                        Close(c.server);
                        c.toServer = false;
                        return count;
                    }
                }
            }
            take(count);
            return count;
        };
        // A non-job request resets the parser for the next request on the same connection. A job's
        // end stops parsing so its fate can be applied.
        const auto requestEnds = [&] {
            if (c.job) {
                ended = true;
                return;
            }
            c.phase = Connection::Phase::Head;
            c.line.clear();
            c.start.clear();
        };
        while (size > 0 && !ended) {
            switch (c.phase) {
            case Connection::Phase::Head: {
                c.line += *data;
                take(1);
                if (!c.line.endsWith("\r\n\r\n")) break;
                const QByteArray head = c.line.toLower();
                c.line.clear();
                const bool chunked = head.contains("transfer-encoding: chunked");
                c.left = 0;
                // 15 is the length of "content-length:", so "content-length: 120\r\n" gives 120.
                // Chunked encoding takes precedence over a length.
                const qsizetype at = head.indexOf("content-length:");
                if (at >= 0) {
                    const qsizetype end = head.indexOf("\r\n", at);
                    c.left = head.mid(at + 15, end - at - 15).trimmed().toLongLong();
                }
                c.phase = chunked      ? Connection::Phase::ChunkSize
                          : c.left > 0 ? Connection::Phase::Body
                                       : Connection::Phase::Head;
                // A request with no body is complete once its head is read.
                if (c.phase == Connection::Phase::Head) requestEnds();
                break;
            }
            case Connection::Phase::Body:
                // bodyBytes may take a single byte while the IPP header is short; the loop then
                // comes back for the rest.
                c.left -= bodyBytes(std::min<qint64>(c.left, size));
                if (c.left == 0) requestEnds();
                break;
            case Connection::Phase::ChunkSize:
                c.line += *data;
                take(1);
                if (!c.line.endsWith("\r\n")) break;
                // The hex size before any extension: "1f4\r\n" gives 500. A zero size leads to the
                // trailer.
                c.left = c.line.split(';').first().trimmed().toLongLong(nullptr, 16);
                c.line.clear();
                c.phase = c.left > 0 ? Connection::Phase::ChunkData : Connection::Phase::Trailer;
                break;
            case Connection::Phase::ChunkData:
                c.left -= bodyBytes(std::min<qint64>(c.left, size));
                if (c.left == 0) {
                    // Two bytes for the CRLF that closes each chunk's data.
                    c.phase = Connection::Phase::ChunkDataEnd;
                    c.left = 2;
                }
                break;
            case Connection::Phase::ChunkDataEnd:
                take(1);
                if (--c.left == 0) c.phase = Connection::Phase::ChunkSize;
                break;
            case Connection::Phase::Trailer:
                c.line += *data;
                take(1);
                // An empty line ends the trailer and the request; other trailer lines are
                // forwarded and discarded.
                if (c.line == "\r\n") {
                    c.line.clear();
                    requestEnds();
                } else if (c.line.endsWith("\r\n")) {
                    c.line.clear();
                }
                break;
            }
        }
        // A failed forward ends the client side; the server side is closed when it next reports
        // end of file or error.
        if (c.toServer && !out.isEmpty() && !SendAll(c.server, out.constData(), out.size())) {
            Close(c.client);
            return;
        }
        if (!ended) return;
        // Frozen: the request was read whole and nothing more happens on its connection.
        if (m_fate == Fate::Frozen || m_fate == Fate::DocumentFrozen) {
            // Both sockets stay open and no answer is sent, so the program waits until it gives up
            // or the proxy ends.
            c.frozen = true;
            return;
        }
        // Refused sends an IPP status with the request's id taken from start bytes 4–7. Other
        // fates send only an HTTP status line. Under the lost fates nothing is sent, and the
        // client is just closed.
        if (!lost) {
            const QByteArray answer =
                m_fate == Fate::Refused
                    ? Refusal(m_status, c.start.mid(4, 4))
                    : "HTTP/1.1 " + QByteArray::number(m_status) +
                          " Error\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
            SendAll(c.client, answer.constData(), answer.size());
        }
        // The server's answer, if any, is read and dropped until it closes.
        Close(c.client);
    };

    for (;;) {
        // The watch list is rebuilt each turn: index 0 is the wake pipe, index 1 the listening
        // socket, then each connection's open sides.
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_socket, POLLIN, 0}};
        for (const Connection& c : connections) {
            if (c.client >= 0) watched.push_back({c.client, POLLIN, 0});
            if (c.server >= 0) watched.push_back({c.server, POLLIN, 0});
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // The five-minute deadline ends the thread; poll never waits past it.
        if (left.count() <= 0) break;
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // Any event on the wake pipe, a hangup included, stops the loop.
        if (ready < 0 || watched[0].revents) break;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Connection c;
                c.client = client;
                // Each accepted client gets its own server connection. When the server cannot be
                // reached, the client is closed at once.
                c.server = ConnectTo(m_server);
                if (c.server < 0)
                    Close(c.client);
                else
                    connections.push_back(c);
            }
        }
        // Hangup and error count as ready so that recv sees the end. A connection accepted this
        // turn is not in watched and waits for the next turn.
        const auto readyFd = [&watched](int fd) {
            for (const pollfd& p : watched)
                if (p.fd == fd) return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            return false;
        };
        char buffer[65536];
        for (Connection& c : connections) {
            if (c.client >= 0 && readyFd(c.client)) {
                const ssize_t got = ::recv(c.client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    Close(c.client);
                    // A kept answer leaves the server connection open so the server can finish the
                    // job; what it sends is read and dropped.
                    if (!c.answerKept) Close(c.server);
                } else {
                    fromClient(c, buffer, got);
                }
            }
            if (c.server >= 0 && readyFd(c.server)) {
                const ssize_t got = ::recv(c.server, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    Close(c.server);
                    Close(c.client);
                } else if (!c.answerKept && c.client >= 0 && !SendAll(c.client, buffer, got)) {
                    Close(c.client);
                    Close(c.server);
                }
            }
        }
        // Only connections closed on both sides are dropped; frozen ones keep both open until the
        // proxy ends.
        connections.remove_if([](const Connection& c) { return c.client < 0 && c.server < 0; });
    }
    // After a stop or the deadline, every connection still held is closed.
    for (Connection& c : connections) {
        Close(c.client);
        Close(c.server);
    }
}

} // namespace testsupport
