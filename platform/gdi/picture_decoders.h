// Decoders of device-independent bitmaps (.bmp files and the packed form of bitmap resources)
// and of icons (.ico files and single icon images), over untrusted bytes: every size and offset
// is checked before it is used, and damaged data is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace device::gdi {

// Pixels top row first, ARGB32. Bitmaps are opaque; icon colours are premultiplied by alpha.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct DecodedIcon {
    DecodedImage color;
    std::vector<std::uint8_t> mask;  // one byte a pixel: 1 where the screen shows through
    bool hasAlpha = false;           // blend by the colours' alpha instead of the mask
};

// The largest picture accepted: 16384 pixels a side, 16 million pixels in all.
constexpr int kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 16LL * 1024 * 1024;

// A packed DIB: a BITMAPCOREHEADER, BITMAPINFOHEADER or a later version of it, masks and colour
// table, then the bits; 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit-field
// masks, bottom-up or top-down, and run-length encoded at 4 and 8 bits (bottom-up only).
std::optional<DecodedImage> DecodePackedDib(std::span<const std::byte> dib);
// A .bmp file: a BITMAPFILEHEADER, then a packed DIB whose bits start at the offset it names.
std::optional<DecodedImage> DecodeBmpFile(std::span<const std::byte> file);

// One icon image: PNG data, or a DIB of twice the icon's height, colour rows then AND mask.
std::optional<DecodedIcon> DecodeIconImage(std::span<const std::byte> image);
// A .ico file: the image nearest to cx x cy (more colours win a tie); cx or cy 0 takes the
// first image's size.
std::optional<DecodedIcon> DecodeIcoFile(std::span<const std::byte> file, int cx, int cy);

}  // namespace device::gdi
