// Frames drawn with a brush or by inverting: FrameRect, InvertRect, DrawFocusRect.
#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace gdi = device::gdi;

// Paints a border one pixel thick, inside the rectangle, as four FillRect calls. The side strips
// leave out the corner rows, which the top and bottom strips already cover.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) return 0;
    RECT r = gdi::Coords(*rect);
    if (gdi::IsEmpty(r)) return 1;
    const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                          {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                          {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
    for (const RECT& side : sides) {
        // A bad context or brush already fails on the first strip, before anything is painted.
        if (FillRect(dc, &side, brush) == 0) return 0;
    }
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    if (rect == nullptr) return FALSE;
    RECT r = gdi::Coords(*rect);
    if (gdi::IsEmpty(r)) return TRUE;
    return PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
}

// Inverts pixels instead of painting them, so a second call with the same rectangle and clip
// removes the frame.
BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (rect == nullptr) return FALSE;
    RECT r = gdi::Coords(*rect);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (gdi::IsEmpty(r)) return TRUE;
    context->FlushCanvas();
    // Every other pixel along the frame, counted from the top left corner.
    auto invert = [&](LONG x, LONG y) {
        if ((x - r.left + y - r.top) % 2 != 0) return;
        RECT dot = context->ToSurface({x, y, x + 1, y + 1});
        // Clip rectangles must not overlap here: a pixel found in two of them would be inverted
        // twice and look untouched.
        for (const RECT& visible : context->clip) {
            RECT part;
            if (!gdi::Intersect(visible, dot, &part)) continue;
            std::uint32_t& pixel = context->target.Row(part.top)[part.left];
            // Flips the three colour bytes and forces the top byte to FF.
            pixel = (pixel ^ 0x00FFFFFFu) | 0xFF000000u;
        }
    };
    for (LONG x = r.left; x < r.right; ++x) {
        invert(x, r.top);
        // In a frame one pixel high both edges are the same row, and inverting it again would undo
        // the first pass.
        if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
    }
    // The corner rows are left out because the loop above has already inverted them.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        invert(r.left, y);
        if (r.right - 1 > r.left) invert(r.right - 1, y);
    }
    context->FinishDrawing(context->ToSurface(r));
    context->MarkDirty();
    return TRUE;
}
