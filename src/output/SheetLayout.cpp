/*
 * Works out the geometry of the page preview and the printed contact sheets from plain numbers,
 * with no shared state. PrintCellSize gives the grid cell and the square box, PictureRect centres
 * a picture in that box, and the caption functions with DrawCondensed make and draw the label
 * under it.
 */
#include "output/SheetLayout.h"

#include "platform/PathLine.h"
#include "platform/System.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

using platform::ToInt32;

namespace output {

QRect PreviewCanvasRect(int orientation, int printableWidth, int printableHeight, int bandTop,
                        int left, int right) {
    constexpr int Band = 134;
    const int available = right - left;
    if (orientation == 1) {
        // Portrait keeps the band's height and takes its width from the printable ratio: for a
        // 600×804 printable area the width is 134·600/804 = 100, centred across the band.
        const int width = ToInt32(double(Band) * printableWidth / printableHeight);
        return {left + ToInt32((available - width) / 2.0), bandTop, width, Band};
    }
    // Other orientations fill the band's width: with 300 available and an 800×300 area the height
    // is 112, set 11 pixels down.
    const int height = ToInt32(double(available) * printableHeight / printableWidth);
    return {left, bandTop + ToInt32((Band - height) / 2.0), available, height};
}

int PreviewCellWidth(double printSize, int maxSizeInPixels) {
    return ToInt32(std::min(printSize, double(maxSizeInPixels)));
}

bool LimitedByPaper(double printSize, int maxSizeInPixels) {
    return maxSizeInPixels < printSize;
}

PrintCell PrintCellSize(bool fullSize, double printSize, int maxSizeInPixels, int printableWidth,
                        int printableHeight, int captionHeight, bool names) {
    PrintCell c;
    c.width = fullSize ? maxSizeInPixels : ToInt32(printSize);
    if (c.width > printableWidth) c.width = printableWidth;
    c.height = names ? c.width + captionHeight : c.width;
    // A cell taller than the page drops to the printable height less one caption, and the box
    // loses a second caption: width 500, caption 20 and height 510 give 520, then 490, so the box
    // is 470.
    if (c.height > printableHeight) c.height = printableHeight - captionHeight;
    c.box = names ? c.height - captionHeight : c.height;
    return c;
}

QRect PictureRect(int x, int y, int box, QSize picture) {
    // WalkSheets places only pictures whose height is above zero. A 400×200 picture in a 100 box
    // has aspect 2, so it becomes 100×50 placed 25 pixels down.
    const double aspect = double(picture.width()) / double(picture.height());
    int w = box;
    int h = box;
    if (aspect > 1.0)
        h = ToInt32(box / aspect);
    else
        w = ToInt32(box * aspect);
    return {x + ToInt32((box - w) / 2.0), y + ToInt32((box - h) / 2.0), w, h};
}

namespace {

QString FolderOf(const QString& absolutePath) {
    const QStringList fields = QDir::fromNativeSeparators(absolutePath).split('/');
    // "/photos/trip/a.jpg" splits into "", "photos", "trip", "a.jpg", giving "trip"; a bare name
    // yields an empty folder.
    return fields.size() >= 2 ? fields.at(fields.size() - 2) : QString();
}

} // namespace

QString CaptionText(const QString& absolutePath, const QString& displayName) {
    // Printed on one line, each name as the window shows it: a tab or a line break in a name
    // would split the caption or drop from it.
    return platform::ShownName(FolderOf(absolutePath)) + ":" + platform::ShownName(displayName);
}

QString CaptionText(const QFontMetrics& fm, int width, const QString& absolutePath,
                    const QString& displayName) {
    // The folder and the name as a path, so that the folder gives way first.
    return platform::FitPathLine(fm, width, {}, FolderOf(absolutePath) + "/" + displayName, {},
                                 u':');
}

void DrawCondensed(QPainter& g, int x, int y, const QString& text, int limit) {
    const qreal width = QFontMetricsF(g.font(), g.device()).horizontalAdvance(text);
    if (width <= limit) {
        g.drawText(QPointF(x, y), text);
        return;
    }
    // A limit of zero or less draws nothing rather than scaling by zero.
    if (limit <= 0) return;
    // Only the x axis is scaled, so the glyphs keep their height; save and restore leave the
    // painter's transform as it was.
    g.save();
    g.translate(x, y);
    g.scale(limit / width, 1.0);
    g.drawText(QPointF(0, 0), text);
    g.restore();
}

} // namespace output
