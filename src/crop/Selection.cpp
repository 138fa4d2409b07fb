/*
 * Keeps the crop handles inside the main window's canvas and draws them, and the outline between
 * them, in the window's blinking colour, with a selected handle in red. A TRect shares its two TPt
 * handles, so moving a handle changes the rectangle's size.
 */
#include "crop/Selection.h"

#include "mainwindow/MW.h"
#include "platform/Canvas.h"

#include <QPainter>

namespace {

// Clamps to 0..extent inclusive. The lower bound is applied last, so a negative extent gives 0.
int clampToCanvas(int value, int extent) {
    if (value > extent) value = extent;
    if (value < 0) value = 0;
    return value;
}

} // namespace

void TPt::Set(int x, int y) {
    X = x;
    Y = y;
    SetInsideCanvas();
}

// The clamp moves the stored point itself, not only the square drawn.
void TPt::Draw(QPainter& g) {
    SetInsideCanvas();
    g.fillRect(X - 8, Y - 8, 16, 16, IsSelected ? QColor(0xFF, 0, 0) : MW::instance().ActualColor);
}

void TPt::SetInsideCanvas() {
    const platform::Canvas* canvas = MW::instance().MyCanvas;
    X = clampToCanvas(X, canvas->width());
    Y = clampToCanvas(Y, canvas->height());
}

void TRect::Draw(QPainter& g) const {
    g.setPen(MW::instance().ActualColor);
    const QPoint a(TopLeft->X, TopLeft->Y);
    const QPoint b(BottomRight->X, TopLeft->Y);
    const QPoint c(BottomRight->X, BottomRight->Y);
    const QPoint d(TopLeft->X, BottomRight->Y);
    g.drawLine(a, b);
    g.drawLine(b, c);
    g.drawLine(c, d);
    g.drawLine(d, a);
}

void TRect::Set(std::shared_ptr<TPt> topLeft, std::shared_ptr<TPt> bottomRight) {
    BottomRight = std::move(bottomRight);
    TopLeft = std::move(topLeft);
}

void TRect::SetInsideCanvas() {
    if (TopLeft) TopLeft->SetInsideCanvas();
    if (BottomRight) BottomRight->SetInsideCanvas();
}

int TRect::Width() const {
    return BottomRight->X - TopLeft->X;
}

int TRect::Height() const {
    return BottomRight->Y - TopLeft->Y;
}
