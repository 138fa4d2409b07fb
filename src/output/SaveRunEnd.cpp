// The palette's part of a save run's end: its button back as it was, the report of a save into
// a target folder, and after a save into the source folder the run state its starter kept.
#include "render/Tools.h"

#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/Modal.h"

// Qt
#include <QProgressBar>

void Tools::FinishTraiteImage() {
    MW& mw = MW::instance();
    mw.STNbrSaved->hide();
    PBChanged->setText(mw.ToolsPBChangedCaption);
    PBChanged->setEnabled(mw.ToolsPBChangedEnabled);
    PBChanged->setDefault(mw.ToolsPBChangedDefault);
    if (!mw.SaveCase)
        platform::MsgBox(QString::number(mw.NbrWritten) + " " + ZuvadResize::StrSuccessWritten +
                         "\n" + mw.DestinationFolder.AbsolutePath());
    mw.STNbrSaved->setText(" ");
    mw.ThreadInterrupted = false;
    mw.ProgressBar1->hide();
    mw.MyCanvas->show();
    if (mw.SaveCase) {
        mw.DestinationFolder = mw.SavedDestinationFolder;
        mw.ContactSizeChoice = mw.SavedContactSizeChoice;
        mw.SaveCase = false;
        SetIcon(BBModified, "IconeUntouch20x20");
    }
    mw.update();
}
