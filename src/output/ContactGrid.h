// The cell grid of one contact-sheet page: how many equal cells fit the printable area, the equal
// gaps around them, where each cell starts and how many pages a number of pictures needs. Pure;
// the page preview and the printing each give it their own cell size.
#pragma once

#include <QPoint>

namespace output {

struct ContactGrid {
    // Inputs, in printer pixels with the origin at the printable area's top-left corner.
    int PrintableWidth = 0;
    int PrintableHeight = 0;
    int CellWidth = 1;  // the side of the square box a picture is fitted into
    int CellHeight = 1; // CellWidth, plus the caption height when names are printed
    // Results.
    int Columns = 1;
    int Rows = 1;
    int GapX = 0; // before each column; negative when a cell is wider than the page
    int GapY = 0; // before each row; negative when a cell is taller than the page

    // A cell side below 1 pixel counts as 1: the rule divides by it, and nothing of a picture
    // would show in such a cell anyway.
    static ContactGrid Compute(int printableWidth, int printableHeight, int cellWidth,
                               int cellHeight);

    // Top-left corner of the cell in column c and row r, both counted from 1.
    QPoint CellOrigin(int column, int row) const;
    qint64 CellsPerPage() const { return qint64(Columns) * Rows; }
    // The fewest pages that hold n cells; 0 for no picture.
    int PageCount(int pictures) const;
};

} // namespace output
