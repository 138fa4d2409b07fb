// The screen render: the current picture read again from its file, fitted to the canvas budget,
// given its pending transforms in one fixed order, and shown centred on the canvas.
#include "mainwindow/MW.h"

#include "app/BundlePictures.h"
#include "app/ZuvadResize.h"
#include "crop/Selection.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/HeldInput.h"
#include "platform/Label.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "render/CanvasGeometry.h"
#include "render/Tools.h"
#include "render/Transforms.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPainter>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

using platform::ToInt32;

namespace {

// Counts the renders begun. The render yields between blur and sharpen passes, and a click in
// that time may start another render; the older one then gives way instead of finishing the
// newer one's picture with its own transforms.
quint64 g_rendersBegun = 0;

// The picture file decoded on a worker at the size the canvas needs, while the window goes on
// painting and running its timers (input waits, as at any yield): a file slow to read or decode
// never holds the window.
QImage DecodeForScreen(const platform::FolderItem& f, int longestSide) {
    QFutureWatcher<QImage> watcher;
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<QImage>::finished, &wait, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(
        [f, longestSide] { return platform::OpenAsPictureScaled(f, longestSide); }));
    // A yield like any other: input that comes meanwhile, or was held by an outer yield, waits
    // until the handler that shows the picture has returned.
    if (!watcher.isFinished()) {
        const platform::HoldingInput hold;
        wait.exec();
    }
    return watcher.result();
}

// The record of a picture, or none once it has left the list (it may, while the render yields).
Photographie* RecordAt(int idx) {
    if (idx < 0 || idx >= Dizere::Pictures.size()) return nullptr;
    return &Dizere::Pictures[idx].ImageData;
}

} // namespace

void MW::ShowPicture(int pictureIndex) {
    const quint64 before = g_rendersBegun;
    ShowThatPicture(pictureIndex, MaxCanvasSize);
    if (g_rendersBegun != before + 1) return; // a later render has set the palette
    const Photographie* rec = RecordAt(pictureIndex);
    if (!rec) return;
    Tools& tools = Tools::instance();
    Tools::SetIcon(tools.BBModified,
                   rec->IfPictureChanged() ? "IconeTouch20x20" : "IconeUntouch20x20");
    // Whatever road led here, a step on a slider starts from the values of the picture shown.
    tools.LoadSliders(rec->Rotation, rec->BrigthNess, rec->Contrast);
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

    // A file that no longer opens shows the placeholder and says so: the canvas never keeps
    // another picture than the current one.
    // On a screen of more device pixels than window pixels the picture is made at the screen's
    // resolution; the canvas and the crop keep their sizes in window pixels.
    const double ratio = MyCanvas->devicePixelRatioF();
    const QSize device(render::DeviceSide(width0, ratio), render::DeviceSide(height0, ratio));
    const QString path = Dizere::Pictures[idx].SrcImageFolder;
    const platform::FolderItem f(path);
    QImage decoded = DecodeForScreen(f, std::max(device.width(), device.height()));
    // The window went on meanwhile: a newer render, or a list that no longer holds this picture,
    // makes this one give way.
    rec = RecordAt(idx);
    if (g_rendersBegun != thisRender || !rec || Dizere::Pictures[idx].SrcImageFolder != path)
        return;
    OriginalPict = std::move(decoded);
    if (OriginalPict.isNull()) {
        ShowUnreadable(idx);
        return;
    }
    // From here the canvas is this picture's, also for a palette command given while the render
    // yields between its passes.
    SetShownPicture(idx);
    w = fit.width;
    h = fit.height;

    // The whole decoded picture goes into the canvas picture: a reduced decode is smaller than
    // the record's size, so that size cannot serve as the source rectangle.
    QImage picture = render::DrawnOnWhite(OriginalPict, device);

    // The transforms in their fixed order, the same as for saving; rotation, brightness and
    // contrast run also when they change nothing. Each blur and sharpen pass is framed in white
    // and followed by a yield, after which the record is taken again: the palette may change its
    // counts meanwhile, and a newer render makes this one give way.
    render::TransformOptions options;
    options.neutralStepsToo = true;
    options.whiteFrameAfterPass = true;
    options.afterPass = [idx, thisRender]() -> const Photographie* {
        platform::Yield();
        return g_rendersBegun == thisRender ? RecordAt(idx) : nullptr;
    };
    picture = render::ApplyTransforms(picture, *rec, options);
    if (picture.isNull()) return;
    rec = RecordAt(idx);
    picture.setDevicePixelRatio(ratio);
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
    const double shownRatio = BackDropPict.devicePixelRatio();
    w = render::LogicalSide(BackDropPict.width(), shownRatio);
    h = render::LogicalSide(BackDropPict.height(), shownRatio);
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
        APt[1]->Set(w - 8, h - 8);
    }
    ARect->Set(APt[0], APt[1]);

    MyCanvas->move(render::Centred(MinCanvasLeft, MaxCanvasWidth, w),
                   render::Centred(MinCanvasTop, MaxCanvasHeight, h));
    MyCanvas->SetBackdrop(BackDropPict);

    RestoreListPict();
    ShowPictData(idx, f);
}

void MW::ShowUnreadable(int pictureIndex) {
    EraseCanvas();
    const QString path = Dizere::Pictures.at(pictureIndex).SrcImageFolder;
    LabelPictInfos->SetTextShorteningPath("[", path, "]   " + ZuvadResize::StrPictureUnreadable);
    LabelPictInfos->setToolTip("[" + path + "]\n" + ZuvadResize::StrPictureUnreadable);
}
