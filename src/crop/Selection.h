// The crop selection: two corner handles and the rectangle between them, on the main window's
// canvas. Coordinates are canvas pixels, (0, 0) at its top-left corner.
#pragma once

#include <memory>

class QPainter;

class TPt {
public:
    int X = 0;
    int Y = 0;
    bool IsSelected = false; // the handle under the pointer, drawn red

    // Stores the point, kept inside the canvas.
    void Set(int x, int y);
    // A 16 x 16 square centred on the point, after bringing it back inside the canvas.
    void Draw(QPainter& g);
    // The bounds are inclusive: the point may stand one pixel past the last column or row.
    void SetInsideCanvas();
};

class TRect {
public:
    // The handles themselves, not copies, so moving a handle moves the corner. Nothing keeps
    // TopLeft above and left of BottomRight: while a handle is dragged past the other they cross.
    std::shared_ptr<TPt> TopLeft;
    std::shared_ptr<TPt> BottomRight;

    // The outline, in whatever order the corners stand.
    void Draw(QPainter& g) const;
    void Set(std::shared_ptr<TPt> topLeft, std::shared_ptr<TPt> bottomRight);
    // Brings both corners inside the canvas, each on its own: the one clamp every change of the
    // corners and the crop commit go through.
    void SetInsideCanvas();
    // Signed: negative while the corners are crossed.
    int Width() const;
    int Height() const;
};
