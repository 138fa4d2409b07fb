// Stand-in until crop mode is built: the pending crop request is left as it is.
#include "mainwindow/MW.h"

void MW::CommitCrop(int, const platform::FolderItem&) {}
