// Whether two paths name one file or folder on the disk.
#pragma once

#include <QString>

namespace platform {

// True when both paths are one path, or lead to the same existing file or folder: the same device
// and inode, whatever the spelling (links, "..", a bind mount). Letter case counts only as the file
// system counts it: on Linux "Pics" and "pics" are two folders.
bool SameItem(const QString& a, const QString& b);

} // namespace platform
