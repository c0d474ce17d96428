// Drawing pieces the common controls share: solid fills and arrow triangles.
#include <algorithm>

#include "common_controls.h"

namespace commctrl {

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The triangle is drawn a row (or a column) at a time, each one pixel shorter at both ends
// than the one before, so it stays sharp at every size.
void DrawArrow(HDC dc, const RECT& box, Arrow direction, COLORREF colour) {
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const bool across = direction == Arrow::Left || direction == Arrow::Right;
    const int base = std::max(1, (across ? height : width) / 2) | 1;  // an odd base: a tip
    const int depth = base / 2 + 1;
    const int centreX = box.left + width / 2;
    const int centreY = box.top + height / 2;
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < depth; ++i) {
        const int half = base / 2 - i;
        RECT line{};
        switch (direction) {
            case Arrow::Right:  // the base on the left, the tip on the right
                line = {centreX - depth / 2 + i, centreY - half, centreX - depth / 2 + i + 1,
                        centreY + half + 1};
                break;
            case Arrow::Left:
                line = {centreX + depth / 2 - i, centreY - half, centreX + depth / 2 - i + 1,
                        centreY + half + 1};
                break;
            case Arrow::Down:  // the base at the top, the tip at the bottom
                line = {centreX - half, centreY - depth / 2 + i, centreX + half + 1,
                        centreY - depth / 2 + i + 1};
                break;
            case Arrow::Up:
                line = {centreX - half, centreY + depth / 2 - i, centreX + half + 1,
                        centreY + depth / 2 - i + 1};
                break;
        }
        FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
}

}  // namespace commctrl
