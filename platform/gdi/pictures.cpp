// Bitmaps and icons made from decoded picture data, and drawing icons.
#include "device/gdi.h"
#include "device/profile.h"
#include "device_context.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "picture_decoders.h"
#include "winerror.h"

namespace device::gdi {
namespace {

// Makes GDI bitmaps and icons from picture bytes and paints icons onto device contexts. The
// creators decode first, then ToBitmap or ToIcon either reports ERROR_INVALID_DATA for an empty
// result or moves the pixels into a new object under the lock. DrawIconEx walks the visible
// destination pixels, maps each back to an icon pixel and combines the two by alpha or by mask. It
// writes the target's memory directly, so it flushes the canvas before and marks the context dirty
// after.
HBITMAP ToBitmap(std::optional<DecodedImage> image) {
    if (!image) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto guard = Lock();
    Bitmap bitmap;
    bitmap.width = image->width;
    bitmap.height = image->height;
    bitmap.pixels = std::move(image->pixels);
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

HICON ToIcon(std::optional<DecodedIcon> decoded) {
    if (!decoded) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto guard = Lock();
    Icon icon;
    icon.width = decoded->color.width;
    icon.height = decoded->color.height;
    // Colours and mask must keep one entry a pixel each, because DrawIconEx reads both with the
    // same index.
    icon.color = std::move(decoded->color.pixels);
    icon.mask = std::move(decoded->mask);
    icon.hasAlpha = decoded->hasAlpha;
    return static_cast<HICON>(AddObject(std::move(icon)));
}

// The screen's icon size: 32 pixels at 96 dpi.
int ScreenIconSize() {
    // A profile without a positive dpi counts as 96. Adding 48 rounds to nearest: 110 dpi gives
    // 3568 / 96 = 37.
    int dpi = CurrentProfile().dpi > 0 ? CurrentProfile().dpi : 96;
    return (dpi * 32 + 48) / 96;
}

// The source is premultiplied, so it is added unscaled and just the destination is weighted.
// 0x80800000 over white keeps 127 parts of 255: red 128 + 127 = 255, green and blue 127. The cap
// stops a channel larger than its alpha from spilling into the next one.
std::uint32_t Blend(std::uint32_t source, std::uint32_t dest) {
    std::uint32_t keep = 255 - (source >> 24);
    auto channel = [&](int shift) {
        std::uint32_t s = (source >> shift) & 0xFF, d = (dest >> shift) & 0xFF;
        return std::min<std::uint32_t>(255, s + (d * keep + 127) / 255) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace
}  // namespace device::gdi

namespace device {

HBITMAP CreateBitmapFromPackedDib(std::span<const std::byte> dib) {
    return gdi::ToBitmap(gdi::DecodePackedDib(dib));
}

HBITMAP CreateBitmapFromBmpFile(std::span<const std::byte> file) {
    return gdi::ToBitmap(gdi::DecodeBmpFile(file));
}

HICON CreateIconFromIconImage(std::span<const std::byte> image) {
    return gdi::ToIcon(gdi::DecodeIconImage(image));
}

HICON CreateIconFromIcoFile(std::span<const std::byte> file, int cx, int cy) {
    return gdi::ToIcon(gdi::DecodeIcoFile(file, cx, cy));
}

}  // namespace device

namespace gdi = device::gdi;

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH brush,
                UINT flags) {
    (void)step;  // animated cursors only
    // Clamping comes before x + cx is formed; with cx held to kMaxPictureSide, the sum cannot
    // overflow.
    gdi::ClampCoords(x, y);
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    const gdi::Icon* found = gdi::Find<gdi::Icon>(icon);
    if (context == nullptr || found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Each side defaults on its own, so a given width can go with the icon's own height.
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? gdi::ScreenIconSize() : found->width;
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? gdi::ScreenIconSize() : found->height;
    if (cx <= 0 || cy <= 0 || cx > gdi::kMaxPictureSide || cy > gdi::kMaxPictureSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With neither the mask nor the image asked for, both are drawn.
    if ((flags & DI_NORMAL) == 0) flags |= DI_NORMAL;
    RECT area = context->ToSurface({x, y, x + cx, y + cy});
    if (brush != nullptr) {
        // The fill goes under the whole area so that the icon's transparent parts show it. A
        // handle that is no brush, or a null-style one, is skipped without an error.
        if (const auto* fill = gdi::Find<gdi::Brush>(brush); fill && fill->style == BS_SOLID) {
            context->FlushCanvas();
            gdi::FillPixels(context->target, context->clip, area, gdi::ToPixel(fill->color));
        }
    }
    // Pending canvas drawing must land before the pixels are read and blended below, brush or not.
    context->FlushCanvas();
    for (const RECT& visible : context->clip) {
        RECT part;
        if (!gdi::Intersect(visible, area, &part)) continue;
        for (LONG py = part.top; py < part.bottom; ++py) {
            std::uint32_t* row = context->target.Row(py);
            // The icon pixel nearest the centre of this one.
            std::size_t iy = static_cast<std::size_t>(
                ((2LL * (py - area.top) + 1) * found->height) / (2LL * cy));
            for (LONG px = part.left; px < part.right; ++px) {
                // Offsets count from `area`, not `part`, so clipping does not shift the picture. A
                // 32-pixel icon drawn 16 wide reads columns 1, 3 and so on up to 31.
                std::size_t ix = static_cast<std::size_t>(
                    ((2LL * (px - area.left) + 1) * found->width) / (2LL * cx));
                std::size_t at = iy * static_cast<std::size_t>(found->width) + ix;
                std::uint32_t colour = found->color[at];
                std::uint32_t& pixel = row[px];
                // Alpha applies just when mask and image are both drawn; either one alone takes
                // the mask path below.
                if (found->hasAlpha && (flags & DI_NORMAL) == DI_NORMAL) {
                    pixel = gdi::Blend(colour, pixel);
                    continue;
                }
                std::uint32_t result = pixel;
                // Mask 0 blacks the pixel out, so the XOR leaves the icon's colour. Mask 1 keeps
                // the screen, where black then changes nothing and white inverts.
                if (flags & DI_MASK) result = found->mask[at] ? result : 0xFF000000u;
                if (flags & DI_IMAGE) result ^= colour & 0x00FFFFFFu;
                pixel = result | 0xFF000000u;
            }
        }
    }
    context->FinishDrawing(area);
    context->MarkDirty();
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL DestroyIcon(HICON icon) {
    auto guard = gdi::Lock();
    // The type check keeps handles of other objects from being removed here.
    if (gdi::Find<gdi::Icon>(icon) == nullptr || !gdi::RemoveObject(icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
