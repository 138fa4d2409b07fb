#include "output/SheetWalk.h"

#include "output/SheetLayout.h"
#include "platform/System.h"

#include <algorithm>

using platform::ToInt32;

namespace output {
namespace {

bool CheckedFrom(const SheetSource& source, int index) {
    for (int i = index; i < source.count(); ++i)
        if (source.checked(i)) return true;
    return false;
}

void Place(const SheetJob& job, const SheetSource& source, SheetSurface& surface, int index,
           const QImage& picture, QPoint cell) {
    const int s = job.box;
    const QRect r = PictureRect(cell.x(), cell.y(), s, picture.size());
    surface.DrawPicture(picture, r);
    if (!source.names()) return;
    const QString text = source.caption(index);
    const int width = std::min(surface.TextWidth(text), s);
    surface.DrawCaption(text, cell.x() + ToInt32((s - width) / 2.0),
                        r.top() + r.height() + job.captionHeight, s);
}

void Turn(const SheetSource& source) {
    if (source.yield)
        source.yield();
    else
        platform::Yield();
}

bool Stopped(const SheetSource& source) {
    return source.stopped && source.stopped();
}

} // namespace

int WalkSheets(const SheetJob& job, const SheetSource& source, SheetSurface& surface) {
    int index = 0;
    int page = 1;
    int drawn = 0;
    while (index < source.count()) {
        const bool inRange = page >= job.firstPage && page <= job.lastPage;
        for (int r = 1; r <= job.grid.Rows; ++r) {
            for (int c = 1; c <= job.grid.Columns; ++c) {
                // An unchecked record takes no cell: the cell goes to the next record.
                while (index < source.count()) {
                    const int i = index++;
                    if (!source.checked(i)) continue;
                    // Pages outside the range are laid out only: nothing there is drawn, so
                    // nothing there needs rendering.
                    if (inRange) {
                        try {
                            const QImage picture = source.render(i);
                            if (!picture.isNull() && picture.height() > 0) {
                                ++drawn;
                                Place(job, source, surface, i, picture, job.grid.CellOrigin(c, r));
                            }
                        } catch (...) {
                            // One picture that cannot be placed leaves its cell as far as it got.
                        }
                    }
                    break;
                }
                Turn(source);
                if (Stopped(source)) return drawn;
            }
            Turn(source);
        }
        // A next page only for a checked picture still to come, within the range: neither a
        // range past the job's end nor a picture that did not render leaves a blank sheet.
        if (page >= job.firstPage && page < job.lastPage && CheckedFrom(source, index))
            surface.NextPage();
        ++page;
        Turn(source);
    }
    return drawn;
}

} // namespace output
