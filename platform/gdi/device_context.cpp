// Device contexts: over a window surface, the screen's, and memory contexts; selecting objects
// into them; their colours and background mode.
#include "device_context.h"

#include <algorithm>
#include <utility>

#include "device/gdi.h"
#include "device/profile.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace device::gdi {

// The canvas wraps the old pixels and has to go before the target changes. Any earlier clip is
// lost, while the origin, the viewport and the selected drawing objects stay.
void DeviceContext::Retarget(const Pixels& pixels) {
    canvas.Drop();
    target = pixels;
    clip.assign(1, pixels.Bounds());
}

// The object table holds a unique_ptr to each context, so the context itself does not move when
// its table entry does. The pointer lasts only until the object is removed, so callers look it up
// and use it under the lock.
DeviceContext* FindDc(HDC dc) {
    auto* context = Find<std::unique_ptr<DeviceContext>>(dc);
    return context ? context->get() : nullptr;
}

namespace {

// A new context with the platform's defaults selected.
std::unique_ptr<DeviceContext> NewContext(DeviceContext::Kind kind) {
    // Target, clip and bitmap are left at their defaults for the caller to fill in before the
    // context is added to the table.
    auto context = std::make_unique<DeviceContext>();
    context->kind = kind;
    context->brush = static_cast<HBRUSH>(StockObject(WHITE_BRUSH));
    context->pen = static_cast<HPEN>(StockObject(BLACK_PEN));
    context->font = static_cast<HFONT>(StockObject(SYSTEM_FONT));
    return context;
}

HDC Add(std::unique_ptr<DeviceContext> context) {
    return static_cast<HDC>(AddObject(std::move(context)));
}

}  // namespace

// Scans the current selections of every context; handles kept only in a saved state do not count,
// which is why RestoreDC checks them again.
bool IsSelected(HGDIOBJ object) {
    bool selected = false;
    ForEachDc([&](HDC, DeviceContext& dc) {
        selected = selected || dc.brush == object || dc.pen == object || dc.font == object ||
                   dc.bitmap == object;
    });
    return selected;
}

}  // namespace device::gdi

