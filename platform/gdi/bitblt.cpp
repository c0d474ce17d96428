// Block transfers: PatBlt and BitBlt with any ternary raster operation, the colour conversions
// to and from monochrome bitmaps, and StretchBlt.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace device::gdi {
namespace {

// The source pixels of a transfer, already converted for the destination; `present` is
// false where a stretched source fell outside the source's pixels.
struct SourceBlock {
    std::vector<std::uint32_t> pixels;
    std::vector<bool> present;
    int width = 0;
    std::size_t Index(LONG x, LONG y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

// A source pixel converted as the platform converts between monochrome and colour: a
// monochrome source gives the destination's text colour for black and its background colour
// for white; a colour source gives a monochrome destination white where it has the source's
// background colour, black elsewhere.
std::uint32_t Convert(std::uint32_t pixel, const DeviceContext& source, const DeviceContext& dest) {
    std::uint32_t white = ToPixel(RGB(255, 255, 255)), black = ToPixel(RGB(0, 0, 0));
    pixel |= 0xFF000000u;
    if (source.monochrome && !dest.monochrome) {
        return pixel == white ? ToPixel(dest.bkColor) : ToPixel(dest.textColor);
    }
    if (dest.monochrome && !source.monochrome) {
        return pixel == ToPixel(source.bkColor) ? white : black;
    }
    return pixel;
}

// Copies the source rectangle `from` (surface coordinates, inside the source).
SourceBlock ReadSource(DeviceContext& source, const RECT& from, const DeviceContext& dest) {
    source.FlushCanvas();
    SourceBlock block;
    block.width = from.right - from.left;
    for (LONG y = from.top; y < from.bottom; ++y) {
        const std::uint32_t* row = source.target.Row(y);
        for (LONG x = from.left; x < from.right; ++x) {
            block.pixels.push_back(Convert(row[x], source, dest));
        }
    }
    block.present.assign(block.pixels.size(), true);
    return block;
}

// One coordinate of a stretch: destination step `i` of `count` maps to the source cell
// nearest its centre, counted from the far end when mirrored.
LONG Sample(LONG i, LONG count, LONG sourceStart, LONG sourceCount, bool mirrored) {
    LONG offset = static_cast<LONG>(((2LL * i + 1) * sourceCount) / (2LL * count));
    return mirrored ? sourceStart + sourceCount - 1 - offset : sourceStart + offset;
}

// Applies `rop` over the destination rectangle `to` (surface coordinates); the source block,
// if any, starts at `to`'s top left corner.
void Transfer(DeviceContext& dest, const RECT& to, const SourceBlock* source, std::uint32_t pattern,
              DWORD rop) {
    dest.FlushCanvas();
    for (const RECT& visible : dest.clip) {
        RECT part;
        if (!Intersect(visible, to, &part)) continue;
        for (LONG y = part.top; y < part.bottom; ++y) {
            std::uint32_t* row = dest.target.Row(y);
            for (LONG x = part.left; x < part.right; ++x) {
                std::uint32_t s = 0;
                if (source != nullptr) {
                    std::size_t at = source->Index(x - to.left, y - to.top);
                    if (!source->present[at]) continue;
                    s = source->pixels[at];
                }
                if (rop == SRCCOPY) {
                    row[x] = s;
                } else if (rop == PATCOPY) {
                    row[x] = pattern;
                } else {
                    row[x] = ApplyRop3(rop, pattern, s, row[x]);
                }
            }
        }
    }
    dest.FinishDrawing(to);
    dest.MarkDirty();
}

// The destination and source contexts of a transfer; false (ERROR_INVALID_HANDLE) if either
// is missing.
bool FindBoth(HDC dest, HDC source, DeviceContext** to, DeviceContext** from) {
    *to = FindDc(dest);
    *from = FindDc(source);
    if (*to != nullptr && *from != nullptr) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

// The pattern pixel of the selected brush; false for a hollow brush.
bool PatternOf(const DeviceContext& dc, std::uint32_t* pattern) {
    const Brush* brush = Find<Brush>(dc.brush);
    if (brush == nullptr || brush->style != BS_SOLID) return false;
    *pattern = ToPixel(brush->color);
    if (dc.monochrome) *pattern = ToMonochrome(*pattern);
    return true;
}

}  // namespace
}  // namespace device::gdi

namespace gdi = device::gdi;

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    gdi::ClampCoords(x, y, width, height);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr || gdi::RopUsesSource(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::uint32_t pattern = 0;
    if (gdi::RopUsesPattern(rop) && !gdi::PatternOf(*context, &pattern)) return TRUE;
    // A negative width or height extends the rectangle to the left or upward.
    RECT logical{x, y, x + width, y + height};
    if (width < 0) logical = {x + width, logical.top, x, logical.bottom};
    if (height < 0) logical = {logical.left, y + height, logical.right, y};
    gdi::Transfer(*context, context->ToSurface(logical), nullptr, pattern, rop);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    if (!gdi::RopUsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);
    gdi::ClampCoords(x, y, width, height, sourceX, sourceY);
    auto guard = gdi::Lock();
    gdi::DeviceContext *to = nullptr, *from = nullptr;
    if (!gdi::FindBoth(dest, source, &to, &from)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    std::uint32_t pattern = 0;
    if (gdi::RopUsesPattern(rop) && !gdi::PatternOf(*to, &pattern)) return TRUE;
    // Only the part whose source lies inside the source's pixels is transferred.
    RECT wanted = gdi::Offset({sourceX, sourceY, sourceX + width, sourceY + height}, from->origin);
    RECT available;
    if (!gdi::Intersect(wanted, from->target.Bounds(), &available)) return TRUE;
    POINT shift{available.left - wanted.left, available.top - wanted.top};
    RECT target =
        to->ToSurface({x + shift.x, y + shift.y, x + shift.x + (available.right - available.left),
                       y + shift.y + (available.bottom - available.top)});
    gdi::SourceBlock block = gdi::ReadSource(*from, available, *to);
    gdi::Transfer(*to, target, &block, pattern, rop);
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    if (!gdi::RopUsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);
    if (width == sourceWidth && height == sourceHeight && width > 0 && height > 0) {
        return BitBlt(dest, x, y, width, height, source, sourceX, sourceY, rop);
    }
    gdi::ClampCoords(x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
    auto guard = gdi::Lock();
    gdi::DeviceContext *to = nullptr, *from = nullptr;
    if (!gdi::FindBoth(dest, source, &to, &from)) return FALSE;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
    LONG destWidth = std::abs(width), destHeight = std::abs(height);
    std::uint32_t pattern = 0;
    if (gdi::RopUsesPattern(rop) && !gdi::PatternOf(*to, &pattern)) return TRUE;
    bool mirrorX = (width < 0) != (sourceWidth < 0), mirrorY = (height < 0) != (sourceHeight < 0);
    // A negative extent runs back from its start point, which it includes: (x + width + 1) to
    // x, as the usual mirroring call StretchBlt(dc, x + w - 1, y, -w, h, ...) expects.
    LONG left = width < 0 ? x + width + 1 : x, top = height < 0 ? y + height + 1 : y;
    RECT area = to->ToSurface({left, top, left + destWidth, top + destHeight});
    // Only the visible part is sampled: the bounds of the clip within the area.
    RECT visible;
    gdi::Intersect(to->VisibleBounds(), area, &visible);
    if (gdi::IsEmpty(visible)) return TRUE;
    LONG sourceLeft = (sourceWidth < 0 ? sourceX + sourceWidth + 1 : sourceX) + from->origin.x;
    LONG sourceTop = (sourceHeight < 0 ? sourceY + sourceHeight + 1 : sourceY) + from->origin.y;
    LONG sourceW = std::abs(sourceWidth), sourceH = std::abs(sourceHeight);
    from->FlushCanvas();
    gdi::SourceBlock block;
    block.width = visible.right - visible.left;
    for (LONG py = visible.top; py < visible.bottom; ++py) {
        LONG sy = gdi::Sample(py - area.top, destHeight, sourceTop, sourceH, mirrorY);
        for (LONG px = visible.left; px < visible.right; ++px) {
            LONG sx = gdi::Sample(px - area.left, destWidth, sourceLeft, sourceW, mirrorX);
            bool inside = sx >= 0 && sy >= 0 && sx < from->target.width && sy < from->target.height;
            block.present.push_back(inside);
            block.pixels.push_back(inside ? gdi::Convert(from->target.Row(sy)[sx], *from, *to) : 0);
        }
    }
    gdi::Transfer(*to, visible, &block, pattern, rop);
    return TRUE;
}
