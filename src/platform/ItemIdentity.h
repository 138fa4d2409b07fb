// Whether two paths name one file or folder on the disk.
#pragma once

#include <QString>

namespace platform {

// True when both paths are one path, or lead to the same existing file or folder: the same device
// and inode, whatever the spelling (links, "..", a bind mount). Letter case counts only as the file
// system counts it: on Linux "Pics" and "pics" are two folders. Each path's look at the disk
// takes a failure or hold a test chose for FileOp::Status on it (platform/FileOps.h).
bool SameItem(const QString& a, const QString& b);

// Which file a path is, as its device and inode: a hard link shares them, a symbolic link is
// followed unless followLink is false (then the link is an item of its own). Invalid when there
// is nothing at path.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;

    bool operator==(const FileIdentity& other) const {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
};
FileIdentity IdentityOf(const QString& path, bool followLink = true);

// SameItem, where b's identity is known already (from the read that looked at it): only a is
// looked at, so a question about a path on a busy share waits on that share alone.
bool SameItem(const QString& a, const QString& b, const FileIdentity& bIs);

} // namespace platform
