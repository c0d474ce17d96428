// Brushes and pens, the stock objects, and what every object answers: its type, its logical
// description, its deletion.
#include <algorithm>
#include <cstring>

#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace gdi = device::gdi;

// Serves GDI objects through their handles: hands out stock objects, creates brushes and pens, and
// reports on or deletes what a handle names. Each call works under gdi::Lock, and those given a
// handle look it up and branch on the kind of object found. Icons share the same table but are
// refused by DeleteObject and GetObjectW, and GetObjectType answers 0 for them without setting an
// error.
HGDIOBJ GetStockObject(int object) {
    auto guard = gdi::Lock();
    switch (object) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH:
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT:
            return gdi::StockObject(object);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto guard = gdi::Lock();
    // The mask drops the high byte, which marks palette-relative forms: 0x02112233 is stored as
    // 0x00112233.
    return static_cast<HBRUSH>(gdi::AddObject(gdi::Brush{BS_SOLID, color & 0x00FFFFFFu}));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // Hatched and patterned brushes are refused, since a Brush holds just a style and a colour.
    if (brush == nullptr || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto guard = gdi::Lock();
    return static_cast<HBRUSH>(
        gdi::AddObject(gdi::Brush{brush->lbStyle, brush->lbColor & 0x00FFFFFFu}));
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // Dashed and dotted styles fail here instead of being stored as something else.
    if (style != PS_SOLID && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto guard = gdi::Lock();
    // Widths are held to 1 to 4096 pixels.
    gdi::Pen pen{static_cast<UINT>(style), std::clamp(width, 1, 4096), color & 0x00FFFFFFu};
    return static_cast<HPEN>(gdi::AddObject(pen));
}

BOOL DeleteObject(HGDIOBJ object) {
    auto guard = gdi::Lock();
    gdi::Object* found = gdi::FindObject(object);
    // Device contexts and icons are not deleted through this call; DestroyIcon removes icons.
    if (found == nullptr || std::holds_alternative<std::unique_ptr<gdi::DeviceContext>>(*found) ||
        std::holds_alternative<gdi::Icon>(*found)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Stock objects report success and stay. This comes before the selection test, so a stock
    // object in use still answers TRUE.
    if (gdi::IsStock(object)) return TRUE;
    // A context refers to its selected objects by handle, so removing one now would leave that
    // handle finding nothing.
    if (gdi::IsSelected(object)) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    return gdi::RemoveObject(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
    auto guard = gdi::Lock();
    gdi::Object* found = gdi::FindObject(object);
    if (found == nullptr) return 0;
    if (std::holds_alternative<gdi::Brush>(*found)) return OBJ_BRUSH;
    if (std::holds_alternative<gdi::Pen>(*found)) return OBJ_PEN;
    if (std::holds_alternative<gdi::Font>(*found)) return OBJ_FONT;
    if (std::holds_alternative<gdi::Bitmap>(*found)) return OBJ_BITMAP;
    if (auto* dc = std::get_if<std::unique_ptr<gdi::DeviceContext>>(found)) {
        return (*dc)->kind == gdi::DeviceContext::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

namespace {

// A null buffer asks for the size needed. A buffer that is too small gets nothing, and a larger
// one gets just sizeof(T) bytes.
template <typename T>
int CopyOut(const T& value, int size, LPVOID buffer) {
    if (buffer == nullptr) return static_cast<int>(sizeof(T));
    if (size < static_cast<int>(sizeof(T))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, &value, sizeof(T));
    return static_cast<int>(sizeof(T));
}

}  // namespace

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    auto guard = gdi::Lock();
    gdi::Object* found = gdi::FindObject(object);
    if (found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (auto* brush = std::get_if<gdi::Brush>(found)) {
        return CopyOut(LOGBRUSH{brush->style, brush->color, 0}, size, buffer);
    }
    if (auto* pen = std::get_if<gdi::Pen>(found)) {
        // LOGPEN carries its width in the point's x; y is unused.
        return CopyOut(LOGPEN{pen->style, POINT{pen->width, 0}, pen->color}, size, buffer);
    }
    if (auto* font = std::get_if<gdi::Font>(found)) return CopyOut(font->log, size, buffer);
    if (auto* bitmap = std::get_if<gdi::Bitmap>(found)) {
        // bmBits stays null, so the pixels are not exposed. The row width follows the nominal
        // depth, not the 32-bit words held in memory: 17 monochrome pixels give ((17 + 15) / 16) *
        // 2 = 4 bytes.
        BITMAP description{};
        description.bmWidth = bitmap->width;
        description.bmHeight = bitmap->height;
        description.bmPlanes = 1;
        description.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
        // Rows are WORD-aligned at the bitmap's depth, as CreateBitmap takes them.
        description.bmWidthBytes = ((bitmap->width * bitmap->bitsPerPixel + 15) / 16) * 2;
        return CopyOut(description, size, buffer);
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}
