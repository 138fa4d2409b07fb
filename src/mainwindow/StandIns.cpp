// Stand-ins for the main window's methods that later work builds; each keeps the program
// running and loses nothing.
#include "mainwindow/MW.h"

void MW::Dizere() {}

void MW::RestoreListPict() {}

void MW::GetListModified(bool) {}

// Nothing is saved yet, so the save never reports success and pending changes are kept.
bool MW::LastSaveInSourceFolder() { return false; }
