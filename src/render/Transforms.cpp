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

    if (always || rec->Rotation % 360 != 0)
        picture = imaging::Rotate(picture, double(rec->Rotation), qRgb(255, 255, 255));
    if (rec->FlipHor) picture = imaging::MirrorHorizontal(picture);
    if (rec->FlipVer) picture = imaging::MirrorVertical(picture);
    if (always || rec->BrigthNess != 0)
        picture = imaging::ChangeBrightness(picture, double(rec->BrigthNess));
    if (always || rec->Contrast != 0) {
        const double c = rec->Contrast / 100.0;
        picture = imaging::ChangeContrast(picture, c, c, c);
    }
    if (picture.isNull()) return {};

    // The count is read again before every pass: afterPass may hand over a changed record.
    const auto passes = [&](int Photographie::*hits, QImage (*effect)(const QImage&)) {
        for (int pass = 0; pass < rec->*hits; ++pass) {
            picture = effect(picture);
            if (picture.isNull()) return false;
            if (options.whiteFrameAfterPass) DrawWhiteFrame(picture);
            if (options.afterPass && !(rec = options.afterPass())) return false;
        }
        return true;
    };
    if (!passes(&Photographie::BlurrHits, imaging::Blur)) return {};
    if (!passes(&Photographie::SharperHits, imaging::Sharpen)) return {};

    if (rec->BlackAndWhite) picture = imaging::Gray(picture);
    if (rec->Invert) picture = imaging::Negative(picture);
    if (rec->Sepia) picture = imaging::Sepia(picture);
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