namespace device {

using gdi::DeviceContext;

HDC CreateSurfaceDC(const SurfaceView& surface, POINT origin, std::span<const RECT> clip) {
    auto guard = gdi::Lock();
    // cairo draws text into rows whose stride is a whole number of pixels.
    if (surface.pixels == nullptr || surface.width <= 0 || surface.height <= 0 ||
        surface.stride < surface.width * 4 || surface.stride % 4 != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto context = gdi::NewContext(DeviceContext::Kind::Surface);
    // Only the address is kept: the pixels stay the caller's and must outlive the context.
    context->target = {surface.pixels, surface.width, surface.height, surface.stride};
    context->origin = {gdi::Coord(origin.x), gdi::Coord(origin.y)};
    for (const RECT& rect : clip) {
        RECT inside;
        // Each clip rectangle is cut to the target, which keeps drawing inside the pixels. An
        // empty span leaves an empty clip, so nothing is visible.
        if (gdi::Intersect(rect, context->target.Bounds(), &inside)) {
            context->clip.push_back(inside);
        }
    }
    return gdi::Add(std::move(context));
}

HDC CreateScreenDC() {
    auto guard = gdi::Lock();
    const Profile& profile = CurrentProfile();
    auto context = gdi::NewContext(DeviceContext::Kind::Screen);
    // A profile without a size still gives a buffer of one pixel, so the target is never empty.
    int width = std::max(1, profile.screenWidth), height = std::max(1, profile.screenHeight);
    context->scratch.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                            gdi::ToPixel(RGB(255, 255, 255)));
    // Retarget stores the address of the scratch pixels, so they must be allocated first and not
    // resized afterwards. The stride is in bytes, four for each pixel.
    context->Retarget({context->scratch.data(), width, height, width * 4});
    return gdi::Add(std::move(context));
}

BOOL DeleteSurfaceDC(HDC dc) {
    auto guard = gdi::Lock();
    DeviceContext* context = gdi::FindDc(dc);
    // Memory contexts are refused because DeleteDC has to release their bitmap as well.
    if (context == nullptr || context->kind == DeviceContext::Kind::Memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return gdi::RemoveObject(dc) ? TRUE : FALSE;
}

int LiveGdiObjects() {
    auto guard = gdi::Lock();
    return gdi::LiveCount();
}

}  // namespace device

using device::gdi::DeviceContext;

HDC CreateCompatibleDC(HDC dc) {
    auto guard = device::gdi::Lock();
    // Null is accepted; a given context is only checked for existence, and nothing is copied from
    // it.
    if (dc != nullptr && device::gdi::FindDc(dc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto context = device::gdi::NewContext(DeviceContext::Kind::Memory);
    HBITMAP stock = static_cast<HBITMAP>(device::gdi::StockObject(device::gdi::kStockBitmap));
    // The stock bitmap is shared by all new memory contexts, so its selectedInto is not set here.
    context->bitmap = stock;
    context->monochrome = true;
    context->Retarget(device::gdi::Find<device::gdi::Bitmap>(stock)->View());
    return device::gdi::Add(std::move(context));
}

BOOL DeleteDC(HDC dc) {
    auto guard = device::gdi::Lock();
    DeviceContext* context = device::gdi::FindDc(dc);
    if (context == nullptr || context->kind != DeviceContext::Kind::Memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Clears the bitmap's owner, since SelectObject would otherwise go on refusing it for other
    // contexts. A handle that no longer names a bitmap is skipped.
    if (auto* bitmap = device::gdi::Find<device::gdi::Bitmap>(context->bitmap)) {
        bitmap->selectedInto = nullptr;
    }
    return device::gdi::RemoveObject(dc) ? TRUE : FALSE;
}

// The type held by the object, not the caller, picks the slot to replace. The answer is the handle
// that was there, so a caller can select it back later.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    namespace gdi = device::gdi;
    auto guard = gdi::Lock();
    DeviceContext* context = gdi::FindDc(dc);
    gdi::Object* found = gdi::FindObject(object);
    if (context == nullptr || found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = nullptr;
    if (std::holds_alternative<gdi::Brush>(*found)) {
        previous = context->brush;
        context->brush = static_cast<HBRUSH>(object);
    } else if (std::holds_alternative<gdi::Pen>(*found)) {
        previous = context->pen;
        context->pen = static_cast<HPEN>(object);
    } else if (std::holds_alternative<gdi::Font>(*found)) {
        previous = context->font;
        context->font = static_cast<HFONT>(object);
    } else if (auto* bitmap = std::get_if<gdi::Bitmap>(found)) {
        // Surface and screen contexts keep the pixels they were created with.
        if (context->kind != DeviceContext::Kind::Memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Must come before the owner check, which would refuse a bitmap already selected into this
        // same context. It also avoids Retarget, which would reset the clip.
        if (context->bitmap == object) return object;
        if (bitmap->selectedInto != nullptr && !gdi::IsStock(object)) {
            SetLastError(ERROR_INVALID_PARAMETER);  // one bitmap, one memory context at a time
            return nullptr;
        }
        previous = context->bitmap;
        // The old bitmap is released only after all the checks have passed, so a refused call
        // leaves the context as it was.
        if (auto* old = gdi::Find<gdi::Bitmap>(previous); old && !gdi::IsStock(previous)) {
            old->selectedInto = nullptr;
        }
        // Stock bitmaps never record an owner and can be in many contexts at once.
        if (!gdi::IsStock(object)) bitmap->selectedInto = dc;
        context->bitmap = static_cast<HBITMAP>(object);
        context->monochrome = bitmap->bitsPerPixel == 1;
        // The whole new bitmap becomes visible; a clip set for the old one does not carry over.
        context->Retarget(bitmap->View());
    } else {
        // Objects of other types, such as a device context, cannot be selected.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    auto guard = device::gdi::Lock();
    DeviceContext* context = device::gdi::FindDc(dc);
    if (context == nullptr) return nullptr;
    switch (type) {
        case OBJ_BRUSH:
            return context->brush;
        case OBJ_PEN:
            return context->pen;
        case OBJ_FONT:
            return context->font;
        // Null for surface and screen contexts, which have no bitmap.
        case OBJ_BITMAP:
            return context->bitmap;
        default:
            return nullptr;
    }
}

namespace {

// Sets a colour of a context and answers the one it had; CLR_INVALID for no context.
COLORREF ExchangeColor(HDC dc, COLORREF DeviceContext::*field, COLORREF color) {
    auto guard = device::gdi::Lock();
    DeviceContext* context = device::gdi::FindDc(dc);
    // The member pointer lets one function serve both text and background colour, with the lookup
    // and the exchange under one lock.
    return context ? std::exchange(context->*field, color) : CLR_INVALID;
}

COLORREF ReadColor(HDC dc, COLORREF DeviceContext::*field) {
    auto guard = device::gdi::Lock();
    DeviceContext* context = device::gdi::FindDc(dc);
    return context ? context->*field : CLR_INVALID;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return ExchangeColor(dc, &DeviceContext::textColor, color);
}

COLORREF GetTextColor(HDC dc) {
    return ReadColor(dc, &DeviceContext::textColor);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return ExchangeColor(dc, &DeviceContext::bkColor, color);
}

COLORREF GetBkColor(HDC dc) {
    return ReadColor(dc, &DeviceContext::bkColor);
}

int SetBkMode(HDC dc, int mode) {
    auto guard = device::gdi::Lock();
    DeviceContext* context = device::gdi::FindDc(dc);
    // Neither accepted mode is 0, so a caller can tell failure from a previous mode.
    if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::exchange(context->bkMode, mode);
}

int GetBkMode(HDC dc) {
    auto guard = device::gdi::Lock();
    DeviceContext* context = device::gdi::FindDc(dc);
    // As in SetBkMode, 0 stands for no context.
    return context ? context->bkMode : 0;
}
