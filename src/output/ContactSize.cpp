#include "output/ContactSize.h"

#include "app/EditNum.h"
#include "imaging/Geometry.h"
#include "mainwindow/MW.h"
#include "platform/System.h"

#include <algorithm>

using platform::ToInt32;

namespace output {

QSize ContactSize(QSize rendered, double printSize) {
    // The ratio of the rendered picture, after its rotation, so the longer side is the one
    // fitted whatever the turn made of it.
    const double ratio = double(rendered.width()) / double(rendered.height());
    // A very narrow picture keeps one pixel across rather than becoming no picture at all.
    const auto across = [](int longer, double side) {
        return longer > 0 ? std::max(1, ToInt32(side)) : ToInt32(side);
    };
    if (ratio > 1.0) {
        const int w = ToInt32(printSize);
        return {w, across(w, w / ratio)};
    }
    const int h = ToInt32(printSize);
    return {across(h, h * ratio), h};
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
