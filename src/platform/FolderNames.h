// Names the file system holds in the folder but that are not valid UTF-8. Qt leaves such items
// out of every listing and no path the program can form opens them; the folder read tells the
// user about them instead of leaving them out without a word.
#pragma once

#include "platform/FolderItem.h"

#include <QStringList>

namespace platform {

// The names as the user would read them, each undecodable byte shown as U+FFFD; none for a
// folder that cannot be listed.
QStringList UndecodableNames(const FolderItem& folder);

} // namespace platform
