// A context's clip (IntersectClipRect, ExcludeClipRect, GetClipBox), its viewport origin, and
// SaveDC / RestoreDC.
#include <vector>

#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace gdi = device::gdi;

namespace {

// The number of rectangles decides, not the shape they form together.
int RegionKind(const gdi::DeviceContext& context) {
    if (context.clip.empty()) return NULLREGION;
    return context.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The parts of `from` outside `hole`: up to four bands.
void Subtract(const RECT& from, const RECT& hole, std::vector<RECT>* parts) {
    RECT common;
    // With from = (0, 0, 100, 100) and hole = (20, 30, 60, 50) the bands are (0, 0, 100, 30)
    // above, (0, 50, 100, 100) below, (0, 30, 20, 50) left and (60, 30, 100, 50) right. They never
    // overlap, because the side bands span only the common rows.
    if (!gdi::Intersect(from, hole, &common)) {
        parts->push_back(from);
        return;
    }
    auto add = [&](const RECT& part) {
        // A hole that touches an edge leaves an empty band there, which must not enter the clip.
        if (!gdi::IsEmpty(part)) parts->push_back(part);
    };
    add({from.left, from.top, from.right, common.top});
    add({from.left, common.bottom, from.right, from.bottom});
    add({from.left, common.top, common.left, common.bottom});
    add({common.right, common.top, from.right, common.bottom});
}

// Looks up a context for the functions below and sets the last error when there is none; the
// caller holds the lock.
gdi::DeviceContext* Context(HDC dc) {
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return context;
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    gdi::ClampCoords(left, top, right, bottom);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr) return ERROR;
    // The clip is kept in surface coordinates, so the logical rectangle is converted before it is
    // compared.
    RECT limit = context->ToSurface({left, top, right, bottom});
    std::vector<RECT> kept;
    for (const RECT& visible : context->clip) {
        RECT part;
        // Rectangles without overlap are dropped, so an empty list means that nothing is visible.
        if (gdi::Intersect(visible, limit, &part)) kept.push_back(part);
    }
    context->clip = std::move(kept);
    return RegionKind(*context);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    gdi::ClampCoords(left, top, right, bottom);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr) return ERROR;
    RECT hole = context->ToSurface({left, top, right, bottom});
    std::vector<RECT> kept;
    // One visible rectangle may turn into as many as four, so the list can grow with each
    // exclusion.
    for (const RECT& visible : context->clip) Subtract(visible, hole, &kept);
    context->clip = std::move(kept);
    return RegionKind(*context);
}

int GetClipBox(HDC dc, LPRECT rect) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr || rect == nullptr) return ERROR;
    if (context->clip.empty()) {
        *rect = {0, 0, 0, 0};
        return NULLREGION;
    }
    // The bounds are in surface coordinates; taking the origin away turns them into the logical
    // ones the caller uses.
    RECT bounds = context->VisibleBounds();
    *rect = gdi::Offset(bounds, {-context->origin.x, -context->origin.y});
    return RegionKind(*context);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    gdi::ClampCoords(x, y);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr) return FALSE;
    if (previous != nullptr) *previous = context->viewport;
    // The origin includes the viewport, so the old viewport is taken out before the new one goes
    // in: origin 110 with viewport 10 becomes 130 for x = 30. The clip stays where it is on the
    // surface.
    context->origin = {context->origin.x - context->viewport.x + x,
                       context->origin.y - context->viewport.y + y};
    context->viewport = {x, y};
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr) return FALSE;
    POINT now = context->viewport;
    // The sum is formed in long long so that two int values cannot overflow. SetViewportOrgEx
    // takes the lock again while it is held here, so the lock must allow nesting on one thread.
    return SetViewportOrgEx(dc, gdi::Coord(static_cast<long long>(now.x) + dx),
                            gdi::Coord(static_cast<long long>(now.y) + dy), previous);
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr || origin == nullptr) return FALSE;
    *origin = context->viewport;
    return TRUE;
}

int SaveDC(HDC dc) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr) return 0;
    // The values are matched to the fields of Saved by position; swapping two of the same type,
    // such as the colours or the points, would still compile.
    context->saved.push_back({context->brush, context->pen, context->font, context->textColor,
                              context->bkColor, context->bkMode, context->textAlign,
                              context->position, context->origin, context->viewport,
                              context->clip});
    // The level is the depth of the stack after the push, so the first save answers 1 and 0 is
    // left for failure.
    return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr) return FALSE;
    int depth = static_cast<int>(context->saved.size());
    // A negative level counts back from the newest: with three saved states, -1 means 3 and -3
    // means 1. Level 0 is refused by the range check.
    int wanted = level < 0 ? depth + level + 1 : level;
    if (wanted < 1 || wanted > depth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The state is moved out before the resize destroys it along with every newer one.
    gdi::DeviceContext::Saved state =
        std::move(context->saved[static_cast<std::size_t>(wanted - 1)]);
    context->saved.resize(static_cast<std::size_t>(wanted - 1));
    // IsSelected does not look at saved states, so a saved object may have been deleted meanwhile;
    // a stock object then takes its place.
    auto still = [](HGDIOBJ object, int stock) {
        return gdi::FindObject(object) != nullptr ? object : gdi::StockObject(stock);
    };
    context->brush = static_cast<HBRUSH>(still(state.brush, WHITE_BRUSH));
    context->pen = static_cast<HPEN>(still(state.pen, BLACK_PEN));
    context->font = static_cast<HFONT>(still(state.font, SYSTEM_FONT));
    context->textColor = state.textColor;
    context->bkColor = state.bkColor;
    context->bkMode = state.bkMode;
    context->textAlign = state.textAlign;
    context->position = state.position;
    context->origin = state.origin;
    context->viewport = state.viewport;
    // The bitmap may have changed since: the clip never reaches past the pixels.
    context->clip.clear();
    for (const RECT& visible : state.clip) {
        RECT part;
        if (gdi::Intersect(visible, context->target.Bounds(), &part)) context->clip.push_back(part);
    }
    return TRUE;
}
