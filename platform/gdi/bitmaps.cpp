// Device-dependent bitmaps: CreateCompatibleBitmap and CreateBitmap.
#include <limits>

#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "winerror.h"

namespace device::gdi {

// The largest bitmap the library makes: 16384 pixels a side and 64 MiB of pixels.
bool AcceptableBitmapSize(long long width, long long height) {
    // The limits on each side are tested before the product is formed, and the product is taken in
    // long long. 4096 by 4096 gives 16777216 pixels and just passes, while 8192 by 4096 is refused
    // although both sides are allowed.
    return width > 0 && height > 0 && width <= 16384 && height <= 16384 &&
           width * height <= 16LL * 1024 * 1024;
}

// Callers hold the lock and have already checked the size; nothing is checked here.
HBITMAP NewBitmap(int width, int height, int bitsPerPixel, std::uint32_t fill) {
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = bitsPerPixel;
    // Storage is one 32-bit value per pixel even at one bit per pixel, so bitsPerPixel does not
    // affect the size.
    bitmap.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

}  // namespace device::gdi

namespace gdi = device::gdi;

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A memory context makes bitmaps of the kind it holds: a new one holds a monochrome bitmap.
    int bits = context->monochrome ? 1 : 32;
    // A zero side yields the shared stock bitmap, so this must come before the size check, which
    // would refuse it.
    if (width == 0 || height == 0) return static_cast<HBITMAP>(gdi::StockObject(gdi::kStockBitmap));
    if (!gdi::AcceptableBitmapSize(width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return gdi::NewBitmap(width, height, bits, gdi::ToPixel(RGB(0, 0, 0)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    auto guard = gdi::Lock();
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) ||
        !gdi::AcceptableBitmapSize(width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP made =
        gdi::NewBitmap(width, height, static_cast<int>(bitsPerPixel), gdi::ToPixel(RGB(0, 0, 0)));
    // Without initial bits the bitmap stays black.
    if (bits == nullptr) return made;
    gdi::Bitmap* bitmap = gdi::Find<gdi::Bitmap>(made);
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // Source rows are padded to 16 bits: 17 pixels at one bit take (17 + 15) / 16 * 2 = 4 bytes.
    std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            if (bitsPerPixel == 1) {
                // The leftmost pixel is the highest bit: x = 10 reads row[1] shifted right by 5.
                bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                pixel = gdi::ToPixel(set ? RGB(255, 255, 255) : RGB(0, 0, 0));
            } else {
                // The source holds blue, green, red; its fourth byte is ignored.
                const std::uint8_t* quad = row + static_cast<std::size_t>(x) * 4;
                pixel = gdi::ToPixel(RGB(quad[2], quad[1], quad[0]));
            }
            bitmap->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)] = pixel;
        }
    }
    return made;
}
