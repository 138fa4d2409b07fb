// What a path names, as its status tells once it is open. Only a regular file is read; the rest
// is named to the user for what it is.
#pragma once

#include <sys/stat.h>

namespace platform {

enum class FileKind {
    Regular,
    Folder,
    Pipe,   // a named pipe (FIFO): its bytes are whatever a writer sends, if one ever comes
    Device, // a character or block device
    Socket,
};

inline FileKind FileKindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Device;
}

} // namespace platform
