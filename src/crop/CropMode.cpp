// Crop mode, switched from the palette: the rectangle shown over the picture, committed as a new
// file or left. The palette moves left of the canvas for it and back beside the list after.
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "crop/HeldCrop.h"
#include "crop/Selection.h"
#include "mainwindow/MW.h"
#include "output/Traitement.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "platform/System.h"
#include "render/Tools.h"

#include <utility>

namespace {

// The palette's left edge at x on the screen, its height where it is, inside the screen.
void movePaletteLeftTo(Tools& palette, int x) {
    palette.MoveOnScreen({x, palette.pos().y()});
}

} // namespace

void Tools::ShowIdleCropButtons() {
    SetIcon(BBCatch, "IconeCatch48x48");
    SetIcon(BBClip, "IconeClock48x48");
    BBCatch->setToolTip(ZuvadResize::StrCatchOff);
    BBClip->setToolTip(ZuvadResize::StrClipOff);
}

void Tools::DoBBCatch() {
    MW& mw = MW::instance();
    // The handles are placed for the picture that lands; the keys that follow go to the canvas
    // as they would once crop mode is on.
    if (crop::HoldUntilShown([this] { DoBBCatch(); })) {
        if (!mw.ShowCatch) mw.MyCanvas->setFocus();
        return;
    }
    // Over the placeholder there is no picture to cut.
    if (!mw.ShowCatch && mw.NbrImages > 0 && !crop::CurrentOnCanvas()) {
        platform::Beep();
        return;
    }
    mw.ShowCatch = !mw.ShowCatch;
    if (mw.ShowCatch) {
        ShowAgain();
        const int canvasLeft = mw.MyCanvas->mapToGlobal(QPoint(0, 0)).x();
        movePaletteLeftTo(*this, canvasLeft - frameGeometry().width());
        SetIcon(BBCatch, "CropTool32x32");
        BBCatch->setToolTip(ZuvadResize::StrCatchOn);
        SetIcon(BBClip, "IconeTakeAShot48x48");
        BBClip->setToolTip(ZuvadResize::StrClipOn);
        mw.DrawSelection();
        // Return and Escape act at once, wherever the keys were before.
        mw.MyCanvas->setFocus();
    } else {
        // The overlay goes at the colour timer's next tick.
        ShowIdleCropButtons();
        crop::KeysBackToList();
    }
}

void Tools::DoAction() {
    MW& mw = MW::instance();
    // Refused at the click during a save run, as rename and delete are: the cut itself is made
    // when the picture's render lands, which may be after the run has ended.
    const bool running = mw.EnregistreImages && mw.EnregistreImages->IsRunning();
    // The rectangle to cut is the one drawn on the picture that lands.
    if (!running && (mw.ShowCatch || crop::HeldCount() > 0) &&
        crop::HoldUntilShown([this] { DoAction(); }))
        return;
    if (!mw.ShowCatch) {
        ZuvadBasic::Click();
        ShowIdleCropButtons();
        return;
    }

    const int idx = mw.GetCellTag(mw.LastRow, 0);
    // With no picture loaded there is nothing to cut: crop mode is only left. The placeholder of
    // a picture whose file cannot be read is not that picture: no request is left on its record.
    const bool shown = mw.NbrImages > 0 && crop::CurrentOnCanvas();
    if (mw.NbrImages > 0 && (!shown || running)) platform::Beep();
    if (shown && !running) {
        Photographie& rec = Dizere::Pictures[idx].ImageData;
        // A request left by a render that never reached the cut is turned off here.
        rec.Clipping = !rec.Clipping;

        TPt& p0 = *mw.APt[0];
        TPt& p1 = *mw.APt[1];
        // The rectangle as drawn: inside the canvas, whatever moved it since the last drawing.
        mw.ARect->Set(mw.APt[0], mw.APt[1]);
        mw.ARect->SetInsideCanvas();
        if (p1.X < p0.X) std::swap(p0.X, p1.X);
        if (p1.Y < p0.Y) std::swap(p0.Y, p1.Y);
        ZuvadBasic::Click();
        rec.ClipLeft = p0.X;
        rec.ClipTop = p0.Y;
        rec.ClipWidth = mw.ARect->Width();
        rec.ClipHeight = mw.ARect->Height();

        mw.ListPict->SetSelected(mw.LastRow, false);
        mw.ListPict->SetSelected(mw.ListPict->LastIndex(), false);
        // With the request set, this render writes the new file and makes its row current.
        mw.ShowPicture(idx);
    }
    ResumeAction();
}

void Tools::ResumeAction() {
    MW& mw = MW::instance();
    ShowIdleCropButtons();
    // Still in crop mode while the picture is shown again.
    if (mw.NbrImages > 0) mw.ShowPicture(mw.GetCellTag(mw.LastRow, 0));
    mw.ShowCatch = false;
    const QPoint listRight = mw.ListPict->mapToGlobal(QPoint(mw.ListPict->width(), 0));
    movePaletteLeftTo(*this, listRight.x());
    // Down browses the list again, without a click on it.
    crop::KeysBackToList();
}
