#include "output/RowCost.h"

#include "imaging/Geometry.h"
#include "output/ContactSize.h"
#include "render/FullSizeRender.h"

// Standard
#include <algorithm>

namespace output {

namespace {

constexpr qint64 BytesPerPixel = 4;

qint64 Area(QSize size) {
    return size.isEmpty() ? 0 : qint64(size.width()) * size.height();
}

} // namespace

qint64 RowCost(const SaveRowInput& in) {
    const Photographie& rec = in.record;
    const QSize whole(std::max(rec.Width, 1), std::max(rec.Height, 1));
    const QSize base = render::FullSize(whole, rec.OriginalRwSh, in.maxCanvasSize);
    const QSize turned = imaging::RotatedSize(base, double(rec.Rotation));
    const qint64 drawn = std::max(Area(base), Area(turned));
    const bool reducedRoad = !in.fullSize && rec.BlurrHits <= 0 && rec.SharperHits <= 0;
    if (!reducedRoad) {
        // The decoded picture, the drawn one and its turned copy, and the encoder's output.
        return BytesPerPixel * (Area(whole) + 2 * drawn) + 3 * drawn;
    }
    // Decoded at a reduced scale no smaller than twice the contact size, an eighth at the least.
    const QSize contact = ContactSize(turned, in.printSize);
    const double share = drawn > 0 ? std::clamp(4.0 * double(Area(contact)) / double(drawn),
                                                1.0 / 64.0, 1.0)
                                   : 1.0;
    return BytesPerPixel * (qint64(double(Area(whole)) * share) + 3 * Area(contact));
}

} // namespace output
