/*
 * Lays out one contact-sheet page. Compute clamps the cell sizes, fits at least one cell along
 * each axis, and shares the leftover space into equal gaps. CellOrigin and PageCount then read
 * those results.
 */
#include "output/ContactGrid.h"

#include "platform/System.h"

#include <algorithm>

using platform::ToInt32;

namespace output {
namespace {

int CountAcross(int space, int cell) {
    return ToInt32(std::max(double(ToInt32(double(space) / cell)), 1.0));
}

int Gap(int space, int count, int cell) {
    // The product is taken as qint64 so that count times cell cannot overflow. For example, a
    // space of 1000 with 3 cells of 300 gives gaps of (1000−900)/4 = 25.
    return ToInt32(double(space - qint64(count) * cell) / (count + 1.0));
}

} // namespace

ContactGrid ContactGrid::Compute(int printableWidth, int printableHeight, int cellWidth,
                                 int cellHeight) {
    ContactGrid g;
    g.PrintableWidth = printableWidth;
    g.PrintableHeight = printableHeight;
    g.CellWidth = std::max(cellWidth, 1);
    g.CellHeight = std::max(cellHeight, 1);
    g.Columns = CountAcross(printableWidth, g.CellWidth);
    g.Rows = CountAcross(printableHeight, g.CellHeight);
    g.GapX = Gap(printableWidth, g.Columns, g.CellWidth);
    g.GapY = Gap(printableHeight, g.Rows, g.CellHeight);
    return g;
}

QPoint ContactGrid::CellOrigin(int column, int row) const {
    // Each cell has one gap before it, so with a gap of 25 and a width of 300, column 2 starts at
    // 50+300 = 350.
    return {GapX * column + CellWidth * (column - 1), GapY * row + CellHeight * (row - 1)};
}

int ContactGrid::PageCount(int pictures) const {
    const qint64 cells = CellsPerPage();
    const int pages = ToInt32(double(pictures) / double(cells));
    // A page is added when the quotient's pages hold fewer cells than there are pictures, so 10
    // pictures at 6 per page need 2 pages.
    return cells * pages < pictures ? pages + 1 : pages;
}

} // namespace output
