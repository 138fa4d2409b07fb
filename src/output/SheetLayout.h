// The sizes that the page preview and the printed contact sheets are built from: the preview
// canvas's shape, the cells of each, the place of a picture in its cell and its caption. Pure
// functions of numbers, so each rule can be checked alone.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;
class QPainter;

namespace output {

// The text whose height is a caption's height.
inline const QString SampleCaption = QStringLiteral("Exemple de photo.jpg");

// The preview canvas in the band from bandTop, 134 pixels high, between left and right, shaped
// like the printable area: portrait is 134 high and centred across, any other orientation is as
// wide as the band and centred in its height.
QRect PreviewCanvasRect(int orientation, int printableWidth, int printableHeight, int bandTop,
                        int left, int right);

// The preview's cell width: the print size, cut down to the largest printable side.
int PreviewCellWidth(double printSize, int maxSizeInPixels);
// The print size is more than the paper takes: the preview warns in red.
bool LimitedByPaper(double printSize, int maxSizeInPixels);

struct PrintCell {
    int width = 0;  // the grid's cell width
    int height = 0; // the grid's cell height
    int box = 0;    // the side of the square a picture is fitted into
};

// The printed cell: full size takes the largest printable side, contact size the print size; at
// most the printable width, and one caption height short of the printable height when taller.
PrintCell PrintCellSize(bool fullSize, double printSize, int maxSizeInPixels, int printableWidth,
                        int printableHeight, int captionHeight, bool names);

// A picture of the given size fitted into the box at (x, y), centred in it.
QRect PictureRect(int x, int y, int box, QSize picture);

// "Folder:name": the name of the folder that holds the file, then its display name, each as
// platform::ShownName shows it.
QString CaptionText(const QString& absolutePath, const QString& displayName);
// The same, no wider than width in fm's font, shortened as the information line is
// (platform::FitPathLine): the folder gives way first, from its front, down to "…:" before the
// name; only then the name its middle. Never squeezed to a strip.
QString CaptionText(const QFontMetrics& fm, int width, const QString& absolutePath,
                    const QString& displayName);

// Draws text with its baseline at (x, y); a text wider than limit is condensed to it on one line.
void DrawCondensed(QPainter& g, int x, int y, const QString& text, int limit);

} // namespace output
