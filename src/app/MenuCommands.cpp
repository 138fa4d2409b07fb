// The commands of the menu bar: each forwards to the main window, the palette or a dialog.
#include "app/App.h"

#include "mainwindow/MW.h"
#include "platform/Listbox.h"
#include "prefs/SparkleModule.h"
#include "render/Tools.h"

// A command a run refuses is refused before it touches the marks or the records.
bool App::_MenuOpen_Action() {
    MW& mw = MW::instance();
    if (mw.SourceFolderChangeRefused()) return true;
    if (CanYLoadOrQuit()) mw.DoSelectSourceFolder();
    return true;
}

bool App::_MenuSave_Action() {
    MW& mw = MW::instance();
    if (mw.SaveRunRefused()) return true;
    mw.StoreSelected();
    mw.GetListModified(false);
    mw.SaveInSourceFolder();
    return true;
}

bool App::_MenuCrop_Action() {
    Tools::instance().DoBBCatch();
    return true;
}

bool App::_MenuChangesDates_Action() {
    MW::instance().ChangesDates();
    return true;
}

bool App::_MenuDelete_Action() {
    MW::instance().DeleteThisRow();
    return true;
}

bool App::_MenuRename_Action() {
    MW::instance().RenameThisRow();
    return true;
}

bool App::_MenuRenameAll_Action() {
    MW& mw = MW::instance();
    // Only the highlight goes; the current row stays where it was.
    mw.ListPict->SetSelected(mw.LastRow, false);
    mw.RenameAllRows();
    return true;
}

bool App::_MenuSelectByName_Action() {
    MW::instance().SelectByNames();
    return true;
}

bool App::_MenuSelectByModif_Action() {
    MW::instance().GetListModified(true);
    return true;
}

bool App::_MenuPrevious_Action() {
    MW::instance().GetPreviousPicture();
    return true;
}

bool App::_MenuNext_Action() {
    MW::instance().GetNextPicture();
    return true;
}

bool App::_FilePrtOptions_Action() {
    PrinterSetUp();
    MW::instance().Dizere();
    // Confirmed or cancelled, the page setup decides whether printing is on: the print button
    // follows it at once, not at the next change of the check marks.
    UpdateMenus();
    return false;
}

bool App::_EditSelectAll_Action() {
    MW& mw = MW::instance();
    if (mw.NbrImages > 0) {
        // The first row decides the direction, whatever the others hold.
        mw.ChecksChosen = true;
        mw.SetSelected(!mw.ListPict->CellCheck(0, 0));
        // The selection popup recounts after the same change; without it the counter, the
        // output buttons and the menus would keep describing the former check marks.
        mw.NumberOfSelected();
    }
    return true;
}

bool App::_AideHelp_Action() {
    DoHelp();
    return true;
}

bool App::_MenuCheckUpdate_Action() {
    SparkleModule::VerifieMiseAJour();
    return true;
}
