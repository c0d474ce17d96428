// Icons: single icon images (a DIB with its AND mask, or PNG data) and .ico files.
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "picture_bytes.h"
#include "picture_decoders.h"

namespace device::gdi {
namespace {

// Turns icon bytes into colour pixels plus a mask of one byte a pixel, and answers empty for input
// it refuses. DecodeIcoFile picks one directory entry and hands its bytes to DecodeIconImage,
// which sends PNG data to cairo and otherwise reads a DIB: layout first, then colour rows, then
// the AND mask right after them. Both routes hold each side to kMaxIconSide and end in the same
// form: colours premultiplied when hasAlpha is set, forced opaque when it is not.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kMaxIconSide = 1024;

bool IsPng(std::span<const std::byte> data) {
    return data.size() >= sizeof kPngSignature &&
           std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0;
}

struct PngReader {
    std::span<const std::byte> data;
    std::size_t position = 0;
};

// Cairo asks for exactly `length` bytes a call, so a short remainder is an error, not a partial
// read. `position` never passes the data's size, so the subtraction cannot wrap.
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (length > reader->data.size() - reader->position) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data.data() + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// PNG icon images (as large icons are stored) through cairo's PNG reader.
std::optional<DecodedIcon> DecodePngIcon(std::span<const std::byte> data) {
    PngReader reader{data};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    std::optional<DecodedIcon> icon;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        cairo_format_t format = cairo_image_surface_get_format(surface);
        const unsigned char* bytes = cairo_image_surface_get_data(surface);
        // The row cast below needs 8-bit channels in one 32-bit word a pixel; a surface of another
        // format leaves `icon` empty.
        bool argb = format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
        if (argb && bytes != nullptr && width > 0 && height > 0 && width <= kMaxIconSide &&
            height <= kMaxIconSide) {
            icon.emplace();
            icon->hasAlpha = format == CAIRO_FORMAT_ARGB32;
            icon->color.width = width;
            icon->color.height = height;
            // PNG data carries no AND mask, so no pixel is marked as showing the screen through.
            icon->mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              0);
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    bytes + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = 0; x < width; ++x) {
                    // RGB24 leaves the top byte undefined, so it is set to opaque. Cairo's ARGB32
                    // is already premultiplied and must not pass through Premultiply again.
                    icon->color.pixels.push_back(icon->hasAlpha ? row[x] : row[x] | 0xFF000000u);
                }
            }
        }
    }
    // Cairo hands back a surface even on failure, so this runs on both paths, after the pixels are
    // copied out.
    cairo_surface_destroy(surface);
    return icon;
}

// Adding 127 rounds the division: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha
// 0 gives an all-zero word.
std::uint32_t Premultiply(std::uint32_t pixel) {
    std::uint32_t alpha = pixel >> 24;
    auto scale = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    return (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) | (scale((pixel >> 8) & 0xFF) << 8) |
           scale(pixel & 0xFF);
}

}  // namespace

std::optional<DecodedIcon> DecodeIconImage(std::span<const std::byte> image) {
    if (IsPng(image)) return DecodePngIcon(image);
    Bytes data(image);
    std::optional<DibLayout> layout = ReadDibLayout(data, true);
    if (!layout || layout->width > kMaxIconSide || layout->height > kMaxIconSide) {
        return std::nullopt;
    }
    std::optional<DecodedImage> color = ReadDibPixels(data, layout->bitsOffset, *layout, true);
    if (!color) return std::nullopt;
    DecodedIcon icon;
    icon.color = std::move(*color);
    // A 32-bit image whose alpha bytes are all 0 counts as having no alpha; premultiplying it
    // would wipe out its colours.
    if (layout->bitsPerPixel == 32) {
        for (std::uint32_t pixel : icon.color.pixels) icon.hasAlpha |= (pixel >> 24) != 0;
    }
    for (std::uint32_t& pixel : icon.color.pixels) {
        pixel = icon.hasAlpha ? Premultiply(pixel) : (pixel | 0xFF000000u);
    }
    // The AND mask: one bit a pixel in DWORD-aligned rows, after the colour rows, in the same
    // order. An image with alpha may leave it out.
    std::size_t width = static_cast<std::size_t>(layout->width);
    std::size_t rows = static_cast<std::size_t>(layout->height);
    // 32 pixels take 4 bytes a row, 33 take (33 + 31) / 32 * 4 = 8.
    std::size_t maskStride = (width + 31) / 32 * 4;
    std::size_t maskAt = layout->bitsOffset + layout->stride * rows;
    icon.mask.assign(width * rows, 0);
    if (!data.Has(maskAt, maskStride * rows)) {
        if (icon.hasAlpha) return icon;
        return std::nullopt;
    }
    for (std::size_t y = 0; y < rows; ++y) {
        // Bottom-up data of 32 rows keeps the top row as stored row 31.
        std::size_t stored = layout->topDown ? y : rows - 1 - y;
        std::size_t row = maskAt + stored * maskStride;
        for (std::size_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            icon.mask[y * width + x] = (data.U8(row + x / 8) >> (7 - x % 8)) & 1;
        }
    }
    return icon;
}

std::optional<DecodedIcon> DecodeIcoFile(std::span<const std::byte> file, int cx, int cy) {
    constexpr std::size_t kDirectory = 6, kEntry = 16;
    Bytes data(file);
    // The type word is 1 for icons; cursor files carry 2 and are refused.
    if (!data.Has(0, kDirectory) || data.U16(0) != 0 || data.U16(2) != 1) return std::nullopt;
    std::size_t count = data.U16(4);
    if (count == 0 || !data.Has(kDirectory, count * kEntry)) return std::nullopt;
    // The entry nearest in size; among equals the one of most colours.
    std::size_t best = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    int bestBits = -1;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = kDirectory + i * kEntry;
        // A side byte cannot hold 256, so 0 stands for it.
        int width = data.U8(at) == 0 ? 256 : data.U8(at);
        int height = data.U8(at + 1) == 0 ? 256 : data.U8(at + 1);
        int bits = data.U16(at + 6);
        // One missing side replaces both: cx 48 with cy 0 takes the first entry's width and
        // height.
        if (i == 0 && (cx <= 0 || cy <= 0)) {
            cx = width;
            cy = height;
        }
        // For 32 x 32 wanted, entries of 16 x 16 and 48 x 48 are both at distance 32, so the bit
        // count decides.
        long long distance = std::llabs(static_cast<long long>(width) - cx) +
                             std::llabs(static_cast<long long>(height) - cy);
        if (distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = i;
            bestDistance = distance;
            bestBits = bits;
        }
    }
    std::size_t at = kDirectory + best * kEntry;
    std::size_t size = data.U32(at + 8), offset = data.U32(at + 12);
    // The image must lie inside the file and past the directory; Sub relies on this check.
    if (!data.Has(offset, size) || offset < kDirectory + count * kEntry) return std::nullopt;
    return DecodeIconImage(data.Sub(offset, size));
}

}  // namespace device::gdi
