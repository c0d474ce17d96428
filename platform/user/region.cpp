// Region arithmetic on rectangle lists. Each operation keeps the rectangles disjoint, so a
// pixel is in the region exactly when one rectangle holds it.
#include "region.h"

#include <algorithm>

namespace user {
namespace {

// The parts of `rect` outside `cut`: up to four bands (above, below, left, right).
void AppendDifference(const RECT& rect, const RECT& cut, std::vector<RECT>& out) {
    // Top and bottom bands take the full width, left and right ones only the overlap's height, so
    // no pixel lands in two. Cutting {3, 3, 6, 6} from {0, 0, 10, 10} gives {0, 0, 10, 3}, {0, 6,
    // 10, 10}, {0, 3, 3, 6} and {6, 3, 10, 6}.
    RECT overlap = IntersectRects(rect, cut);
    if (IsEmptyRect(overlap)) {
        out.push_back(rect);
        return;
    }
    if (rect.top < overlap.top) out.push_back({rect.left, rect.top, rect.right, overlap.top});
    if (overlap.bottom < rect.bottom) {
        out.push_back({rect.left, overlap.bottom, rect.right, rect.bottom});
    }
    if (rect.left < overlap.left) {
        out.push_back({rect.left, overlap.top, overlap.left, overlap.bottom});
    }
    if (overlap.right < rect.right) {
        out.push_back({overlap.right, overlap.top, rect.right, overlap.bottom});
    }
}

}  // namespace

bool IsEmptyRect(const RECT& rect) {
    // Right and bottom are exclusive, so equal edges hold no pixel; inverted rectangles count as
    // empty too.
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give inverted edges, so the result is normalised to all
    // zeros.
    return IsEmptyRect(r) ? RECT{} : r;
}

RECT OffsetRectBy(const RECT& rect, LONG dx, LONG dy) {
    return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

RECT Region::Bounds() const {
    if (rects_.empty()) return RECT{};
    // Starting from the first rectangle instead of zeros keeps the origin out of the bounds.
    RECT bounds = rects_.front();
    for (const RECT& r : rects_) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

// Keeps the list disjoint by cutting the new rectangle against each existing one and appending
// only what is left. Adding {5, 0, 15, 10} to {0, 0, 10, 10} appends {10, 0, 15, 10}.
void Region::Add(const RECT& rect) {
    if (IsEmptyRect(rect)) return;
    std::vector<RECT> pieces{rect};
    for (const RECT& existing : rects_) {
        std::vector<RECT> rest;
        for (const RECT& piece : pieces) AppendDifference(piece, existing, rest);
        pieces = std::move(rest);
        // The region already covers the rectangle, so the list stays as it was.
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Subtract(const RECT& rect) {
    if (IsEmptyRect(rect)) return;
    std::vector<RECT> rest;
    for (const RECT& existing : rects_) AppendDifference(existing, rect, rest);
    rects_ = std::move(rest);
}

// An empty rectangle overlaps nothing and so empties the region, whereas Add and Subtract ignore
// one.
void Region::Intersect(const RECT& rect) {
    std::vector<RECT> kept;
    for (const RECT& existing : rects_) {
        RECT overlap = IntersectRects(existing, rect);
        if (!IsEmptyRect(overlap)) kept.push_back(overlap);
    }
    rects_ = std::move(kept);
}

// Both lists are disjoint, so the pairwise overlaps are too. If either region is empty, the result
// is empty.
void Region::Intersect(const Region& other) {
    std::vector<RECT> kept;
    for (const RECT& mine : rects_) {
        for (const RECT& theirs : other.rects_) {
            RECT overlap = IntersectRects(mine, theirs);
            if (!IsEmptyRect(overlap)) kept.push_back(overlap);
        }
    }
    rects_ = std::move(kept);
}

void Region::Offset(LONG dx, LONG dy) {
    for (RECT& r : rects_) r = OffsetRectBy(r, dx, dy);
}

}  // namespace user
