// The process's GDI objects: brushes, pens, fonts, bitmaps, icons and device contexts behind
// opaque handles, with the stock objects among them, and the one lock every drawing call holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "font.h"
#include "pixels.h"
#include "wingdi.h"

namespace device::gdi {

struct DeviceContext;

struct Brush {
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct Pen {
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;              // 1 (monochrome: every pixel black or white) or 32
    std::vector<std::uint32_t> pixels;  // opaque ARGB32, rows top first
    HDC selectedInto = nullptr;

    Pixels View() { return {pixels.data(), width, height, width * 4}; }
};

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> color;  // ARGB32, not premultiplied; alpha 0xFF without alpha
    std::vector<std::uint8_t> mask;    // 1 where the screen shows through (the AND mask)
    bool hasAlpha = false;             // 32-bit images blend by their alpha instead of the mask
};

using Object = std::variant<Brush, Pen, Font, Bitmap, Icon, std::unique_ptr<DeviceContext>>;

// Holds the library's lock for the caller's scope: every public call takes it first.
std::unique_lock<std::recursive_mutex> Lock();

// Adds an object and answers its new handle.
HGDIOBJ AddObject(Object object);
// Adds a stock object (never counted, never deleted) under `index` of GetStockObject.
HGDIOBJ AddStockObject(int index, Object object);
Object* FindObject(HGDIOBJ handle);
bool IsStock(HGDIOBJ handle);
// Removes a non-stock object; false if there is none.
bool RemoveObject(HGDIOBJ handle);
int LiveCount();

template <typename T>
T* Find(HGDIOBJ handle) {
    Object* object = FindObject(handle);
    return object ? std::get_if<T>(object) : nullptr;
}

// The stock object, made on first use; NULL for an index with none.
HGDIOBJ StockObject(int index);
// The 1 x 1 monochrome bitmap a new memory context holds (not one of GetStockObject's).
constexpr int kStockBitmap = 64;

// Visits every device context.
void ForEachDc(const std::function<void(HDC, DeviceContext&)>& visit);

}  // namespace device::gdi
