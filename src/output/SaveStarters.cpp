// Starting a save back into the source folder: from the Save command, running on while the user
// works, or before quitting or changing folders, to its end before the caller goes on.
#include "mainwindow/MW.h"

#include "output/Traitement.h"
#include "platform/System.h"

namespace {

SaveRunOrder IntoSourceFolder(const MW& mw) {
    SaveRunOrder order;
    order.intoSourceFolder = true;
    order.folder = mw.InitialFolder;
    return order;
}

} // namespace

bool MW::SaveRunRefused() {
    if (!EnregistreImages->IsRunning() && !ReadingFolder()) return false;
    platform::Beep();
    return true;
}

void MW::SaveInSourceFolder() {
    if (SaveRunRefused()) return;
    EnregistreImages->Run(IntoSourceFolder(*this));
}

bool MW::LastSaveInSourceFolder() {
    if (SaveRunRefused()) return false;
    return EnregistreImages->RunToEnd(IntoSourceFolder(*this));
}
