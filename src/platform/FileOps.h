// The operations that change files on the disk, on the system's own calls, each reporting the
// system's error code and reason text when it fails. Safe on any thread.
//
// Tests make a failure happen through failNext(): the next operation of that kind fails with the
// chosen error at the system call the kind names, in place of that call's own result, and goes
// through the same clean-up and reporting as a real failure. holdNext() makes the next operation
// of a kind wait at that same point until releaseHeld(), as a slow disk would. resetHooks() clears
// what is still pending and lets every held operation go on.
#pragma once

#include "platform/FileKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace aside {
class ReadFile; // platform/ReadAside.h
}

// Where each kind fails or waits. The kinds of a whole write come in this order: Access, Create,
// Write, Commit.
enum class FileOp {
    Read,    // reading a whole file: at the open
    Write,   // writing a whole file's content: at the flush to the disk (fsync), once every byte
             // went to the new file
    Commit,  // putting a whole written file in place of the old one: at the rename over it, once
             // issued (past the write's cancel and gate, so a held commit lands when let go)
    Remove,  // removing a file: before the unlink
    Rename,  // renaming a file: before the rename
    SetTime, // changing a file's modification date: before the change
    Access,  // a whole write's check that the user may write the file it replaces (access)
    Create,  // making a whole write's new file: first as an unnamed file, then, where the file
             // system refuses that (EOPNOTSUPP, EISDIR, EINVAL), as a named one
    Folder,  // making a folder (MakeFolder): before the first folder is made
    Status,  // asking an item's status or listing a folder (FolderItem): before the call
    Sweep,   // listing a folder for the temporary files a killed process left: before the open
};

// The point of no return of a whole write, shared by the writer and whoever may call the write
// off: either the write is called off before its rename is issued, and the file is never
// replaced, or the rename is issued, and calling off no longer changes anything.
class WriteGate {
public:
    // True when the write will never replace the file: called off in time, or now.
    bool CallOff() {
        int open = Open;
        return m_state.compare_exchange_strong(open, CalledOff) || open == CalledOff;
    }
    // The writer, before the rename: true when it may go on.
    bool Pass() {
        int open = Open;
        return m_state.compare_exchange_strong(open, Renaming) || open == Renaming;
    }
    // The rename was issued: the file is replaced or the write fails, whatever is called off.
    bool RenameIssued() const { return m_state.load() == Renaming; }
    // Called off already: what is left of the write no longer matters.
    bool WasCalledOff() const { return m_state.load() == CalledOff; }

private:
    enum { Open, CalledOff, Renaming };
    std::atomic<int> m_state{Open};
};

struct FileResult {
    int error = 0;  // the system's error code (errno); 0 when done
    QString reason; // the system's text for it, empty when done
    // MakeFolder only: the item in the way (not a folder) or the folder whose making failed.
    QString at;
    // WriteFileWhole only: the refusal concerns that one file (a file in its place the user may
    // not write or replace, a folder of its name, a name too long), not its folder, which may
    // well take another file.
    bool fileAlone = false;

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
};

// The next operation of kind op fails with error, an errno value such as EACCES, ENOSPC or
// ENOENT; given a path, the next one on that file (for a rename, the file renamed). Several calls
// queue several failures, taken in order.
void failNext(FileOp op, int error, const QString& path = {});
// The next whole write of path (of a spool, of its folder), or of any file, finds the disk full
// once bytes were written: the write that reaches that point comes back short and the next one
// fails with ENOSPC, as the system answers on a disk that fills up.
void fillDiskAfter(int bytes, const QString& path = {});
// Forgets every failure and hold not yet taken, lets every held operation go on, and drops the
// read hook.
void clearFileFailures();
// Called by every whole-file read once the file is open and its size taken, before its bytes are
// read: a test truncates or rewrites the file there, or holds the read. Empty for none.
void setReadHook(std::function<void(const QString& path)> hook);
// Called with the number of bytes each read of a file took from it (every piece of a whole read,
// on the thread that reads it, as the system or the read task hands it over, and the reads of a
// FileHead alike): a test adds them up to see how much of a file was read, or holds each piece
// there as long as a slow share would take to bring it. Empty for none; dropped by
// clearFileFailures() too.
void setBytesReadHook(std::function<void(const QString& path, qint64 bytes)> hook);
// Called with a folder's path each time its names are read from the system (a listing, on the
// thread that lists): a test counts how often a folder is asked for them, which on a share that
// answers one request at a time is a wait behind every read. Empty for none; dropped by
// clearFileFailures() too.
void setListingHook(std::function<void(const QString& folder)> hook);
// Called with a file's path each time its status is asked of the system through FolderItem (on
// the thread that asks): a test holds it there as a share that answers nothing would. Empty for
// none; dropped by clearFileFailures() too.
void setStatusHook(std::function<void(const QString& path)> hook);
// Every listing of a folder says so here, before it asks the system.
void NoteListing(const QString& folder);

