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
    const auto cancelled = [&] { return options.cancel && options.cancel->load(); };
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
        return imaging::Rotate(p, double(rec->Rotation), qRgb(255, 255, 255));
    });
    step(rec->FlipHor, imaging::MirrorHorizontal);
    step(rec->FlipVer, imaging::MirrorVertical);
    step(always || rec->BrigthNess != 0,
         [&](const QImage& p) { return imaging::ChangeBrightness(p, double(rec->BrigthNess)); });
    step(always || rec->Contrast != 0, [&](const QImage& p) {
        const double c = rec->Contrast / 100.0;
        return imaging::ChangeContrast(p, c, c, c);
    });
    if (picture.isNull() || cancelled()) return {};

    // The count is read again before every pass: afterPass may hand over a changed record.
    const auto passes = [&](int Photographie::*hits, QImage (*effect)(const QImage&)) {
        for (int pass = 0; pass < rec->*hits; ++pass) {
            if (cancelled()) return false;
            picture = effect(picture);
            if (picture.isNull()) return false;
            if (options.whiteFrameAfterPass) DrawWhiteFrame(picture);
            if (options.afterPass && !(rec = options.afterPass())) return false;
        }
        return true;
    };
    if (!passes(&Photographie::BlurrHits, imaging::Blur)) return {};
    if (!passes(&Photographie::SharperHits, imaging::Sharpen)) return {};

    step(rec->BlackAndWhite, imaging::Gray);
    step(rec->Invert, imaging::Negative);
    step(rec->Sepia, imaging::Sepia);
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
