#include "support/PrivateCups.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr int kToolMs = 10000;
constexpr int kStartMs = 10000;

// A socket's name holds at most 107 bytes: a long TMPDIR gives way to /tmp.
QString FolderTemplate() {
    const QString name = "/lumivane-cups-XXXXXX";
    const QString temp = QDir::tempPath();
    return (temp.size() + name.size() + 16 < 100 ? temp : QString("/tmp")) + name;
}

// CUPS's tools and server, which an ordinary user's PATH may lack (/usr/sbin).
QString Program(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
               ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin"})
               : found;
}

bool Write(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

PrivateCups::PrivateCups() : m_folder(FolderTemplate()) {
    if (!m_folder.isValid()) {
        m_error = "no temporary folder for the print server";
        return;
    }
    const QDir here(m_folder.path());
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
    m_server.setProgram(cupsd);
    m_server.setArguments(
        {"-f", "-c", here.filePath("cupsd.conf"), "-s", here.filePath("cups-files.conf")});
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(here.filePath("output"));
    // Should the test die, the server goes with it.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.start();
    if (!m_server.waitForStarted(kStartMs)) {
        m_error = "cupsd did not start: " + m_server.errorString();
        return;
    }
    // It answers once its socket takes a question.
    const QDeadlineTimer deadline(kStartMs);
    const auto answers = [this] {
        bool ok = false;
        return Tool(Program("lpstat"), {"-r"}, &ok).trimmed() == "scheduler is running";
    };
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
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.terminate();
    if (!m_server.waitForFinished(kToolMs)) {
        m_server.kill();
        m_server.waitForFinished(kToolMs);
    }
}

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
    return Ok(Program("lpadmin"), {"-p", queue, "-c", name}) && Ok(Program("cupsenable"), {name}) &&
           Ok(Program("cupsaccept"), {name});
}

bool PrivateCups::SetAccepting(const QString& name, bool accepting) const {
    return Ok(Program(accepting ? "cupsaccept" : "cupsreject"), {name});
}

bool PrivateCups::SetEnabled(const QString& name, bool enabled) const {
    return Ok(Program(enabled ? "cupsenable" : "cupsdisable"), {name});
}

int PrivateCups::Jobs(const QString& name) const {
    bool ok = false;
    QStringList arguments{"-W", "all", "-o"};
    if (!name.isEmpty()) arguments << name;
    const QString listed = Tool(Program("lpstat"), arguments, &ok);
    if (!ok) qWarning().noquote() << "lpstat failed:" << listed;
    return ok ? int(listed.split('\n', Qt::SkipEmptyParts).size()) : -1;
}

void PrivateCups::Use(const QString& socket) {
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    cupsSetServer(nullptr);
}

QString PrivateCups::Tool(const QString& program, QStringList arguments, bool* ok) const {
    *ok = false;
    if (program.isEmpty()) return {};
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // Its words in English, whatever the machine's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    tool.setProcessEnvironment(environment);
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

QString PrivateCups::Log() const {
    QString log;
    for (const char* name : {"output", "error_log"}) {
        QFile file(QDir(m_folder.path()).filePath(name));
        if (file.open(QIODevice::ReadOnly)) log += QString::fromLocal8Bit(file.readAll());
    }
    return log;
}

SilentServer::SilentServer() : m_folder(FolderTemplate()) {
    const QByteArray path = QFile::encodeName(Socket());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!m_folder.isValid() || path.size() >= int(sizeof address.sun_path)) return;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) return;
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 64) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

SilentServer::~SilentServer() {
    if (m_socket >= 0) ::close(m_socket);
}

QString SilentServer::Socket() const {
    return QDir(m_folder.path()).filePath("silent.sock");
}

} // namespace testsupport
