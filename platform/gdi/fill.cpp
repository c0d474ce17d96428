// Filling and lines: FillRect, PatBlt, Rectangle, MoveToEx / LineTo, single pixels.
#include <cstdlib>

#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace device::gdi {

// Writes the pixel value as given into the parts of `rect` that the clip rectangles let through.
// There is no check against the target's bounds, so the clip must lie within them. Right and
// bottom edges are exclusive.
void FillPixels(const Pixels& target, std::span<const RECT> clip, const RECT& rect,
                std::uint32_t pixel) {
    for (const RECT& visible : clip) {
        RECT part;
        if (!Intersect(visible, rect, &part)) continue;
        for (LONG y = part.top; y < part.bottom; ++y) {
            std::uint32_t* row = target.Row(y);
            std::fill(row + part.left, row + part.right, pixel);
        }
    }
}

// Splits at an average channel value of 128: (200, 100, 84) sums to 384 and becomes white, (127,
// 127, 127) sums to 381 and becomes black. Black and white map to themselves, so converting twice
// changes nothing.
std::uint32_t ToMonochrome(std::uint32_t pixel) {
    COLORREF color = ToColor(pixel);
    unsigned sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    return ToPixel(sum >= 3 * 128 ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

// The smallest rectangle around all clip rectangles. It can include pixels that none of them
// covers, so it serves for quick rejection, as in LineTo, and not as a visibility test.
RECT DeviceContext::VisibleBounds() const {
    if (clip.empty()) return {0, 0, 0, 0};
    // Starting from a real clip rectangle keeps (0, 0) from being drawn into the bounds.
    RECT bounds = clip.front();
    for (const RECT& rect : clip) {
        bounds = {std::min(bounds.left, rect.left), std::min(bounds.top, rect.top),
                  std::max(bounds.right, rect.right), std::max(bounds.bottom, rect.bottom)};
    }
    return bounds;
}

// Brings a monochrome target back to pure black and white after drawing in colour; other contexts
// are left alone. Call it after the pixels are written, with a surface rectangle covering all of
// them.
void DeviceContext::FinishDrawing(const RECT& rect) {
    if (!monochrome) return;
    RECT part;
    // The rectangle may reach past the surface, since callers pass unclipped shapes, and the rows
    // are indexed directly below.
    if (!Intersect(rect, target.Bounds(), &part)) return;
    for (LONG y = part.top; y < part.bottom; ++y) {
        std::uint32_t* row = target.Row(y);
        for (LONG x = part.left; x < part.right; ++x) row[x] = ToMonochrome(row[x]);
    }
}

namespace {

// Fills a surface rectangle with a solid colour through the context's clip.
void Fill(DeviceContext& dc, const RECT& surfaceRect, COLORREF color) {
    // The flush comes before the direct pixel writes, so the two ways of drawing keep their order.
    dc.FlushCanvas();
    FillPixels(dc.target, dc.clip, surfaceRect, ToPixel(color));
    dc.FinishDrawing(surfaceRect);
    dc.MarkDirty();
}

// Whether the pixel at surface (x, y) is visible.
bool Visible(const DeviceContext& dc, LONG x, LONG y) {
    // The half-open test matches the edges FillPixels uses, so a pixel on a right or bottom edge
    // is outside.
    for (const RECT& rect : dc.clip) {
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return true;
    }
    return false;
}

// A pen's dot centred on logical (x, y).
void PenDot(DeviceContext& dc, const Pen& pen, LONG x, LONG y) {
    // Width 3 covers x - 1 to x + 1. An even width has no middle pixel, and the extra one goes
    // right and down: width 4 covers x - 1 to x + 2.
    LONG half = (pen.width - 1) / 2;
    RECT dot{x - half, y - half, x - half + pen.width, y - half + pen.width};
    FillPixels(dc.target, dc.clip, dc.ToSurface(dot), ToPixel(pen.color));
}

}  // namespace
}  // namespace device::gdi

namespace gdi = device::gdi;

// Returns 1 when the arguments are valid, even if nothing is painted because the brush is not
// solid or the rectangle is empty.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    gdi::Brush* fill = gdi::Find<gdi::Brush>(brush);
    if (context == nullptr || rect == nullptr || fill == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (fill->style == BS_SOLID && !gdi::IsEmpty(*rect)) {
        gdi::Fill(*context, context->ToSurface(gdi::Coords(*rect)), fill->color);
    }
    return 1;
}

// Draws the frame with the context's pen, then fills what is left inside with its brush. Either
// may be absent, and the call still succeeds.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    gdi::ClampCoords(left, top, right, bottom);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Ordered corners are needed by the edge arithmetic below.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const gdi::Pen* pen = gdi::Find<gdi::Pen>(context->pen);
    const gdi::Brush* brush = gdi::Find<gdi::Brush>(context->brush);
    RECT inside{left, top, right - 1, bottom - 1};  // without a pen, one pixel smaller
    if (pen != nullptr && pen->style != PS_NULL) {
        // The frame is centred on the outline through (left, top) and (right - 1, bottom - 1).
        LONG before = (pen->width - 1) / 2, after = pen->width / 2 + 1;
        // `before` and `after` add up to the pen's width. With left 10, right 20 and width 3, the
        // outer edges are 9 and 21 and the inside runs from 12 to 18.
        RECT outer{left - before, top - before, right - 1 + after, bottom - 1 + after};
        RECT surface = context->ToSurface(outer);
        inside = {outer.left + pen->width, outer.top + pen->width, outer.right - pen->width,
                  outer.bottom - pen->width};
        // The two sides of the pen meet, so the whole figure is pen colour and no brush shows.
        if (gdi::IsEmpty(inside)) {
            gdi::Fill(*context, surface, pen->color);
            return TRUE;
        }
        RECT surfaceInside = context->ToSurface(inside);
        // The top and bottom strips take the full width and the side strips only the rows between,
        // so no pixel is painted twice.
        gdi::Fill(*context, {surface.left, surface.top, surface.right, surfaceInside.top},
                  pen->color);
        gdi::Fill(*context, {surface.left, surfaceInside.bottom, surface.right, surface.bottom},
                  pen->color);
        gdi::Fill(*context,
                  {surface.left, surfaceInside.top, surfaceInside.left, surfaceInside.bottom},
                  pen->color);
        gdi::Fill(*context,
                  {surfaceInside.right, surfaceInside.top, surface.right, surfaceInside.bottom},
                  pen->color);
    }
    if (brush != nullptr && brush->style == BS_SOLID && !gdi::IsEmpty(inside)) {
        gdi::Fill(*context, context->ToSurface(inside), brush->color);
    }
    return TRUE;
}

