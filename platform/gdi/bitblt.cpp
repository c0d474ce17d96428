// Block transfers: PatBlt and BitBlt with any ternary raster operation, the colour conversions
// to and from monochrome bitmaps, and StretchBlt.
#include <vector>

#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace device::gdi {
namespace {

// The source pixels of a transfer, already converted for the destination.
struct SourceBlock {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Copies the source rectangle `from` (surface coordinates, inside the source) converting
// colours as the platform does between monochrome and colour: a monochrome source gives the
// destination's text colour for black and its background colour for white; a colour source
// gives a monochrome destination white where it has the source's background colour.
SourceBlock ReadSource(DeviceContext& source, const RECT& from, const DeviceContext& dest) {
    source.FlushCanvas();
    SourceBlock block;
    block.width = from.right - from.left;
    block.pixels.reserve(static_cast<std::size_t>(block.width) *
                         static_cast<std::size_t>(from.bottom - from.top));
    std::uint32_t white = ToPixel(RGB(255, 255, 255)), black = ToPixel(RGB(0, 0, 0));
    std::uint32_t sourceBackground = ToPixel(source.bkColor);
    for (LONG y = from.top; y < from.bottom; ++y) {
        const std::uint32_t* row = source.target.Row(y);
        for (LONG x = from.left; x < from.right; ++x) {
            std::uint32_t pixel = row[x] | 0xFF000000u;
            if (source.monochrome && !dest.monochrome) {
                pixel = pixel == white ? ToPixel(dest.bkColor) : ToPixel(dest.textColor);
            } else if (dest.monochrome && !source.monochrome) {
                pixel = pixel == sourceBackground ? white : black;
            }
            block.pixels.push_back(pixel);
        }
    }
    return block;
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
                std::uint32_t s = source ? source->At(x - to.left, y - to.top) : 0;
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
    auto guard = gdi::Lock();
    gdi::DeviceContext* to = gdi::FindDc(dest);
    gdi::DeviceContext* from = gdi::FindDc(source);
    if (to == nullptr || from == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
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
