// A folder's names as the file system holds them, read once. Names that are not valid UTF-8 are
// in no listing Qt gives and no path the program can form opens them; the folder read tells the
// user about them instead of leaving them out without a word.
#pragma once

#include "platform/FolderItem.h"

#include <QList>
#include <QStringList>

namespace platform {

struct FolderNames {
    QList<FolderItem> items; // its direct items, in the order the file system lists them
    QStringList undecodable; // names that are not valid UTF-8, each bad byte shown as U+FFFD
};

// One listing of the folder, on the thread that calls it: every entry but "." and "..", hidden
// ones too. Nothing for an item that is no folder, or one that cannot be listed.
FolderNames ListFolder(const FolderItem& folder);

// The names of the folder that are not valid UTF-8 (one listing too).
QStringList UndecodableNames(const FolderItem& folder);

} // namespace platform
