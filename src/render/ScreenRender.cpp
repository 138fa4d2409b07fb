// The screen render: the current picture read again from its file, fitted to the canvas budget,
// given its pending transforms in one fixed order, and shown centred on the canvas.
#include "mainwindow/MW.h"

#include "app/BundlePictures.h"
#include "crop/Selection.h"
#include "imaging/Geometry.h"
#include "imaging/Tone.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "render/CanvasGeometry.h"
#include "render/Tools.h"

#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using platform::ToInt32;

namespace {

// Counts the renders begun. The render yields between blur and sharpen passes, and a click in
// that time may start another render; the older one then gives way instead of finishing the
// newer one's picture with its own transforms.
quint64 g_rendersBegun = 0;

// The record of a picture, or none once it has left the list (it may, while the render yields).
Photographie* RecordAt(int idx) {
    if (idx < 0 || idx >= Dizere::Pictures.size()) return nullptr;
    return &Dizere::Pictures[idx].ImageData;
}

// Hides the edge pixels a convolution pass cannot compute under a white 1-pixel frame.
void DrawWhiteFrame(QImage& picture) {
    if (picture.isNull()) return;
    const int pw = picture.width();
    const int ph = picture.height();
    QPainter g(&picture);
    for (const QRect& edge :
         {QRect(0, 0, pw, 1), QRect(0, ph - 1, pw, 1), QRect(0, 0, 1, ph), QRect(pw - 1, 0, 1, ph)})
        g.fillRect(edge, Qt::white);
}

// The picture as read, scaled whole into a new picture of the canvas size; transparent parts
// show white. The reduced decode is not always the exact size, so it is drawn, not copied.
QImage DrawAtCanvasSize(const QImage& opened, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::white);
    QPainter g(&picture);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRect(0, 0, width, height), opened);
    return picture;
}

} // namespace

void MW::ShowPicture(int pictureIndex) {
    const quint64 before = g_rendersBegun;
    ShowThatPicture(pictureIndex, MaxCanvasSize);
    if (g_rendersBegun != before + 1) return; // a later render has set the indicator
    const Photographie* rec = RecordAt(pictureIndex);
    if (!rec) return;
    const QImage icon =
        Bundle::Picture(rec->IfPictureChanged() ? "IconeTouch20x20" : "IconeUntouch20x20");
    Tools::instance().BBModified->setIcon(icon.isNull() ? QIcon()
                                                        : QIcon(QPixmap::fromImage(icon)));
}

void MW::ShowThatPicture(int pictureIndex, int largestSide) {
    const quint64 thisRender = ++g_rendersBegun;
    const int idx = pictureIndex;
    const Photographie* rec = RecordAt(idx);
    if (!rec) return;
    // With no room left for a canvas there is nothing to draw; the canvas stays as it is.
    if (largestSide <= 0 || MaxCanvasSize <= 0) return;

    // The longer side is fitted to largestSide, then both are scaled so that the diagonal is the
    // budget: turned by any angle the picture still fits. These sizes come from the record alone,
    // so the file can be decoded at the size the canvas needs instead of whole.
    const render::FittedSize fit = render::FitLongerSide(rec->OriginalRwSh, largestSide);
    const int diagonal = ToInt32(std::sqrt(render::SquaredDiagonal(fit)));
    const double k = double(MaxCanvasSize) / diagonal;
    // A picture so narrow that a side would vanish keeps one pixel of it.
    const int width0 = std::max(1, ToInt32(fit.width * k));
    const int height0 = std::max(1, ToInt32(fit.height * k));

    // A file that no longer opens leaves everything shown as it was, without a word.
    const platform::FolderItem f(Dizere::Pictures[idx].SrcImageFolder);
    OriginalPict = platform::OpenAsPictureScaled(f, std::max(width0, height0));
    if (OriginalPict.isNull()) return;
    w = fit.width;
    h = fit.height;

    // The whole decoded picture goes into the canvas picture: a reduced decode is smaller than
    // the record's size, so that size cannot serve as the source rectangle.
    QImage picture = DrawAtCanvasSize(OriginalPict, width0, height0);

    // The transforms in their fixed order, the same as for saving; rotation, brightness and
    // contrast run also when they change nothing.
    picture = imaging::Rotate(picture, double(rec->Rotation), qRgb(255, 255, 255));
    if (rec->FlipHor) picture = imaging::MirrorHorizontal(picture);
    if (rec->FlipVer) picture = imaging::MirrorVertical(picture);
    picture = imaging::ChangeBrightness(picture, double(rec->BrigthNess));
    const double c = rec->Contrast / 100.0;
    picture = imaging::ChangeContrast(picture, c, c, c);

    // Blur passes, then sharpen passes, each framed in white and followed by a yield. The count
    // is read again before every pass, as the palette may change it while the render yields.
    const auto passes = [&](int Photographie::*hits, QImage (MW::*effect)(const QImage&) const) {
        for (int pass = 0;; ++pass) {
            rec = RecordAt(idx);
            if (!rec || pass >= rec->*hits) return rec != nullptr;
            picture = (this->*effect)(picture);
            DrawWhiteFrame(picture);
            platform::Yield();
            if (g_rendersBegun != thisRender) return false;
        }
    };
    if (!passes(&Photographie::BlurrHits, &MW::Blurr)) return;
    if (!passes(&Photographie::SharperHits, &MW::Sharpen)) return;

    // Gray, then negative, then sepia.
    if (rec->BlackAndWhite) picture = MakeGray(picture);
    if (rec->Invert) picture = MakeInvert(picture);
    if (rec->Sepia) picture = MakeSepia(picture);
    if (picture.isNull()) return;
    BackDropPict = picture;

    // A pending crop is cut from the finished picture. The commit may add a record, which can
    // move every record in memory: none is held across it.
    if (rec->Clipping) {
        CommitCrop(idx, f);
        if (g_rendersBegun != thisRender) return;
    }
    Photographie* shown = RecordAt(idx);
    if (!shown) return;

    // The canvas takes the picture's size, whatever the rotation made of it.
    w = BackDropPict.width();
    h = BackDropPict.height();
    MyCanvas->resize(w, h);
    shown->CurCanvasWidth = w;
    shown->CurCanvasHeight = h;

    // Crop handles: the stored rectangle, else an 8-pixel inset; kept inside the canvas sized
    // above.
    if (shown->ClippingDefined) {
        APt[0]->Set(shown->ClipLeft, shown->ClipTop);
        APt[1]->Set(APt[0]->X + shown->ClipWidth, APt[0]->Y + shown->ClipHeight);
    } else {
        APt[0]->Set(8, 8);
        APt[1]->Set(BackDropPict.width() - 8, BackDropPict.height() - 8);
    }
    ARect->Set(APt[0], APt[1]);

    MyCanvas->move(render::Centred(MinCanvasLeft, MaxCanvasWidth, w),
                   render::Centred(MinCanvasTop, MaxCanvasHeight, h));
    MyCanvas->SetBackdrop(BackDropPict);

    RestoreListPict();
    ShowPictData(idx, f);
}
