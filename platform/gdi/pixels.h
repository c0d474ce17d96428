// Pixel memory as the library draws into it, colour conversion between COLORREF and the
// surfaces' ARGB32 words, rectangle clipping and the ternary raster operations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "windef.h"

namespace device::gdi {

// A view of ARGB32 pixels (premultiplied, 0xAARRGGBB words), `stride` in bytes.
struct Pixels {
    std::uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    std::uint32_t* Row(int y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::byte*>(data) +
                                                static_cast<std::ptrdiff_t>(y) * stride);
    }
    RECT Bounds() const { return {0, 0, width, height}; }
};

// Opaque pixel of a COLORREF; palette-relative forms (high byte 1 or 2) use their RGB part.
inline std::uint32_t ToPixel(COLORREF color) {
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

// The colour of a pixel; a translucent one is un-premultiplied first.
inline COLORREF ToColor(std::uint32_t pixel) {
    std::uint32_t alpha = pixel >> 24;
    std::uint32_t red = (pixel >> 16) & 0xFFu, green = (pixel >> 8) & 0xFFu, blue = pixel & 0xFFu;
    if (alpha != 0 && alpha != 0xFFu) {
        red = std::min(0xFFu, red * 0xFFu / alpha);
        green = std::min(0xFFu, green * 0xFFu / alpha);
        blue = std::min(0xFFu, blue * 0xFFu / alpha);
    }
    return red | (green << 8) | (blue << 16);
}

// Coordinates are kept within +-2^27, the platform's drawing space, so that no sum of two of
// them or with a context's origin can overflow.
constexpr LONG kCoordinateLimit = 1 << 27;

inline LONG Coord(long long value) {
    return static_cast<LONG>(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}

inline RECT Coords(const RECT& rect) {
    return {Coord(rect.left), Coord(rect.top), Coord(rect.right), Coord(rect.bottom)};
}

// Clamps each of the given coordinates in place.
template <typename... Values>
void ClampCoords(Values&... values) {
    ((values = Coord(values)), ...);
}

inline bool IsEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// The common part of two rectangles; false (and an empty result) when they do not overlap.
inline bool Intersect(const RECT& a, const RECT& b, RECT* common) {
    *common = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (IsEmpty(*common)) {
        *common = {0, 0, 0, 0};
        return false;
    }
    return true;
}

inline RECT Offset(const RECT& rect, POINT by) {
    return {rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

// The result of raster operation `rop` (its high word's low byte is the truth table over
// pattern, source and destination bits) on the 24 colour bits; the result is opaque.
inline std::uint32_t ApplyRop3(std::uint32_t rop, std::uint32_t pattern, std::uint32_t source,
                               std::uint32_t dest) {
    std::uint32_t table = (rop >> 16) & 0xFFu;
    std::uint32_t result = 0;
    for (std::uint32_t index = 0; index < 8; ++index) {
        if ((table & (1u << index)) == 0) continue;
        std::uint32_t term = (index & 4) ? pattern : ~pattern;
        term &= (index & 2) ? source : ~source;
        term &= (index & 1) ? dest : ~dest;
        result |= term;
    }
    return 0xFF000000u | (result & 0x00FFFFFFu);
}

// Whether a raster operation reads the source, the pattern or the destination.
inline bool RopUsesSource(std::uint32_t rop) {
    std::uint32_t table = (rop >> 16) & 0xFFu;
    return ((table >> 2) & 0x33u) != (table & 0x33u);
}
inline bool RopUsesPattern(std::uint32_t rop) {
    std::uint32_t table = (rop >> 16) & 0xFFu;
    return ((table >> 4) & 0x0Fu) != (table & 0x0Fu);
}

// Black or white, whichever is nearer: what a monochrome bitmap keeps of a pixel.
std::uint32_t ToMonochrome(std::uint32_t pixel);

// Fills `rect` (surface coordinates) with `pixel` inside every clip rectangle.
void FillPixels(const Pixels& target, std::span<const RECT> clip, const RECT& rect,
                std::uint32_t pixel);

}  // namespace device::gdi
