// Fuzz target: the picture decoders (.bmp files, packed DIBs, icon images, .ico files) as the
// resource loaders call them, and drawing what they accept.
//
// Input: one byte choosing the decoder (its value modulo 4: bmp file, packed DIB, icon image,
// ico file), for an ico file two more bytes (the size asked for), then the data. Whatever is
// accepted must describe itself within the decoders' limits, draw into a small surface and be
// deleted again; whatever is refused must say ERROR_INVALID_DATA and leave no object behind.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/gdi.h"
#include "fuzz/fuzz_check.h"
#include "windows.h"

namespace {

constexpr int kSurface = 48;

void DrawBitmap(HBITMAP bitmap, HDC target) {
    BITMAP info{};
    FUZZ_CHECK(GetObjectW(bitmap, sizeof info, &info) == static_cast<int>(sizeof info));
    FUZZ_CHECK(info.bmWidth > 0 && info.bmWidth <= 16384);
    FUZZ_CHECK(info.bmHeight > 0 && info.bmHeight <= 16384);
    FUZZ_CHECK(static_cast<long long>(info.bmWidth) * info.bmHeight <= 16LL * 1024 * 1024);
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    FUZZ_CHECK(previous != nullptr);
    FUZZ_CHECK(GetPixel(memory, info.bmWidth - 1, info.bmHeight - 1) != CLR_INVALID);
    FUZZ_CHECK(BitBlt(target, 0, 0, kSurface, kSurface, memory, 0, 0, SRCCOPY));
    FUZZ_CHECK(StretchBlt(target, 0, 0, kSurface, kSurface, memory, 0, 0, info.bmWidth,
                          info.bmHeight, SRCCOPY));
    SelectObject(memory, previous);
    FUZZ_CHECK(DeleteDC(memory));
    FUZZ_CHECK(DeleteObject(bitmap));
}

void DrawIcon(HICON icon, HDC target) {
    FUZZ_CHECK(DrawIconEx(target, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    FUZZ_CHECK(DrawIconEx(target, 3, 5, icon, 7, 40, 0, nullptr, DI_MASK));
    FUZZ_CHECK(DestroyIcon(icon));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    int kind = data[0] % 4;
    std::size_t skip = kind == 3 ? 3 : 1;
    if (size < skip) return 0;
    int cx = kind == 3 ? data[1] : 0, cy = kind == 3 ? data[2] : 0;
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data) + skip, size - skip);

    std::vector<std::uint32_t> pixels(kSurface * kSurface, 0xFFFFFFFFu);
    device::SurfaceView view{pixels.data(), kSurface, kSurface, kSurface * 4};
    RECT all{0, 0, kSurface, kSurface};
    HDC target = device::CreateSurfaceDC(view, POINT{0, 0}, std::span<const RECT>(&all, 1));
    FUZZ_CHECK(target != nullptr);
    int before = device::LiveGdiObjects();

    SetLastError(0);
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    switch (kind) {
        case 0:
            bitmap = device::CreateBitmapFromBmpFile(bytes);
            break;
        case 1:
            bitmap = device::CreateBitmapFromPackedDib(bytes);
            break;
        case 2:
            icon = device::CreateIconFromIconImage(bytes);
            break;
        default:
            icon = device::CreateIconFromIcoFile(bytes, cx, cy);
            break;
    }
    if (bitmap == nullptr && icon == nullptr) {
        FUZZ_CHECK(GetLastError() == ERROR_INVALID_DATA);
    }
    if (bitmap != nullptr) DrawBitmap(bitmap, target);
    if (icon != nullptr) DrawIcon(icon, target);
    FUZZ_CHECK(device::LiveGdiObjects() == before);
    FUZZ_CHECK(device::DeleteSurfaceDC(target));
    return 0;
}
