// A context's clip (IntersectClipRect, ExcludeClipRect, GetClipBox) and its viewport origin.
#include <vector>

#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace gdi = device::gdi;

namespace {

int RegionKind(const gdi::DeviceContext& context) {
    if (context.clip.empty()) return NULLREGION;
    return context.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The parts of `from` outside `hole`: up to four bands.
void Subtract(const RECT& from, const RECT& hole, std::vector<RECT>* parts) {
    RECT common;
    if (!gdi::Intersect(from, hole, &common)) {
        parts->push_back(from);
        return;
    }
    auto add = [&](const RECT& part) {
        if (!gdi::IsEmpty(part)) parts->push_back(part);
    };
    add({from.left, from.top, from.right, common.top});
    add({from.left, common.bottom, from.right, from.bottom});
    add({from.left, common.top, common.left, common.bottom});
    add({common.right, common.top, from.right, common.bottom});
}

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
    RECT limit = context->ToSurface({left, top, right, bottom});
    std::vector<RECT> kept;
    for (const RECT& visible : context->clip) {
        RECT part;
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
    RECT bounds = context->clip.front();
    for (const RECT& visible : context->clip) {
        bounds = {std::min(bounds.left, visible.left), std::min(bounds.top, visible.top),
                  std::max(bounds.right, visible.right), std::max(bounds.bottom, visible.bottom)};
    }
    *rect = gdi::Offset(bounds, {-context->origin.x, -context->origin.y});
    return RegionKind(*context);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    gdi::ClampCoords(x, y);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = Context(dc);
    if (context == nullptr) return FALSE;
    if (previous != nullptr) *previous = context->viewport;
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
