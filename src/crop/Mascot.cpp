// The mascot that circles the empty canvas: one radian a second around its centre, a full turn in
// about 6.3 seconds, starting right of the centre and turning clockwise on screen.
#include "app/BundlePictures.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/System.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::ToInt32;

void MW::TimerYoda_Action() {
    if (NbrImages != 0) return;
    const double width = MyCanvas->width();
    const double height = MyCanvas->height();
    const int r = ToInt32(std::min(width, height) / 3.0);
    // Half-seconds since start-up.
    const double t = double(platform::Ticks() - Ticks0) / 6.0 / 5.0;
    const QImage yoda = Bundle::Picture("Yoda128");
    const QSize side = yoda.isNull() ? Dizere::YodaPicture.size() : yoda.size();
    PosIconX = ToInt32(width / 2.0 + r * std::cos(0.5 * t) - side.width() / 2.0);
    PosIconY = ToInt32(height / 2.0 - r * std::sin(-0.5 * t) - side.height() / 2.0);
    MyCanvas->Refresh();
}

void MW::MyCanvas_Paint(QPainter& g) {
    if (NbrImages == 0 && !Dizere::YodaPicture.isNull())
        g.drawImage(PosIconX, PosIconY, Dizere::YodaPicture);
}
