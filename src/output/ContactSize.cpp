#include "output/ContactSize.h"

#include "app/EditNum.h"
#include "imaging/Geometry.h"
#include "mainwindow/MW.h"
#include "platform/System.h"

using platform::ToInt32;

namespace output {

QSize ContactSize(QSize rendered, double printSize) {
    // The ratio of the rendered picture, after its rotation, so the longer side is the one
    // fitted whatever the turn made of it.
    const double ratio = double(rendered.width()) / double(rendered.height());
    if (ratio > 1.0) {
        const int w = ToInt32(printSize);
        return {w, ToInt32(w / ratio)};
    }
    const int h = ToInt32(printSize);
    return {ToInt32(h * ratio), h};
}

QImage ScaleToContactSize(const QImage& rendered, double printSize) {
    if (rendered.isNull()) return {};
    return imaging::ScaleSmooth(rendered, ContactSize(rendered.size(), printSize));
}

} // namespace output

QImage MW::GetResizedPicture(int pictureIndex) {
    try {
        const QImage rendered = ShowPictureFromOriginal(pictureIndex);
        if (rendered.isNull() || !EFMaxSize) return {};
        return output::ScaleToContactSize(rendered, EFMaxSize->Value);
    } catch (...) {
        return {};
    }
}