// Draws nothing; it sets where the next LineTo starts. The old position is handed out before it is
// overwritten.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    gdi::ClampCoords(x, y);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (previous != nullptr) *previous = context->position;
    context->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    gdi::ClampCoords(x, y);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    POINT from = context->position;
    // The position moves before the pen is looked at, so a null pen still advances it.
    context->position = {x, y};
    const gdi::Pen* pen = gdi::Find<gdi::Pen>(context->pen);
    if (pen == nullptr || pen->style == PS_NULL) return TRUE;
    context->FlushCanvas();
    // Bresenham's line from `from` up to, not including, (x, y).
    LONG dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    LONG stepX = from.x < x ? 1 : -1, stepY = from.y < y ? 1 : -1;
    // dy is held as a negative number, so the error term starts as the difference of the two
    // distances.
    LONG error = dx + dy;
    LONG px = from.x, py = from.y;
    // Covers every dot of the line with a pen's width to spare, for the monochrome pass at the
    // end.
    RECT touched{std::min<LONG>(from.x, x) - pen->width, std::min<LONG>(from.y, y) - pen->width,
                 std::max<LONG>(from.x, x) + pen->width, std::max<LONG>(from.y, y) + pen->width};
    // Dots wholly outside what is visible are passed over without drawing.
    RECT reach = gdi::Offset(context->VisibleBounds(), {-context->origin.x, -context->origin.y});
    // Widened by the pen, because a dot centred just outside the visible area can still reach into
    // it.
    reach = {reach.left - pen->width, reach.top - pen->width, reach.right + pen->width,
             reach.bottom + pen->width};
    // The end point gets no dot of its own, and a line to the current position draws nothing. A
    // following LineTo starts at that point.
    while (px != x || py != y) {
        if (px >= reach.left && px < reach.right && py >= reach.top && py < reach.bottom) {
            gdi::PenDot(*context, *pen, px, py);
        }
        // Both tests must use the error from before either step. From (0, 0) to (3, 1), dx is 3,
        // dy is -1 and the error starts at 2; the dots fall on (0, 0), (1, 0) and (2, 1).
        LONG twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            px += stepX;
        }
        if (twice <= dx) {
            error += dx;
            py += stepY;
        }
    }
    // One pass over the whole line is enough, since PenDot writes plain colour without converting
    // it.
    context->FinishDrawing(context->ToSurface(touched));
    context->MarkDirty();
    return TRUE;
}

namespace {

// The visible pixel at logical (x, y) of `dc`, ready to be read or written; null if none.
std::uint32_t* VisiblePixel(HDC dc, int x, int y, gdi::DeviceContext** context) {
    *context = gdi::FindDc(dc);
    // The caller's context pointer is then null too, so it must test the returned pixel before
    // using the context.
    if (*context == nullptr) return nullptr;
    gdi::ClampCoords(x, y);
    LONG sx = x + (*context)->origin.x, sy = y + (*context)->origin.y;
    // This test also guards the row arithmetic below: only coordinates inside a clip rectangle are
    // turned into an address.
    if (!gdi::Visible(**context, sx, sy)) return nullptr;
    (*context)->FlushCanvas();
    return (*context)->target.Row(sy) + sx;
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = nullptr;
    std::uint32_t* pixel = VisiblePixel(dc, x, y, &context);
    return pixel ? gdi::ToColor(*pixel) : CLR_INVALID;
}

// Returns the colour actually stored, which on a monochrome context is black or white whatever was
// asked for. A bad handle or a clipped pixel gives CLR_INVALID.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = nullptr;
    std::uint32_t* pixel = VisiblePixel(dc, x, y, &context);
    if (pixel == nullptr) return CLR_INVALID;
    *pixel = context->monochrome ? gdi::ToMonochrome(gdi::ToPixel(color)) : gdi::ToPixel(color);
    context->MarkDirty();
    return gdi::ToColor(*pixel);
}
