// Lays the checked pictures out on contact sheets page by page: one cell per checked picture in
// reading order, rows from the top and cells from the left, drawing only the pages of the chosen
// range. What it draws on and where the pictures come from are the caller's, so the walk can be
// followed without a printer.
#pragma once

#include "output/ContactGrid.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

namespace output {

// The print graphics as the walk uses them.
class SheetSurface {
public:
    virtual ~SheetSurface() = default;
    virtual void DrawPicture(const QImage& picture, const QRect& target) = 0;
    virtual int TextWidth(const QString& text) = 0;
    // Baseline at (x, y); a text wider than limit is condensed to it.
    virtual void DrawCaption(const QString& text, int x, int y, int limit) = 0;
    virtual void NextPage() = 0;
};

// The pictures as the walk reads them, again at every step: the yields between cells let the
// list change.
struct SheetSource {
    std::function<int()> count;
    std::function<bool(int)> checked;
    std::function<QImage(int)> render; // null when the picture does not render
    std::function<QString(int)> caption;
    std::function<bool()> names; // read again for each picture
    // The job's turn of the event loop once per cell, row and page (platform::Yield when empty),
    // and its Stop, read after each cell: a stopped walk ends where it is, no page started.
    std::function<void()> yield;
    std::function<bool()> stopped;
};

struct SheetJob {
    ContactGrid grid;
    int box = 0; // the side of the square a picture is fitted into
    int captionHeight = 0;
    int firstPage = 1; // the range chosen in the print dialog, both included
    int lastPage = 1;
};

// Returns the number of pictures drawn.
int WalkSheets(const SheetJob& job, const SheetSource& source, SheetSurface& surface);

} // namespace output
