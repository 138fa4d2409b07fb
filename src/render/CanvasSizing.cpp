// The canvas size each picture takes and the placeholder shown while no picture is.
#include "mainwindow/MW.h"

#include "app/BundlePictures.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "render/CanvasGeometry.h"
#include "render/ShownDamage.h"
#include "render/Transforms.h"

#include <QPainter>
#include <cmath>

using platform::ToInt32;

void MW::ResetWithMaxCanvasSize(int row) {
    const int idx = GetCellTag(row, 0);
    if (idx < 0 || idx >= Dizere::Pictures.size()) return;
    Photographie& r = Dizere::Pictures[idx].ImageData;
    const int side = MaxCanvasSize;

    const render::FittedSize fit = render::FitLongerSide(r.OriginalRwSh, side);
    ListPict->SetCell(row, 3, fit.landscape ? "L" : "P");
    w = fit.width;
    h = fit.height;

    // The diagonal, not the longer side, becomes the budget: the picture then fits the canvas
    // turned by any angle.
    const double k = side / std::sqrt(render::SquaredDiagonal(fit));
    r.ClipWidth = ToInt32(w * k);
    r.ClipHeight = ToInt32(h * k);
    r.CurCanvasWidth = ToInt32(w * k);
    r.CurCanvasHeight = ToInt32(h * k);
}

void MW::EraseCanvas() {
    // The placeholder replaces a picture still on its way too.
    StopScreenRender();
    PlaceholderOnCanvas();
}

void MW::PlaceholderOnCanvas() {
    render::DamageOnCanvas() = {};
    const QImage tree = Bundle::Picture("FlyingTree");
    const int side = MaxCanvasSize;
    // Without its picture the placeholder is an empty square: the canvas stays in its place.
    const double ratio = tree.isNull() ? 1.0 : double(tree.width()) / tree.height();

    // The second side comes from what the canvas took of the first.
    if (ratio > 1.0) {
        MyCanvas->resize(side, MyCanvas->height());
        MyCanvas->resize(MyCanvas->width(), ToInt32(MyCanvas->width() / ratio));
    } else {
        MyCanvas->resize(MyCanvas->width(), side);
        MyCanvas->resize(ToInt32(MyCanvas->height() * ratio), MyCanvas->height());
    }
    const int cw = MyCanvas->width();
    const int ch = MyCanvas->height();
    MyCanvas->move(render::Centred(MinCanvasLeft, MaxCanvasWidth, cw),
                   render::Centred(MinCanvasTop, MaxCanvasHeight, ch));

    BackDropPict = tree.isNull() ? QImage() : render::DrawnOnWhite(tree, QSize(cw, ch));
    MyCanvas->SetBackdrop(BackDropPict);
    SetShownPicture(-1);
}

void MW::SetShownPicture(int idx) {
    ShownPicture = idx;
}
