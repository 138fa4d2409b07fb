// The crop selection: two corner handles and the rectangle between them, on the canvas.
#pragma once

#include <memory>

class TPt {
public:
    int X = 0;
    int Y = 0;
    bool IsSelected = false;
    // Stores the point, kept inside the canvas.
    void Set(int x, int y);
};

class TRect {
public:
    std::shared_ptr<TPt> TopLeft;
    std::shared_ptr<TPt> BottomRight;
    // Keeps the two points themselves, so the rectangle follows them.
    void Set(std::shared_ptr<TPt> topLeft, std::shared_ptr<TPt> bottomRight);
};
