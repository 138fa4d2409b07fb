// The system calls of a file's read, made where a read that the file system never lets go of
// cannot keep the program from ending, nor holds anything of it once it has ended.
//
// A network share or a FUSE file system that stops answering holds the thread that reads from it
// in the kernel, beyond any signal; while one of its threads is held so, a process cannot end,
// whatever the program does. On such file systems a file's calls are made by a read task: a small
// program of its own (lumivane-read, beside the program), started with nothing of the program's
// but a socket, which opens the file itself and sends its bytes back. The calling thread waits
// for the answer on the socket; the program can end with a read still held, and the task stays
// alone until the file system answers, holding only its socket, that file and a few pages of its
// own. Tasks that answered serve the next files; one that ends while it waits is replaced before
// it is given one. One that ends without answering (killed), or whose reply does not match what
// it sent, fails its call with EIO; where that call was a folder's file system, it is asked in
// place. On local file systems, where a read always returns, the calls are made in place, at no
// cost.
//
// Where the system will not start a task, or the program found in its place says it is none
// (removed, not runnable, another build's greeting, an end of its own before any), in place: for
// that call and the next ones, until the program file changes, when it is looked at again. A
// silence is no answer: a task's greeting is waited for two seconds at most, by one caller; where
// none came (a machine swapping, a program on a slow network home) or the task was killed first,
// that call is made in place, and the next call looks again: at the task that had not greeted
// (which serves once it has), or at a new one.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform::aside {

struct Call;

// Whether the reads of files in the folder of path are made aside: true on a network or FUSE
// file system, and where its kind cannot be told. Asked of the system once per folder, by the
// first reader: the folder's other readers wait for that answer, as they would for a read of that
// folder. An answer not had (its task ended without one) is not kept.
bool ReadsAside(const QString& path);

// Starts a read task ahead, so that the first folder's question finds one ready: starting one
// takes a few milliseconds, asking it a tenth of one.
void StartTaskAhead();

// From now on every read is made aside (true), or as its file system asks (false). Tests only:
// a named pipe whose open never returns stands for a share that never answers.
void MakeEveryReadAside(bool everyRead);

// The read tasks are started from program from now on (a program that stands in for the task);
// empty for the program's own. Tests only.
void SetTaskProgram(const QByteArray& program);

// How long a task just started is given to greet, in milliseconds; negative for the program's
// own two seconds. Tests only.
void SetGreetingWait(int milliseconds);

// Called on the calling thread with a read task's process id just before each call is handed to
// it; empty for none. Tests only: a task killed there ends without answering.
void SetTaskCallHook(std::function<void(pid_t task)> hook);

// One file opened for reading, its calls made aside or in place. A failure gives -errno. Not
// copied; closed when it goes.
class ReadFile {
public:
    explicit ReadFile(bool aside) : m_aside(aside) {}
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // Opens the file for reading and takes its status: 0, or -errno. pastTheCache: its reads go
    // past the system's cache where a share holds requests for them, so that a file that never
    // answers holds none of the share's other reads (readtask::ReadPastTheCache).
    int OpenAndStat(const QByteArray& path, struct stat& status, bool pastTheCache = false);
    // Reads until bytes are read or the file ends: the bytes read, or -errno when none could be
    // and the system failed (error is then set too; it is set as well when it failed after some).
    // arrived, when given, is told of each part of them as it comes, on the calling thread.
    qint64 ReadAll(char* buffer, qint64 bytes, int& error,
                   const std::function<void(qint64 bytes)>& arrived = {});
    // The same from offset, leaving the file's own position as it was; then, when after is given
    // and the read did not fail, the file's status in after (error set when that fails).
    qint64 ReadAllAt(char* buffer, qint64 bytes, qint64 offset, int& error, struct stat* after);
    // The file's status now: 0, or -errno.
    int Stat(struct stat& status);
    void Close();

    struct Task {
        pid_t pid = -1;
        int socket = -1;
        bool greeted = false; // it said it is a read task of this program
        quint64 program = 0;  // the generation of the program file it was started from
    };

private:
    void Make(Call& call);

    bool m_aside;
    int m_fd = -1; // in place
    Task m_task;   // aside: the task that holds the file; none once it ended
};

} // namespace platform::aside
