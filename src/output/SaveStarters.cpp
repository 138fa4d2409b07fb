// Starting a save back into the source folder: from the Save command, running on while the user
// works, or before quitting or changing folders, to its end before the caller goes on.
#include "mainwindow/MW.h"

#include "output/Traitement.h"
#include "platform/System.h"

namespace {

// The run state of a save into the source folder; the run's end puts back what is kept here.
void PrepareSourceFolderRun(MW& mw) {
    mw.SavedDestinationFolder = mw.DestinationFolder;
    mw.SavedContactSizeChoice = mw.ContactSizeChoice;
    mw.SaveCase = true;
    mw.DestinationFolder = mw.InitialFolder;
    mw.ThreadInterrupted = false;
    mw.ContactSizeChoice = 1;
}

} // namespace

// A second run over a running one would change the state the first reads for every row.
void MW::SaveInSourceFolder() {
    if (EnregistreImages->IsRunning()) {
        platform::Beep();
        return;
    }
    PrepareSourceFolderRun(*this);
    EnregistreImages->Run();
}

bool MW::LastSaveInSourceFolder() {
    if (EnregistreImages->IsRunning()) {
        platform::Beep();
        return false;
    }
    PrepareSourceFolderRun(*this);
    TraiteLesImages();
    return EnregistreImages->Succeeded();
}
