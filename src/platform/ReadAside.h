// The system calls of a file's read, made where a read that the file system never lets go of
// cannot keep the program from ending.
//
// A network share or a FUSE file system that stops answering holds the thread that reads from it
// in the kernel, beyond any signal; while one of its threads is held so, a process cannot end,
// whatever the program does. On such file systems each call of a read is made by a small task of
// its own: a process that shares the program's memory and files but is none of its threads,
// which the calling thread waits for as for a child. The program can then end with a read still
// held: the task stays, alone, until the file system answers. On local file systems, where a read
// always returns, the calls are made in place, at no cost.
//
// Linux on x86-64 and ARM64; elsewhere, or where the system refuses the task, in place.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform::aside {

// Whether the reads of files in the folder of path are made aside: true on a network or FUSE
// file system, and where its kind cannot be told. Asked of the system once per folder.
bool ReadsAside(const QString& path);

// From now on every read is made aside (true), or as its file system asks (false). Tests only:
// a named pipe whose open never returns stands for a share that never answers.
void MakeEveryReadAside(bool everyRead);

// The calls, each made aside or in place; a failure gives -errno.
// Opens the file for reading and takes its status; the descriptor, or -errno.
int OpenAndStat(const QByteArray& path, struct stat& status, bool aside);
// Reads until bytes are read or the file ends: the bytes read, or -errno when none could be and
// the system failed (error is then set too; it is set as well when it failed after some).
qint64 ReadAll(int fd, char* buffer, qint64 bytes, int& error, bool aside);
// The same from offset, leaving the descriptor's own position as it was; then, when after is
// given and the read did not fail, the file's status in after (error set when that fails).
qint64 ReadAllAt(int fd, char* buffer, qint64 bytes, qint64 offset, int& error,
                 struct stat* after, bool aside);
// The file's status now: 0, or -errno.
int Stat(int fd, struct stat& status, bool aside);
void Close(int fd, bool aside);

} // namespace platform::aside
