// Stand-ins for the main window's methods that later work builds; each keeps the program
// running and loses nothing.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "app/ZuvadResize.h"
#include "mainwindow/Pictures.h"
#include "platform/Label.h"

void MW::GetListModified(bool) {}

// Nothing is saved yet, so the save never reports success and pending changes are kept.
bool MW::LastSaveInSourceFolder() {
    return false;
}

// No page preview yet.
void MW::DrawCnvPrt() {}

// The count and the count line; the page preview is not drawn yet.
int MW::NumberOfSelected() {
    int count = 0;
    for (int i = 0; i < NbrImages && i < Dizere::Pictures.size(); ++i)
        if (Dizere::Pictures.at(i).ImageData.Selected) ++count;
    STNbrPict->setText(QString::number(NbrImages) + ZuvadResize::StrNbrImages + "/" +
                       QString::number(count) + ZuvadResize::StrSelected);
    NbrSelectedPictures = count;
    App::instance().UpdateMenus();
    return count;
}
