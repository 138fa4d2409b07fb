#include "render/Transforms.h"

#include "imaging/Effects.h"
#include "imaging/Geometry.h"
#include "imaging/Tone.h"
#include "mainwindow/Pictures.h"

// Qt
#include <QPainter>

namespace render {

namespace {

void DrawWhiteFrame(QImage& picture) {
    const int pw = picture.width();
    const int ph = picture.height();
    QPainter g(&picture);
    for (const QRect& edge :
         {QRect(0, 0, pw, 1), QRect(0, ph - 1, pw, 1), QRect(0, 0, 1, ph), QRect(pw - 1, 0, 1, ph)})
        g.fillRect(edge, Qt::white);
}

} // namespace

QImage ApplyTransforms(QImage picture, const Photographie& record,
                       const TransformOptions& options) {
    const Photographie* rec = &record;
    const bool always = options.neutralStepsToo;
    // Each pass also looks at the stop between bands of rows, so Stop never waits for a whole
    // pass.
    const imaging::StopAsked flag = imaging::StopWhenSet(options.cancel);
    const imaging::StopAsked stop = !options.stop ? flag
                                    : !flag       ? options.stop
                                                  : [&] { return flag() || options.stop(); };
    const auto cancelled = [&] { return stop && stop(); };
    // Each step, unless the render was called off or an earlier step gave no picture.
    const auto step = [&](bool wanted, auto&& apply) {
        if (!wanted || picture.isNull()) return;
        if (cancelled()) {
            picture = QImage();
            return;
        }
        picture = apply(picture);
    };

    step(always || rec->Rotation % 360 != 0, [&](const QImage& p) {
        return imaging::Rotate(p, double(rec->Rotation), qRgb(255, 255, 255), stop);
    });
    step(rec->FlipHor, [&](const QImage& p) { return imaging::MirrorHorizontal(p, stop); });
    step(rec->FlipVer, [&](const QImage& p) { return imaging::MirrorVertical(p, stop); });
    step(always || rec->BrigthNess != 0, [&](const QImage& p) {
        return imaging::ChangeBrightness(p, double(rec->BrigthNess), stop);
    });
    step(always || rec->Contrast != 0, [&](const QImage& p) {
        const double c = rec->Contrast / 100.0;
        return imaging::ChangeContrast(p, c, c, c, stop);
    });
    if (picture.isNull() || cancelled()) return {};

    // The count is read again before every pass: afterPass may hand over a changed record.
    const auto passes = [&](int Photographie::*hits,
                            QImage (*effect)(const QImage&, const imaging::StopAsked&)) {
        for (int pass = 0; pass < rec->*hits; ++pass) {
            if (cancelled()) return false;
            picture = effect(picture, stop);
            if (picture.isNull()) return false;
            if (options.whiteFrameAfterPass) DrawWhiteFrame(picture);
            if (options.afterPass && !(rec = options.afterPass())) return false;
        }
        return true;
    };
    if (!passes(&Photographie::BlurrHits, imaging::Blur)) return {};
    if (!passes(&Photographie::SharperHits, imaging::Sharpen)) return {};

    step(rec->BlackAndWhite, [&](const QImage& p) { return imaging::Gray(p, stop); });
    step(rec->Invert, [&](const QImage& p) { return imaging::Negative(p, stop); });
    step(rec->Sepia, [&](const QImage& p) { return imaging::Sepia(p, stop); });
    // A pass given up leaves no picture; one that ended before its stop is whole.
    if (cancelled()) return {};
    return picture;
}

QImage DrawnOnWhite(const QImage& picture, QSize size) {
    if (size.isEmpty()) return {};
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull()) return {};
    result.fill(Qt::white);
    QPainter g(&result);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(result.rect(), picture);
    return result;
}

} // namespace render