// The next operation of kind op (given a path, the next one on that file) waits, on its own
// thread, at the point where failNext() would fail it, until releaseHeld(); a failure chosen for
// the same point is taken once it goes on.
void holdNext(FileOp op, const QString& path = {});
// Lets every held operation go on.
void releaseHeld();
// How many operations are waiting now.
int heldCount();
// Waits up to ms milliseconds for an operation to be held; true when one is.
bool waitUntilHeld(int ms);

// From now on the system calls of every whole write are noted by name, in order ("create",
// "write", "fsync", "link", "close", "rename"), so a test sees that the content reaches the disk
// before the file replaces the old one. takeRecordedCalls() gives them and stops the noting.
void recordCalls();
QStringList takeRecordedCalls();

// The failure a test chose for FolderItem's status call on path (an errno value, 0 for none),
// after any hold a test put there.
int StatusFailure(const QString& path);

// The system's text for an errno value.
QString SystemErrorText(int error);

// The longest of the waits noted in the last half minute or so: one long wait (behind other
// reads, a share's hiccup) widens the judgements that follow it for a while, never for good.
// Noted by one thread at a time; read from any.
class RecentLongest {
public:
    void Note(qint64 waitMs, qint64 now);
    qint64 Value(qint64 now) const;

private:
    std::atomic<qint64> m_current{0};  // the longest since m_since
    std::atomic<qint64> m_previous{0}; // the longest of the stretch before
    std::atomic<qint64> m_since{-1};
};

// The bytes of a read, or of a share, that tell its pace: those that came after a wait, one
// request of a share's at most for each wait (its piece, then the rest at once from the cache);
// bytes the cache gave at once beyond that were brought while nobody waited.
struct PacedBytes {
    qint64 bytes = 0;
    qint64 credit = 0; // what may still come at once of the request last waited for
    qint64 last = -1;  // when bytes last came

    // count bytes came at now after a wait of waitedMs: how many of them count.
    qint64 Came(qint64 count, qint64 waitedMs, qint64 now);
};

struct ReadProgress;

// What one share (a device, by st_dev: a disk, a network or FUSE file system) brought to all the
// program's reads of it. A share serves the reads in turn: while one read's next request waits
// behind another read's, the bytes that come to that other read tell that the share answers.
class ShareHeard {
public:
    // On a reading thread: bytes came to one of its reads, after that read had waited waitedMs
    // for them (counted from its ask or its last bytes, whichever was later). Only bytes a read
    // waited for tell the share's pace: those the system's cache gave at once (read ahead while
    // nobody waited, or brought for another read) beyond the request last waited for do not.
    void Came(qint64 bytes, qint64 waitedMs, qint64 now);
    // When it last brought bytes to any read; -1 before.
    qint64 Last() const { return m_last.load(); }
    // How long it may bring nothing while it answers, once it brought bytes: the pause a share
    // makes between its requests, twice the longest wait its reads had of late, and a request of
    // its own at the pace it brought bytes of late with that pause. Its requests are not all
    // heard: it reads ahead for reads that do not ask yet, and again what an open dropped.
    qint64 QuietAllowed(qint64 boundMs, qint64 now) const;
    // A read (who, the file at path, its progress when watched) waits on it from now, until it
    // ends (a read the system holds never does). Where none waited, the share was idle, not
    // silent: its quiet toward its reads begins at this ask, not at the bytes it brought before.
    void Waits(const void* who, const ReadProgress* read, const QString& path, qint64 now);
    void WaitEnds(const void* who);
    // Since when it has brought nothing while reads waited on it: its last bytes, or the ask that
    // found it idle since; -1 before it brought any.
    qint64 QuietSince() const;
    // The file of the read it went silent on, for another of its reads: the read still waiting
    // that its last bytes came to, or whose ask found it idle (a share that answers one request
    // at a time serves it still, and the others wait behind it). Empty where that is read itself,
    // or no read waiting.
    QString SilentOn(const ReadProgress* read) const;

private:
    struct Waiter {
        const void* who;
        const ReadProgress* read;
        QString path;
    };

