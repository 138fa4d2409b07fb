#include "crop/Selection.h"

#include "mainwindow/MW.h"
#include "platform/Canvas.h"

#include <algorithm>

void TPt::Set(int x, int y) {
    const MW& mw = MW::instance();
    X = std::clamp(x, 0, std::max(0, mw.MyCanvas->width()));
    Y = std::clamp(y, 0, std::max(0, mw.MyCanvas->height()));
}

void TRect::Set(std::shared_ptr<TPt> topLeft, std::shared_ptr<TPt> bottomRight) {
    TopLeft = std::move(topLeft);
    BottomRight = std::move(bottomRight);
}
