// Device-independent bitmaps: .bmp files and packed DIBs, read with every offset checked.
#include <bit>

#include "picture_bytes.h"
#include "picture_decoders.h"

namespace device::gdi {
namespace {

// ReadDibLayout ties each value to a depth: run lengths to 4 and 8 bits, bit fields to 16 and 32,
// and plain rows to all of them.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// One colour channel of a pixel value scaled to 8 bits; masks are contiguous runs of bits.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
    // An absent channel reads as 0. The early return is also needed because the trailing zeros of
    // 0 number 32, too many for the shift below.
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    std::uint32_t maximum = mask >> shift;
    std::uint32_t part = (value & mask) >> shift;
    // Rounds to nearest: 16 of 31 gives (16 * 255 + 15) / 31 = 132. The product is taken in 64
    // bits because a wide mask could overflow 32.
    return static_cast<std::uint32_t>((std::uint64_t{part} * 255 + maximum / 2) / maximum);
}

bool Contiguous(std::uint32_t mask) {
    if (mask == 0) return true;
    std::uint32_t shifted = mask >> std::countr_zero(mask);
    // A run of ones plus one shares no bit with itself: 0x1F & 0x20 is 0, but 0x05 & 0x06 is 4 and
    // fails. A full 32-bit mask wraps to 0 and passes.
    return (shifted & (shifted + 1)) == 0;
}

// Run-length encoded rows (RLE8 or RLE4), bottom row first: runs of one index (RLE4: two
// alternating ones), escapes for the end of a line, the end of the picture, a jump and literal
// indices padded to a 16-bit boundary. Data that ends before the end-of-picture escape is
// damaged; pixels the runs never reach keep colour 0 of the table, those beyond a row's end
// are dropped.
std::optional<DecodedImage> ReadRunLengths(const Bytes& data, std::size_t at,
                                           const DibLayout& layout) {
    std::size_t end = data.size();
    // The stated size narrows the range only when it is given and fits; otherwise the data runs to
    // the end of the buffer.
    if (layout.imageSize != 0 && data.Has(at, layout.imageSize)) end = at + layout.imageSize;
    bool four = layout.compression == kRle4;
    std::size_t width = static_cast<std::size_t>(layout.width);
    std::size_t height = static_cast<std::size_t>(layout.height);
    DecodedImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.pixels.assign(width * height, layout.palette.empty() ? 0xFF000000u : layout.palette[0]);
    std::size_t x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](std::uint32_t index) {
        if (x < width && y < height) {
            std::uint32_t colour =
                index < layout.palette.size() ? layout.palette[index] : 0xFF000000u;
            // Rows are counted from the bottom but stored top first, so y is flipped.
            image.pixels[(height - 1 - y) * width + x] = colour;
        }
        // Advances even when nothing was written, so a run that is too long is dropped at the
        // row's end instead of wrapping into the next row.
        ++x;
    };
    while (true) {
        if (at + 2 > end) return std::nullopt;
        std::uint32_t count = data.U8(at), value = data.U8(at + 1);
        at += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count; ++i) {
                // For RLE4 the high half comes first: count 3 with value 0x5A writes 5, 10, 5.
                put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            }
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return image;
        } else if (value == 2) {
            if (at + 2 > end) return std::nullopt;
            // The jump moves right and up from the current position; the skipped pixels keep the
            // fill colour.
            x += data.U8(at);
            y += data.U8(at + 1);
            at += 2;
        } else {
            // Here value is at least 3, the lower ones being escapes. Five RLE4 indices take (5 +
            // 1) / 2 = 3 bytes, and the padding below advances by 4.
            std::size_t bytes = four ? (value + 1) / 2 : value;
            // The check at the top of the loop keeps at no greater than end, so the subtraction
            // cannot wrap.
            if (bytes > end - at) return std::nullopt;
            for (std::uint32_t i = 0; i < value; ++i) {
                std::uint32_t byte = data.U8(at + (four ? i / 2 : i));
                put(four ? ((i % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += bytes + bytes % 2;
        }
        // y equal to height is allowed, since the last row may have its own end-of-line escape
        // before the end of the picture.
        if (y > height) return std::nullopt;  // ran past the picture without ending it
    }
}

}  // namespace

// Checks the header and works out where the colour table and the pixels lie, counted from the
// start of the header. It does not check that the pixel data is there; ReadDibPixels does that.
std::optional<DibLayout> ReadDibLayout(const Bytes& dib, bool iconImage) {
    DibLayout layout;
    if (!dib.Has(0, 4)) return std::nullopt;
    std::uint32_t headerSize = dib.U32(0);
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    long long width = 0, height = 0;
    int planes = 0;
    if (headerSize == 12) {  // BITMAPCOREHEADER
        if (!dib.Has(0, 12)) return std::nullopt;
        width = dib.U16(4);
        height = dib.U16(6);
        planes = dib.U16(8);
        layout.bitsPerPixel = dib.U16(10);
        layout.core = true;
    } else if (headerSize >= 40 && headerSize <= 1024) {  // BITMAPINFOHEADER and later
        // With at least 40 bytes present, all the fixed fields read below are inside the data.
        if (!dib.Has(0, headerSize)) return std::nullopt;
        width = dib.I32(4);
        height = dib.I32(8);
        planes = dib.U16(12);
        layout.bitsPerPixel = dib.U16(14);
        compression = dib.U32(16);
        layout.imageSize = dib.U32(20);
        colorsUsed = dib.U32(32);
    } else {
        return std::nullopt;
    }
    if (planes != 1) return std::nullopt;
    if (height < 0) {
        layout.topDown = true;
        height = -height;  // from a 32-bit value held in 64 bits: no overflow
    }
    if (iconImage) {
        // An icon header states both parts together: a height of 64 means 32 rows of colour.
        if (height % 2 != 0) return std::nullopt;
        height /= 2;  // colour rows, then as many mask rows
    }
    // Tested after the halving, so the limits apply to the visible picture. The side limits come
    // first and keep the product small.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        width * height > kMaxPicturePixels) {
        return std::nullopt;
    }
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    std::size_t offset = headerSize;
    int bits = layout.bitsPerPixel;
    switch (bits) {
        case 4:
        case 8:
            // Run-length compression: 4 bits with RLE4, 8 with RLE8, bottom-up only.
            if (compression == (bits == 8 ? kRle8 : kRle4) && !layout.topDown && !iconImage) {
                // Only run-length compression is recorded in the layout; bit fields are carried by
                // the masks, and ReadDibPixels then reads them as plain rows.
                layout.compression = compression;
            } else if (compression != kRgb) {
                return std::nullopt;
            }
            break;
        case 1:
        case 24:
            if (compression != kRgb) return std::nullopt;
            break;
        case 16:
        case 32:
            if (compression == kRgb) {
                if (bits == 16) {
                    // Without masks 16 bits hold five bits each of red, green and blue, and the
                    // top bit is unused.
                    layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
                } else {
                    layout.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
                }
            } else if (compression == kBitFields || compression == kAlphaBitFields) {
                // Bit fields follow a BITMAPINFOHEADER, or sit inside a later header.
                std::size_t at = 40;
                bool withAlpha = compression == kAlphaBitFields || headerSize >= 56;
                // Masks placed after a 40-byte header push the colour table back, for example to
                // 40 + 12 = 52. Longer headers already count them in their size.
                if (headerSize == 40) offset += compression == kAlphaBitFields ? 16 : 12;
                if (!dib.Has(at, withAlpha ? 16 : 12)) return std::nullopt;
                layout.masks = {dib.U32(at), dib.U32(at + 4), dib.U32(at + 8),
                                withAlpha ? dib.U32(at + 12) : 0};
                for (std::uint32_t mask : {layout.masks.red, layout.masks.green, layout.masks.blue,
                                           layout.masks.alpha}) {
                    // Channel scales by the highest value of the mask, which works only for an
                    // unbroken run of bits.
                    if (!Contiguous(mask)) return std::nullopt;
                }
            } else {
                return std::nullopt;
            }
            break;
        default:
            return std::nullopt;
    }
    // The colour table: every entry an index may name at 1, 4 and 8 bits; optional above.
    std::size_t entrySize = layout.core ? 3 : 4;
    std::size_t entries = colorsUsed;
    if (bits <= 8) {
        std::size_t most = std::size_t{1} << bits;
        // A count of 0 means a full table, and the core header has no count at all. At 4 bits that
        // is 16 entries, and a stated 17 is refused.
        if (entries == 0 || layout.core) entries = most;
        if (entries > most) return std::nullopt;
    } else if (entries > 4096) {
        return std::nullopt;
    }
    // Needed above 8 bits too: the table is not read there, but its size still moves the pixels.
    if (!dib.Has(offset, entries * entrySize)) return std::nullopt;
    if (bits <= 8) {
        for (std::size_t i = 0; i < entries; ++i) {
            std::size_t at = offset + i * entrySize;
            // Entries are stored blue, green, red. The fourth byte, where there is one, is ignored
            // and the colour is made opaque.
            layout.palette.push_back(0xFF000000u | (std::uint32_t{dib.U8(at + 2)} << 16) |
                                     (std::uint32_t{dib.U8(at + 1)} << 8) | dib.U8(at));
        }
    }
    layout.bitsOffset = offset + entries * entrySize;
    // Rows are padded to 32 bits: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16 bytes.
    layout.stride =
        (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
    return layout;
}

// bitsOffset counts from the start of data, which may be a packed DIB or a whole file, so it is
// passed apart from the layout.
std::optional<DecodedImage> ReadDibPixels(const Bytes& data, std::size_t bitsOffset,
                                          const DibLayout& layout, bool keepAlpha) {
    if (layout.compression != kRgb) return ReadRunLengths(data, bitsOffset, layout);
    std::size_t rows = static_cast<std::size_t>(layout.height);
    // One check covers every row, so the reads in the loops below stay inside the data.
    if (!data.Has(bitsOffset, layout.stride * rows)) return std::nullopt;
    DecodedImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.pixels.resize(static_cast<std::size_t>(layout.width) * rows);
    int bits = layout.bitsPerPixel;
    for (std::size_t y = 0; y < rows; ++y) {
        // The output is top row first; bottom-up data is read from its last stored row backwards.
        std::size_t stored = layout.topDown ? y : rows - 1 - y;
        std::size_t row = bitsOffset + stored * layout.stride;
        std::uint32_t* out = &image.pixels[y * static_cast<std::size_t>(layout.width)];
        for (std::size_t x = 0; x < static_cast<std::size_t>(layout.width); ++x) {
            std::uint32_t pixel;
            if (bits <= 8) {
                std::size_t bit = x * static_cast<std::size_t>(bits);
                std::uint32_t byte = data.U8(row + bit / 8);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 8 bits the shift is 0 throughout.
                std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past the colour table shows black.
                pixel = index < layout.palette.size() ? layout.palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                std::size_t at = row + x * 3;
                pixel = 0xFF000000u | (std::uint32_t{data.U8(at + 2)} << 16) |
                        (std::uint32_t{data.U8(at + 1)} << 8) | data.U8(at);
            } else {
                std::uint32_t value = bits == 16 ? data.U16(row + x * 2) : data.U32(row + x * 4);
                const auto& m = layout.masks;
                // Alpha counts only when the caller asks for it and the layout has a mask for it;
                // otherwise the pixel is opaque.
                std::uint32_t alpha = keepAlpha && m.alpha != 0 ? Channel(value, m.alpha) : 0xFF;
                pixel = (alpha << 24) | (Channel(value, m.red) << 16) |
                        (Channel(value, m.green) << 8) | Channel(value, m.blue);
            }
            out[x] = pixel;
        }
    }
    return image;
}

std::optional<DecodedImage> DecodePackedDib(std::span<const std::byte> dib) {
    Bytes data(dib);
    std::optional<DibLayout> layout = ReadDibLayout(data, false);
    if (!layout) return std::nullopt;
    // In a packed DIB the pixels directly follow the colour table, so the computed offset is used
    // as it is.
    return ReadDibPixels(data, layout->bitsOffset, *layout, false);
}

std::optional<DecodedImage> DecodeBmpFile(std::span<const std::byte> file) {
    constexpr std::size_t kFileHeader = 14;
    Bytes data(file);
    // The length is tested first, so the signature and the offset field can be read.
    if (!data.Has(0, kFileHeader) || data.U8(0) != 'B' || data.U8(1) != 'M') return std::nullopt;
    std::size_t bitsAt = data.U32(10);
    Bytes dib(file.subspan(kFileHeader));
    std::optional<DibLayout> layout = ReadDibLayout(dib, false);
    // The file's offset counts from its first byte, the layout's from after the file header. With
    // a 40-byte header and 256 colours the pixels start no earlier than 14 + 40 + 1024 = 1078; a
    // gap before them is allowed.
    if (!layout || bitsAt < kFileHeader + layout->bitsOffset) return std::nullopt;
    return ReadDibPixels(data, bitsAt, *layout, false);
}

}  // namespace device::gdi
