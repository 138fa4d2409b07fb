// The main window's colour timer: blinks the crop colour and, outside crop mode, keeps the
// palette's reset, copy and paste buttons in step with the pictures and the transform clipboard.
#include "mainwindow/MW.h"

#include "app/ZuvadResize.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "render/Tools.h"

void MW::TimerColor_Action() {
    TimerPhase = !TimerPhase;
    ActualColor = TimerPhase ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0xFF);
    // A save run or a print job owns the reset button while it runs.
    if ((EnregistreImages && EnregistreImages->IsRunning()) || Printing) return;
    // Blinks the overlay in crop mode; outside it, wipes what crop mode left on the canvas.
    DrawSelection();
    if (ShowCatch || !Tools::exists() || !Tools::instance().isVisible()) return;
    // An act waiting for the disk holds the palette as the user left it: a run it starts takes
    // the button's caption then, and puts that one back at its end.
    if (platform::AskingAside()) return;

    Tools& palette = Tools::instance();
    if (IfSerieChanged()) {
        palette.PBChanged->setText(ZuvadResize::StrChangedSerie);
        palette.PBChanged->setEnabled(true);
        palette.PBChanged->setDefault(true);
        palette.PBChanged->setToolTip(ZuvadResize::StrPBChangedHelpTag);
        palette.BBCopyChanges->setEnabled(true);
        Tools::SetIcon(palette.BBCopyChanges, "IconeCopy28x28");
    } else {
        palette.PBChanged->setText(ZuvadResize::StrUnchangedSerie);
        palette.PBChanged->setDefault(false);
        palette.PBChanged->setEnabled(false);
        palette.PBChanged->setToolTip(QString());
        palette.BBCopyChanges->setEnabled(false);
        Tools::SetIcon(palette.BBCopyChanges, "IconeCopyDisabled28x28");
    }
    palette.BBPasteChanges->setEnabled(StyleChangesExists);
    Tools::SetIcon(palette.BBPasteChanges,
                   StyleChangesExists ? "IconePasteEnabled28x28" : "IconePasteDisabled28x28");
}