    mutable std::mutex m_lock; // one noter at a time, and the pace read whole
    std::atomic<qint64> m_last{-1};
    std::atomic<qint64> m_idleAsk{-1}; // the last ask that found no read waiting
    std::vector<Waiter> m_waiters;     // under the lock
    RecentLongest m_longest;
    // The bytes it brought and the time reads waited for them, in the stretch since m_paceSince
    // and in the one before, so that its pace of late is known and an old one forgotten.
    qint64 m_paceSince = -1;
    qint64 m_bytes[2] = {0, 0};
    qint64 m_busyMs[2] = {0, 0};
    qint64 m_waitedLast = -1; // when it last brought bytes a read waited for
    PacedBytes m_paced;
};

// The share of a device, made once and never destroyed (a read left in the system may come back
// to it at the program's very end).
ShareHeard& ShareOf(quint64 device);
// The share the reads of files in path's folder found so far; none before one was opened there.
ShareHeard* ShareOfFolderOf(const QString& path);

// How far a file's read has come, for a caller on another thread that must tell a read still
// bringing bytes (a slow share) from one that brings none (a share gone silent). The bytes are
// counted as they come, and the read is judged by the pace they have shown over the whole read
// (bytes over time since its first piece was asked), never by one piece a cache answered at once,
// nor by the wait for the file's open; and by its share, which serves the program's other reads
// in turn: bytes that come to any of them mean the share answers.
struct ReadProgress {
    std::atomic<bool> done{false}; // the bytes are in memory, or the read failed or stopped
    std::atomic<qint64> bytes{0};  // the bytes that came so far, counted as they come

    // Milliseconds of a clock that only goes forward.
    static qint64 Now();
    // On the reading thread: a read of the file begins (its open may wait: nothing has come
    // since), its file is open and its bytes are asked for from now, and bytes came.
    void Began(qint64 now = Now());
    void Asked(qint64 now = Now());
    void Came(qint64 count, qint64 now = Now());
    // The share the file is read from, once known (by its folder, then by the open file); its
    // other reads' bytes are heard through it. None: the read is judged alone.
    void HeardThrough(ShareHeard* share) { m_share.store(share); }
    // On any thread: whether the read, once begun, has brought nothing for longer than boundMs
    // and, once it brought bytes, than its pace explains: twice the longest wait it had of late
    // for them since they were asked for, and the time a share's request (FUSE's 128 KB,
    // however little is asked) takes at the pace shown, with a pause such as a share makes
    // between two; and its share, too, has brought nothing to any read for longer than boundMs
    // and than the share's own pauses and waits explain. The open's wait counts as silence,
    // never as a wait that widens the others.
    bool Silent(qint64 boundMs, qint64 now = Now()) const;
    // How long until it would be silent if nothing comes: 0 when it is.
    qint64 MsUntilSilent(qint64 boundMs, qint64 now = Now()) const;
    // On any thread: whether, once begun, nothing has come to it nor to any read of its share
    // for longer than boundMs, whatever pace would explain the quiet. Where ending a wait gives
    // nothing up (the read goes on, and what it brings is still taken), the user waits no longer.
    bool QuietFor(qint64 boundMs, qint64 now = Now()) const;
    // On any thread: whether, once begun, it has brought nothing for longer than boundMs and than
    // its own pace explains, nor than its share's while the share brings bytes to the program's
    // other reads (its request may wait behind theirs): its own file holds it (an open an
    // on-demand share fetches for, a file that never answers), whatever the share brings others.
    bool Stuck(qint64 boundMs, qint64 now = Now()) const;
    // When its file last answered it: its open, or its latest bytes; -1 before.
    qint64 LastAnswered() const;
    // Since when it has waited: its begin, or its latest bytes; -1 before it began.
    qint64 WaitingSince() const { return m_since.load(); }
    // The file its share went silent on, where that is another read's file (SilentOn); empty
    // otherwise.
    QString SilentBehind() const;
    // On any thread: the read was judged stuck and no longer waited for. The wait it is in, if
    // its file ever answers it, was its file's (one fetched or gone), not its share's pace, and
    // never widens what the share's other reads are allowed.
    void GivenUp() { m_givenUp.store(true); }

private:
    qint64 QuietAllowed(qint64 boundMs, qint64 now) const;

