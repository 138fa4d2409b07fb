// The canvas's pointer, key and focus handlers. In crop mode they pick the handle under the
// pointer, drag it or move the whole rectangle; outside crop mode a press may pick up the mascot.
#include "crop/HeldCrop.h"
#include "crop/Selection.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/KeyString.h"
#include "platform/System.h"

#include <cmath>

namespace {

constexpr double PickRadius = 8.0;
constexpr int InnerMargin = 10;
constexpr int MascotSide = 128;

// The record of the picture shown, none while no picture is loaded.
Photographie* shownRecord(MW& mw) {
    if (mw.NbrImages <= 0) return nullptr;
    const int idx = mw.GetCellTag(mw.LastRow, 0);
    if (idx < 0 || idx >= Dizere::Pictures.size()) return nullptr;
    return &Dizere::Pictures[idx].ImageData;
}

// The handles on the canvas belong to the current picture. With no picture loaded the mascot's
// canvas holds them, as ever.
bool CropTargetOnCanvas(const MW& mw) {
    return mw.NbrImages <= 0 || (crop::CurrentOnCanvas() && crop::HeldCount() == 0);
}

} // namespace

bool MW::MyCanvas_MouseDown(int x, int y) {
    if (ShowCatch) {
        if (MyCanvas->IsContextualClick()) return true;
        // Until the picture asked for lands, the handles on the canvas are the previous
        // picture's: a press there would move a rectangle about to vanish and write it into
        // the new picture's record. Refused, and said so.
        if (!CropTargetOnCanvas(*this)) {
            platform::Beep();
            return true;
        }
        MouseIsDown = true;
        if (!MouseDownStartPos) {
            MouseDownStartPos = std::make_shared<TPt>();
            MouseDownStartPos->Set(0, 0);
        }
        MouseDownStartPos->Set(x, y);
    } else if (PosIconX < x && x < PosIconX + MascotSide && PosIconY < y &&
               y < PosIconY + MascotSide) {
        DragIsOn = true;
        StartDragX = x;
        StartDragY = y;
    }
    // Always followed, so the drag and the release come here too.
    return true;
}

void MW::MyCanvas_MouseEnter() {
    MouseIsDown = false;
}

void MW::MyCanvas_MouseExit() {
    MouseIsDown = false;
    setCursor(Qt::ArrowCursor);
}

void MW::MyCanvas_MouseUp(int, int) {
    MouseIsDown = false;
    DragIsOn = false;
}

void MW::MyCanvas_MouseMove(int x, int y) {
    if (!ShowCatch) return;
    double best = 10000.0;
    int nearest = -1;
    SelectedPoint = -1;
    // Nothing is picked on handles about to be replaced; the first move after the landing picks.
    if (!CropTargetOnCanvas(*this)) {
        for (int i = 0; i < NbrPt; ++i)
            APt[i]->IsSelected = false;
        setCursor(Qt::ArrowCursor);
        MyCanvas->setFocus();
        return;
    }
    for (int i = 0; i < NbrPt; ++i) {
        TPt& p = *APt[i];
        p.IsSelected = false;
        const qint64 dx = x - p.X;
        const qint64 dy = y - p.Y;
        const double d = std::sqrt(double(dx * dx + dy * dy));
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest >= 0 && best < PickRadius) {
        APt[nearest]->IsSelected = true;
        SelectedPoint = nearest;
        setCursor(Qt::SizeAllCursor);
    } else if (APt[0]->X + InnerMargin < x && x < APt[1]->X - InnerMargin &&
               APt[0]->Y + InnerMargin < y && y < APt[1]->Y - InnerMargin) {
        setCursor(Qt::OpenHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    MyCanvas->setFocus();
}

void MW::MyCanvas_MouseDrag(int x, int y) {
    // A press made on the previous picture ends when another is asked for.
    if (MouseIsDown && !CropTargetOnCanvas(*this)) MouseIsDown = false;
    if (MouseIsDown) {
        // A handle drag stops at the canvas edge, and the next render puts the handles back at
        // the inset; a whole move is kept in the record and comes back with the picture.
        if (SelectedPoint >= 0 && SelectedPoint < NbrPt) {
            TPt& p = *APt[SelectedPoint];
            if (p.X != x || p.Y != y) {
                p.Set(x, y);
                DrawSelection();
                if (Photographie* rec = shownRecord(*this)) rec->ClippingDefined = false;
            }
        }
        if (cursor().shape() == Qt::OpenHandCursor && MouseDownStartPos) {
            const int dx = x - MouseDownStartPos->X;
            const int dy = y - MouseDownStartPos->Y;
            for (int i = 0; i < 2; ++i) {
                APt[i]->X += dx;
                APt[i]->Y += dy;
            }
            // Each corner stops at the edge at once, so a commit before the next drawing cuts
            // the rectangle the user sees.
            ARect->Set(APt[0], APt[1]);
            ARect->SetInsideCanvas();
            if (Photographie* rec = shownRecord(*this)) rec->ClippingDefined = true;
            MouseDownStartPos->Set(x, y);
        }
    }

    if (DragIsOn) {
        const int dx = x - StartDragX;
        const int dy = y - StartDragY;
        if (dx != 0 || dy != 0) {
            PosIconX += dx;
            PosIconY += dy;
            StartDragX = x;
            StartDragY = y;
            MyCanvas->Refresh();
            update();
        }
    }
}

bool MW::MyCanvas_KeyDown(const QString& key) {
    // Qt tells no key state apart from the event, so a held arrow key is the one that came.
    if (!key.isEmpty()) {
        if (key.at(0) == platform::KeyDown) platform::Beep();
        if (key.at(0) == platform::KeyUp) platform::Beep();
    }
    return false;
}

void MW::MyCanvas_GotFocus() {
    // No control keeps the keys: Return and Escape reach the window's crop keys.
    setFocus();
}
