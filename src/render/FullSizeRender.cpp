// The full-size render, for saving and printing.
#include "render/FullSizeRender.h"

#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Memory.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "render/CanvasGeometry.h"

// Qt
#include <QPainter>

// Standard
#include <algorithm>

namespace render {

namespace {

// The source part scaled into a new picture of size; transparent parts show white. A reduction
// is made by area averaging first: drawing alone samples and would alias fine detail.
QImage DrawScaled(const QImage& opened, const QRect& source, QSize size) {
    // The whole picture at its own size has nothing to draw, unless transparent parts need white:
    // an unchanged photo is decoded and encoded once.
    if (source == opened.rect() && size == opened.size() && !opened.hasAlphaChannel())
        return opened.convertToFormat(QImage::Format_RGB32);
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    platform::AdviseLargePages(picture.bits(), size_t(picture.sizeInBytes()));
    picture.fill(Qt::white);
    QImage from = opened;
    QRect part = source;
    if (source == opened.rect() && size.width() < source.width() &&
        size.height() < source.height()) {
        from = opened.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (from.isNull()) return {};
        part = from.rect();
    }
    QPainter g(&picture);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRect(QPoint(0, 0), size), from, part);
    return picture;
}

} // namespace

QSize FullSize(QSize opened, double ratio, int maxCanvasSize) {
    const int longer = std::max(opened.width(), opened.height());
    const int side = std::max(longer, maxCanvasSize);
    const FittedSize fit = FitLongerSide(ratio, side);
    QSize size(fit.width, fit.height);
    // The side that follows the ratio is truncated and may come out a pixel short of the file's
    // own; a saved picture, written back over its source too, is never smaller than the file.
    // A ratio that is not the file's (the file changed since it was read) keeps the fitted size.
    if (!opened.isEmpty() && qFuzzyCompare(ratio, double(opened.width()) / opened.height()))
        size = size.expandedTo(opened);
    return size;
}

FullSizeRender OpenAtFullSize(const Photographie& rec, const QString& path, int maxCanvasSize,
                              const std::atomic<bool>* cancel, platform::ReadProgress* read) {
    FullSizeRender base;
    platform::ReducedPicture whole =
        platform::OpenAsPictureAtLeast(platform::FolderItem(path), {}, cancel, read);
    base.error = whole.error;
    base.damage = whole.damage;
    base.unread = whole.unread;
    // Never saved or printed as if whole.
    if (base.damage != platform::PictureDamage::None) return base;
    base.opened = std::move(whole.picture);
    if (base.opened.isNull()) return base;
    if (cancel && cancel->load()) return {};
    base.size = FullSize(base.opened.size(), rec.OriginalRwSh, maxCanvasSize);
    base.sized = true;
    // A side of 0 or less makes no picture.
    if (!base.size.isEmpty())
        base.picture = DrawScaled(base.opened, QRect(0, 0, rec.Width, rec.Height), base.size);
    return base;
}

FullSizeRender RenderFullSize(const Photographie& rec, const QString& path, int maxCanvasSize,
                              const std::atomic<bool>* cancel, platform::ReadProgress* read) {
    try {
        FullSizeRender render = OpenAtFullSize(rec, path, maxCanvasSize, cancel, read);
        TransformOptions options;
        options.cancel = cancel;
        if (!render.picture.isNull())
            render.picture = ApplyTransforms(render.picture, rec, options);
        return render;
    } catch (...) {
        return {};
    }
}

} // namespace render

QImage MW::ShowPictureFromOriginal(int pictureIndex) {
    try {
        const int idx = pictureIndex;
        if (idx < 0 || idx >= Dizere::Pictures.size()) return {};
        const Image& entry = Dizere::Pictures[idx];
        // These three are read by nothing after a yield, so they are written before the first.
        const render::FullSizeRender base =
            render::OpenAtFullSize(entry.ImageData, entry.SrcImageFolder, MaxCanvasSize);
        OriginalPict = base.opened;
        if (base.sized) {
            w = base.size.width();
            h = base.size.height();
        }
        if (base.picture.isNull()) return {};

        // A yield after every pass keeps the window alive; the record is taken again after it,
        // and one that has left the list gives no picture.
        render::TransformOptions options;
        options.afterPass = [idx]() -> const Photographie* {
            platform::Yield();
            if (idx >= Dizere::Pictures.size()) return nullptr;
            return &Dizere::Pictures[idx].ImageData;
        };
        return render::ApplyTransforms(base.picture, entry.ImageData, options);
    } catch (...) {
        return {};
    }
}