    std::atomic<qint64> m_since{-1};      // when it began, or bytes last came; -1 before
    std::atomic<qint64> m_asked{-1};      // when its bytes were first asked for; -1 before
    RecentLongest m_longestWait;          // for bytes, from the first ask on
    std::atomic<qint64> m_requestAllows{0}; // once bytes came: a request at their pace, a pause
    std::atomic<ShareHeard*> m_share{nullptr};
    PacedBytes m_paced; // the reading thread's
    std::atomic<bool> m_givenUp{false}; // until its wait then ends
};

// The size of the next piece of a read that brought bytes in the time since its first piece was
// asked for: about an eighth of a second's worth at that pace, 4 KB to 128 KB, in whole 4 KB.
qint64 PacedPiece(qint64 bytes, std::chrono::nanoseconds took);

// Reads at most maxBytes from the start of the file into content. A file that shrinks or changes
// while it is read fails with ENODATA: half a file must never pass for the whole one. The bytes
// are asked for a piece at a time, each taking about an eighth of a second at the pace the read
// has shown since its first piece (a local disk's are large), and counted in progress, when
// given, as they come; a stop raised meanwhile ends the read at the next piece with ECANCELED.
FileResult ReadFileWhole(const QString& path, QByteArray& content, qint64 maxBytes,
                         const std::atomic<bool>* stop = nullptr, ReadProgress* progress = nullptr);

// A file opened to read parts of it at any offset, a picture's header, without reading the rest.
// Opening it takes a failure or a hold chosen for FileOp::Read and calls the read hook, as a
// whole read does; a read after the file changed size or date since the open fails with ENODATA.
// A path that names no regular file is never waited on (a named pipe, a device) and fails: a
// folder with EISDIR, a socket with the open's ENXIO, anything else with EINVAL; Kind() says
// what it is. Given progress, its
// bytes are counted there as they come, from the open on.
class FileHead {
public:
    explicit FileHead(QString path, ReadProgress* progress = nullptr);
    ~FileHead();
    FileHead(const FileHead&) = delete;
    FileHead& operator=(const FileHead&) = delete;

    FileResult Open();
    // The file's size at the open.
    qint64 Size() const { return m_size; }
    // What the open found: a regular file, or what stands in its place.
    FileKind Kind() const { return m_kind; }
    bool Folder() const { return m_kind == FileKind::Folder; }
    // Up to bytes bytes from offset into content: fewer at the end of the file.
    FileResult Read(qint64 offset, qint64 bytes, QByteArray& content);

private:
    QString m_path;
    std::unique_ptr<aside::ReadFile> m_file; // open; its calls made aside or in place
    ReadProgress* m_progress;
    ShareHeard* m_waitingOn = nullptr; // its share, from its open until it goes
    qint64 m_size = 0;
    FileKind m_kind = FileKind::Regular;
    qint64 m_mtimeSec = 0;
    qint64 m_mtimeNsec = 0;
};

struct WriteOptions {
    // A symbolic link at the path is replaced by the new file, and the file it names is left as
    // it was; otherwise the link is followed and the file it names gets the content.
    bool replaceLinks = false;
    // Read before the flush, before the new file is named and just before the rename: when
    // true, the new file is dropped and the write fails with ECANCELED.
    const std::atomic<bool>* cancel = nullptr;
    // Passed just before the rename, after cancel: a write called off there, or before, fails
    // with ECANCELED and leaves nothing behind.
    WriteGate* gate = nullptr;
    // The write's bytes counted as they go, as a read's come (a share that stops answering a
    // write, its creation or its rename is told as a read's is); done once the write is back.
    ReadProgress* progress = nullptr;
};

