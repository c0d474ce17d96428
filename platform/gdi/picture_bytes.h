// Bounds-checked little-endian reading of picture data, and the layout of a DIB read from its
// header, shared by the bitmap and icon decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "picture_decoders.h"

namespace device::gdi {

class Bytes {
  public:
    explicit Bytes(std::span<const std::byte> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    // Whether `count` bytes from `offset` lie inside the data (no arithmetic can overflow).
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    // These read inside the data only: callers check with Has first.
    std::uint8_t U8(std::size_t offset) const { return static_cast<std::uint8_t>(data_[offset]); }
    std::uint16_t U16(std::size_t offset) const {
        return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
    }
    std::uint32_t U32(std::size_t offset) const {
        return std::uint32_t{U16(offset)} | (std::uint32_t{U16(offset + 2)} << 16);
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    std::span<const std::byte> Sub(std::size_t offset, std::size_t count) const {
        return data_.subspan(offset, count);
    }

  private:
    std::span<const std::byte> data_;
};

struct DibLayout {
    int width = 0;
    int height = 0;  // of the colour image (an icon image's header holds twice as much)
    int bitsPerPixel = 0;
    bool topDown = false;
    bool core = false;              // a BITMAPCOREHEADER
    std::uint32_t compression = 0;  // BI_RGB, or run lengths (BI_RLE8, BI_RLE4)
    std::size_t imageSize = 0;      // biSizeImage: the compressed bits' length, 0 if not given
    struct {
        std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    } masks;
    std::vector<std::uint32_t> palette;  // opaque ARGB32
    std::size_t bitsOffset = 0;          // from the header's start, as in a packed DIB
    std::size_t stride = 0;              // bytes a row, DWORD-aligned
};

// The header, bit fields and colour table of a DIB; empty for damaged or unknown ones.
std::optional<DibLayout> ReadDibLayout(const Bytes& dib, bool iconImage);
// The colour rows from `bitsOffset` in `data`; 32-bit alpha is kept when `keepAlpha`.
std::optional<DecodedImage> ReadDibPixels(const Bytes& data, std::size_t bitsOffset,
                                          const DibLayout& layout, bool keepAlpha);

}  // namespace device::gdi
