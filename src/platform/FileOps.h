// The operations that change files on the disk, on the system's own calls, each reporting the
// system's error code and reason text when it fails. Safe on any thread.
//
// Tests make a failure happen through failNext(): the next operation of that kind fails with the
// chosen error at the point where the system would report it, and goes through the same clean-up
// and reporting as a real failure. resetHooks() clears what is still pending.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace platform {

enum class FileOp {
    Read,    // reading a whole file
    Write,   // writing a whole file's content (creating, writing, flushing to the disk)
    Commit,  // putting a whole written file in place of the old one
    Remove,  // removing a file
    Rename,  // renaming a file
    SetTime, // changing a file's modification date
};

struct FileResult {
    int error = 0;  // the system's error code (errno); 0 when done
    QString reason; // the system's text for it, empty when done

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
};

// The next operation of kind op fails with error, an errno value such as EACCES, ENOSPC or
// ENOENT; given a path, the next one on that file (for a rename, the file renamed). Several calls
// queue several failures, taken in order.
void failNext(FileOp op, int error, const QString& path = {});
// Forgets every failure not yet taken, and the read hook.
void clearFileFailures();
// Called by every whole-file read once the file is open and its size taken, before its bytes are
// read: a test truncates or rewrites the file there, or holds the read. Empty for none.
void setReadHook(std::function<void(const QString& path)> hook);

// The system's text for an errno value.
QString SystemErrorText(int error);

// Reads at most maxBytes from the start of the file into content. A file that shrinks or changes
// while it is read fails with ENODATA: half a file must never pass for the whole one.
FileResult ReadFileWhole(const QString& path, QByteArray& content, qint64 maxBytes);

// Replaces the file's content whole, or leaves it as it was: the content goes to a new file
// beside it, reaches the disk (fsync) and only then takes the old file's place. A failure at any
// step removes the new file. An existing file the user may not write is refused (EACCES), as is a
// folder in the way (EISDIR); a new file gets the usual permissions, a replaced one keeps its own.
FileResult WriteFileWhole(const QString& path, const QByteArray& content);

// Removes a file (never a folder).
FileResult RemoveFile(const QString& path);

// Renames from to to, never over another item: a taken name gives EEXIST, except when to is the
// same file by another spelling (a file system blind to letter case).
FileResult RenameFile(const QString& from, const QString& to);

// Sets the modification date to the millisecond, leaving the access date as it is.
FileResult SetModificationTime(const QString& path, const QDateTime& when);

} // namespace platform