// Replaces the file's content whole, or leaves it as it was: the content goes to a new file
// without a name in the same folder, reaches the disk (fsync), is given a short temporary name
// and only then is renamed over the old file, so a process killed at any point leaves nothing
// behind but for the moment between those two last steps. Where the file system has no unnamed
// files the new file is made under the short temporary name from the start. A failure at any
// step removes the new file. An existing file the user may not write is refused (EACCES), as is a
// folder in the way (EISDIR); a new file gets the usual permissions, a replaced one keeps its own.
// Any name the file system takes can be written, up to its longest.
// Where it failed tells whose fault it is (FileResult::fileAlone): the file's at its own check
// and at the rename over it, unless the error is the file system's (read-only, full, I/O, gone)
// or the folder refuses new files too; the folder's wherever the new file is made or written.
FileResult WriteFileWhole(const QString& path, const QByteArray& content,
                          const WriteOptions& options = {});

// A whole write whose content comes a piece at a time (a document a library streams out), made
// as WriteFileWhole makes it. The program checks each piece's write itself, every byte of it,
// and keeps the first failure with its errno; nothing is written after it. Finish puts the file
// in place only once every write went whole, the flush answered and the file on the disk is as
// long as what was written: a disk that fills up leaves the old file as it was and nothing
// beside it. Dropped unfinished, it leaves nothing behind.
class WholeWrite {
public:
    explicit WholeWrite(const QString& path, const WriteOptions& options = {});
    // A file of the program's own in folder that is never put in place: it has no name there
    // (where the file system has no unnamed files, the name it was made under goes at once),
    // and is read back once whole (ReadBack), gone with this object or the process.
    static WholeWrite Spool(const QString& folder);
    WholeWrite(WholeWrite&&) noexcept;
    ~WholeWrite();
    WholeWrite(const WholeWrite&) = delete;
    WholeWrite& operator=(const WholeWrite&) = delete;

    // The checks of the file replaced and the new file made, as WriteFileWhole makes them.
    FileResult Open();
    void Write(const char* data, qint64 size);
    // The first failure so far; done while there is none.
    const FileResult& Failure() const;
    // The bytes the system took.
    qint64 Written() const;
    // The flush and the checks, then the new file in place (a spool stays where it is).
    FileResult Finish();
    // A spool, finished whole: a new descriptor reading it from its start, -1 (errno) if not.
    int ReadBack() const;

private:
    struct State;
    std::unique_ptr<State> m;
    FileResult OpenNewFile();
};

// Makes the folder and any missing folder above it; done when it exists as a folder already. A
// file in the way gives ENOTDIR. A failure names in at the item in the way or the folder whose
// making the system refused; one chosen with failNext() is taken at the first folder to make.
FileResult MakeFolder(const QString& path);
// Makes one new folder, its parent already there: a name taken by any item gives EEXIST. A
// failure or hold chosen for FileOp::Folder is taken just before the system's call.
FileResult MakeNewFolder(const QString& path);

// Removes a file (never a folder).
FileResult RemoveFile(const QString& path);

// Renames from to to, never over another item: a taken name gives EEXIST, except when to is the
// same file by another spelling (a file system blind to letter case).
FileResult RenameFile(const QString& from, const QString& to);

// Removes the temporary files of our whole writes left in folder by a process that ended before
// it could rename them (killed, crashed, the machine off): a file of ours whose lock nobody
// holds. A write under way holds its file's lock from its creation to its rename, so its file
// is never taken. Returns how many were removed.
int RemoveAbandonedTemporaries(const QString& folder);
// The same among names, the folder's names as a listing found them: the folder is not listed
// again, and nothing is asked of it when none is a name of ours.
int RemoveAbandonedTemporaries(const QString& folder, const QStringList& names);

// Sets the modification date to the millisecond, leaving the access date as it is.
FileResult SetModificationTime(const QString& path, const QDateTime& when);

} // namespace platform
