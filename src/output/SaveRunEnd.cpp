// The palette's part of a save run's end: its button back as it was and the report.
#include "render/Tools.h"

#include "app/Boxes.h"
#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/SaveRow.h"
#include "output/Traitement.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/PathLine.h"

// Qt
#include <QDir>
#include <QProgressBar>

void Tools::FinishTraiteImage() {
    MW& mw = MW::instance();
    mw.STNbrSaved->hide();
    PBChanged->setText(mw.ToolsPBChangedCaption);
    PBChanged->setEnabled(mw.ToolsPBChangedEnabled);
    PBChanged->setDefault(mw.ToolsPBChangedDefault);
    // Whatever the run's kind, the checked pictures it did not write are told and named.
    const QString notSaved = output::NotSavedReport(mw.EnregistreImages->NotSaved());
    // A report that only informs is a note; one that names pictures left unsaved, a warning.
    const auto tell = notSaved.isEmpty() ? ZuvadBasic::NoteBox : ZuvadBasic::WarningBox;
    // The run's folder is one the chooser or a read gave: no look at the disk to end its path.
    QString folder = mw.EnregistreImages->Folder().NativePath();
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    // A run the user left by quitting again has no report: the program ends.
    const bool reports = !mw.EnregistreImages->Left();
    if (reports && !mw.SaveCase)
        tell(QString::number(mw.NbrWritten) + " " + ZuvadResize::StrSuccessWritten + "\n" +
             platform::ShownPath(folder) +
             (notSaved.isEmpty() ? QString() : "\n" + notSaved));
    else if (reports && !notSaved.isEmpty())
        tell(notSaved);
    mw.STNbrSaved->setText(" ");
    mw.ProgressBar1->hide();
    mw.MyCanvas->show();
    if (mw.SaveCase) {
        mw.SaveCase = false;
        // A picture whose save failed keeps its changes: the indicator says so for the one shown.
        const int shown = mw.ShownPicture;
        const bool changed = shown >= 0 && shown < Dizere::Pictures.size() &&
                             Dizere::Pictures[shown].ImageData.IfPictureChanged();
        SetIcon(BBModified, changed ? "IconeTouch20x20" : "IconeUntouch20x20");
    }
    mw.update();
}
