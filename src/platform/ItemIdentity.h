// Whether two paths name one file or folder on the disk.
#pragma once

#include <QString>

namespace platform {

// True when both paths are one path, or lead to the same existing file or folder: the same device
// and inode, whatever the spelling (links, "..", a bind mount). Letter case counts only as the file
// system counts it: on Linux "Pics" and "pics" are two folders.
bool SameItem(const QString& a, const QString& b);

// True when the entry at path, not followed when it is a link, is the file other leads to: a
// hard link of it, or the path itself. A symbolic link is an item of its own.
bool EntryIsFile(const QString& path, const QString& other);

} // namespace platform
