// A CUPS server of the test's own: its settings, spool and logs in a temporary folder and its one
// door a socket there (no network port, no sharing, no printer discovery), run in the foreground
// as the test's child, which the test ends, and which ends should the test die. The program's
// printing finds it through CUPS_SERVER; the system's own server, running or not, is never
// touched. It runs as whoever runs the test, root (CI) or an ordinary user.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace testsupport {

class PrivateCups {
public:
    // Starts the server and waits, ten seconds at most, until it answers.
    PrivateCups();
    // Ends the server, and kills it where it does not end.
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty once the server answers; else why not, with its log.
    const QString& Error() const { return m_error; }
    // What CUPS_SERVER names for it.
    QString Socket() const;

    // A queue that prints to nothing, taking jobs and enabled.
    bool AddQueue(const QString& name) const;
    // Removes a queue or a class.
    bool RemoveQueue(const QString& name) const;
    // A class of the one queue, taking jobs and enabled.
    bool AddClass(const QString& name, const QString& queue) const;
    // cupsaccept or cupsreject: whether the queue takes new jobs.
    bool SetAccepting(const QString& name, bool accepting) const;
    // cupsenable or cupsdisable: a disabled queue is paused, holding the jobs it takes.
    bool SetEnabled(const QString& name, bool enabled) const;
    // The jobs the queue holds or finished, every queue's for an empty name; -1 where the server
    // does not say.
    int Jobs(const QString& name) const;
    // Those of them that may still print: held, waiting or printing.
    int JobsToPrint(const QString& name) const;
    // Ends the server now: its socket answers no more.
    void Stop();
    bool Running() const { return m_server.state() == QProcess::Running; }

    // The print server libcups asks from now on, on this thread as on every other: CUPS_SERVER,
    // which libcups has read once per thread, is read again.
    static void Use(const QString& socket);

private:
    QTemporaryDir m_folder; // its path short enough for a socket's name
    QProcess m_server;
    QString m_error;

    // One of CUPS's tools on this server, ended after ten seconds: its output, *ok false where
    // it failed.
    QString Tool(const QString& program, QStringList arguments, bool* ok) const;
    bool Ok(const QString& program, const QStringList& arguments) const;
    QString Log() const;
    // The jobs lpstat lists of which ("all", "not-completed").
    int Listed(const QString& name, const QString& which) const;
};

// A print server that never answers: a socket whose connections the system takes and nobody
// reads.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Listening() const { return m_socket >= 0; }
    QString Socket() const;

private:
    QTemporaryDir m_folder;
    int m_socket = -1;
};

// A door of the test's own in front of a print server: the program's questions and their answers
// pass, while each request that hands a job over (Print-Job, Create-Job, Send-Document) meets the
// fate the test chose. Its one thread ends with it.
class JobProxy {
public:
    enum class Fate {
        // Passed on whole to the server, whose answer never reaches the program: its connection
        // is closed once the request is out, as a network that dropped it would.
        AnswerLost,
        // Refused in the server's place with the IPP status given, never passed on.
        Refused,
        // Answered in the server's place with the HTTP status given and no IPP answer, never
        // passed on.
        HttpError,
        // Only a document's request (Send-Document, Print-Job) meets AnswerLost's fate; the
        // job's making (Create-Job) passes.
        DocumentAnswerLost,
        // Taken and never answered nor passed on: the connection stays open, silent, as a
        // server that froze once it read the request.
        Frozen,
        // Only a document's request meets Frozen's fate; the job's making passes.
        DocumentFrozen,
    };
    JobProxy(const QString& server, Fate fate, int status = 0);
    ~JobProxy();
    JobProxy(const JobProxy&) = delete;
    JobProxy& operator=(const JobProxy&) = delete;

    bool Listening() const { return m_socket >= 0; }
    QString Socket() const;
    // The requests of a job that met their fate.
    int Jobs() const { return m_jobs; }

private:
    struct Connection;
    const QByteArray m_server;
    const Fate m_fate;
    const int m_status;
    QTemporaryDir m_folder;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_jobs{0};
    std::thread m_thread;

    void Run();
};

} // namespace testsupport
