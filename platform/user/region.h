// A set of pixels held as non-overlapping rectangles: update regions and clipping.
#pragma once

#include <vector>

#include "windef.h"

namespace user {

bool IsEmptyRect(const RECT& rect);
RECT IntersectRects(const RECT& a, const RECT& b);  // empty when they do not meet
RECT OffsetRectBy(const RECT& rect, LONG dx, LONG dy);

class Region {
  public:
    Region() = default;
    explicit Region(const RECT& rect) { Add(rect); }

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    // The smallest rectangle holding every pixel; all zero when empty.
    RECT Bounds() const;

    void Add(const RECT& rect);
    void Subtract(const RECT& rect);
    void Intersect(const RECT& rect);
    void Intersect(const Region& other);
    void Offset(LONG dx, LONG dy);
    void Clear() { rects_.clear(); }

  private:
    std::vector<RECT> rects_;
};

}  // namespace user
