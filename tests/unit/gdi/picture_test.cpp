// Pictures: bitmaps from .bmp files and packed DIBs of every depth and orientation, icons from
// .ico files and icon images with their masks and alpha, StretchBlt and DrawIconEx, and damaged
// data refused.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "gdi_fixture.h"

namespace {

using Bytes = std::vector<std::byte>;

// The low byte goes first, as the file formats store numbers, and bits above the sixteenth are
// dropped. It overwrites bytes in place and does not grow the vector, so `out` must already hold
// at + 2 bytes.
void Put16(Bytes& out, std::size_t at, std::uint32_t value) {
    out[at] = std::byte(value & 0xFF);
    out[at + 1] = std::byte((value >> 8) & 0xFF);
}
// Two little-endian halves, low half first: 40 becomes the bytes 28 00 00 00 in hex. Negative
// numbers are passed as their unsigned two's complement.
void Put32(Bytes& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// A picture to encode: the colour of each pixel (for 1, 4 and 8 bits: a palette index).
struct Picture {
    int width;
    int height;
    int bits;
    std::vector<COLORREF> palette;
    // May be null when the picture only describes an icon's directory entry, since IcoFile reads
    // just the width, height and bits. PackedDib does call it.
    std::function<std::uint32_t(int x, int y)> pixel;  // index, or COLORREF, or 32-bit ARGB
};

// A packed DIB (BITMAPINFOHEADER, colour table, bits), `rowsFactor` 2 for an icon image whose
// AND mask (`mask`: 1 shows the screen) follows.
Bytes PackedDib(const Picture& p, bool topDown, int rowsFactor = 1,
                const std::function<int(int, int)>& mask = nullptr) {
    // Rows are padded to whole 32-bit words, and the division must come before the multiplication
    // by 4 to round up. A row of 5 pixels at 24 bits is 120 bits, so (120 + 31) / 32 * 4 = 16
    // bytes, one of them padding.
    std::size_t stride = (static_cast<std::size_t>(p.width) * p.bits + 31) / 32 * 4;
    // The mask has one bit a pixel with the same padding: 16 and 32 pixels both take 4 bytes a
    // row.
    std::size_t maskStride = (static_cast<std::size_t>(p.width) + 31) / 32 * 4;
    std::size_t table = p.palette.size() * 4;
    // The vector starts zeroed. Header fields not written below, such as the compression at offset
    // 16, therefore stay 0, and the packed pixels and mask bits can be ORed in.
    std::size_t size = 40 + table + stride * p.height + (mask ? maskStride * p.height : 0);
    Bytes out(size);
    Put32(out, 0, 40);
    Put32(out, 4, static_cast<std::uint32_t>(p.width));
    // A negative height marks rows stored from the top. An icon image counts colour and mask rows
    // together, so a 16-pixel icon stores 32 although only 16 colour rows are written.
    Put32(out, 8, static_cast<std::uint32_t>((topDown ? -1 : 1) * p.height * rowsFactor));
    Put16(out, 12, 1);
    Put16(out, 14, static_cast<std::uint32_t>(p.bits));
    // The number of colours in use; it is 0 for the depths without a palette.
    Put32(out, 32, static_cast<std::uint32_t>(p.palette.size()));
    for (std::size_t i = 0; i < p.palette.size(); ++i) {
        COLORREF c = p.palette[i];
        // Table entries are stored blue, green, red and a zero byte, while a COLORREF holds red in
        // its lowest byte, so the channels are written one by one.
        out[40 + i * 4] = std::byte(GetBValue(c));
        out[40 + i * 4 + 1] = std::byte(GetGValue(c));
        out[40 + i * 4 + 2] = std::byte(GetRValue(c));
    }
    std::size_t bits = 40 + table;
    for (int y = 0; y < p.height; ++y) {
        // The callback counts y from the top of the picture in both orientations; only the place
        // of the row in memory changes. With 3 rows bottom-up, y = 0 lands in stored row 2.
        std::size_t row = bits + stride * static_cast<std::size_t>(topDown ? y : p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v = p.pixel(x, y);
            if (p.bits <= 8) {
                std::size_t bit = static_cast<std::size_t>(x) * p.bits;
                auto& byte = out[row + bit / 8];
                // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x =
                // 1 by 8 - 4 - 4 = 0, so the two share a byte. The index must fit the depth, or it
                // would spill into its neighbour.
                byte |= std::byte((v << (8 - p.bits - bit % 8)) & 0xFF);
            } else if (p.bits == 16) {
                Put16(out, row + x * 2, v);
            } else if (p.bits == 24) {
                // Here the callback gives a COLORREF, which is turned into the stored order blue,
                // green, red.
                out[row + x * 3] = std::byte(GetBValue(v));
                out[row + x * 3 + 1] = std::byte(GetGValue(v));
                out[row + x * 3 + 2] = std::byte(GetRValue(v));
            } else {
                // The value is already 0xAARRGGBB; written low byte first it gives blue, green,
                // red, alpha without any swapping.
                Put32(out, row + x * 4, v);
            }
        }
    }
    if (mask) {
        // The mask follows the last colour row directly and runs in the same row order as the
        // colours.
        std::size_t at = bits + stride * p.height;
        for (int y = 0; y < p.height; ++y) {
            std::size_t row =
                at + maskStride * static_cast<std::size_t>(topDown ? y : p.height - 1 - y);
            for (int x = 0; x < p.width; ++x) {
                // The highest bit is the leftmost pixel: x = 9 sets 0x40 in the second byte of the
                // row.
                if (mask(x, y)) out[row + x / 8] |= std::byte(0x80 >> (x % 8));
            }
        }
    }
    return out;
}

// Puts the 14-byte file header in front of a packed DIB, so a field at DIB offset n is found at n
// + 14 in the file. The damage cases below rely on this.
Bytes BmpFile(const Picture& p, bool topDown) {
    Bytes dib = PackedDib(p, topDown);
    Bytes out(14);
    out[0] = std::byte('B');
    out[1] = std::byte('M');
    Put32(out, 2, static_cast<std::uint32_t>(14 + dib.size()));
    // Where the pixel data starts, counted from the beginning of the file: 14 + 40 + 64 = 118 with
    // sixteen colours.
    Put32(out, 10, static_cast<std::uint32_t>(14 + 40 + p.palette.size() * 4));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// An .ico file of the given images, each entry naming its size and depth.
Bytes IcoFile(const std::vector<std::pair<Picture, Bytes>>& images) {
    // The whole directory is reserved first and the images are appended behind it, so with a
    // single image the data starts at 6 + 16 = 22.
    Bytes out(6 + 16 * images.size());
    Put16(out, 2, 1);
    Put16(out, 4, static_cast<std::uint32_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& [picture, data] = images[i];
        std::size_t entry = 6 + 16 * i;
        // Sizes have only one byte here; 256 would be stored as 0, which is how the format writes
        // it.
        out[entry] = std::byte(picture.width & 0xFF);
        out[entry + 1] = std::byte(picture.height & 0xFF);
        Put16(out, entry + 4, 1);
        Put16(out, entry + 6, static_cast<std::uint32_t>(picture.bits));
        Put32(out, entry + 8, static_cast<std::uint32_t>(data.size()));
        // Must be read before the insert below: the present end of the file is where this image
        // will begin. With two images the first offset is 6 + 32 = 38.
        Put32(out, entry + 12, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// The colours of a bitmap, read back through a memory context.
std::vector<COLORREF> ReadBack(HBITMAP bitmap, int width, int height) {
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    std::vector<COLORREF> colours;
    // Row by row from the top, so the pixel (x, y) is at y * width + x whatever the stored
    // orientation was.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) colours.push_back(GetPixel(memory, x, y));
    }
    // A bitmap cannot be deleted while it is selected into a context, and the callers go on to
    // delete it.
    SelectObject(memory, old);
    DeleteDC(memory);
    return colours;
}

using PictureTest = GdiTest;

// All sixteen entries differ, so a wrongly decoded index shows up as a wrong colour.
const std::vector<COLORREF> kSixteen = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// One depth with two functions of the same coordinates: what the encoder writes and what GetPixel
// must give back. They differ where the value is an index or uses another channel layout.
struct DepthCase {
    int bits;
    std::vector<COLORREF> palette;
    std::function<std::uint32_t(int, int)> pixel;  // as stored
    std::function<COLORREF(int, int)> expected;    // as shown
};

// Each picture goes through both loaders in both orientations. Being 5 pixels wide, its rows end
// in padding at all depths but 32 bits, so a wrong row stride would shift the second and third
// rows.
TEST_F(PictureTest, BitmapsOfEveryDepthReadBackBothWaysUp) {
    // The rows hold 0 to 4, 3 to 7 and 6 to 10, so a picture turned upside down does not compare
    // equal.
    auto index = [](int x, int y) { return static_cast<std::uint32_t>((x + 3 * y) % 16); };
    const DepthCase cases[] = {
        {1,
         {RGB(255, 0, 0), RGB(0, 0, 255)},
         [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 2); },
         [](int x, int y) { return (x + y) % 2 ? RGB(0, 0, 255) : RGB(255, 0, 0); }},
        {4, kSixteen, index, [&](int x, int y) { return kSixteen[index(x, y)]; }},
        {8, kSixteen, index, [&](int x, int y) { return kSixteen[index(x, y)]; }},
        // 5-5-5: 31 is full, 16 is 132 of 255.
        {16,
         {},
         [](int x, int y) { return static_cast<std::uint32_t>(x == y ? 0x7C00 : (16 << 5) | 31); },
         [](int x, int y) { return x == y ? RGB(255, 0, 0) : RGB(0, 132, 255); }},
        {24,
         {},
         [](int x, int y) { return RGB(x * 40, y * 70, 200); },
         [](int x, int y) { return RGB(x * 40, y * 70, 200); }},
        // 32 bits: the fourth byte is not used by a bitmap.
        {32,
         {},
         [](int x, int y) {
             // The top byte is neither 0 nor 255, so it would be noticed if it were blended or
             // mixed into a colour.
             return 0x12000000u | (std::uint32_t(x * 40) << 16) | (y * 70u << 8) | 9u;
         },
         [](int x, int y) { return RGB(x * 40, y * 70, 9); }},
    };
    for (const DepthCase& c : cases) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bits) +
                         (topDown ? " bits, top-down" : " bits, bottom-up"));
            Picture picture{5, 3, c.bits, c.palette, c.pixel};
            Bytes file = BmpFile(picture, topDown);
            Bytes dib = PackedDib(picture, topDown);
            // Both bitmaps are made before the body first runs, and each pass deletes its own.
            for (HBITMAP bitmap :
                 {device::CreateBitmapFromBmpFile(file), device::CreateBitmapFromPackedDib(dib)}) {
                ASSERT_NE(bitmap, nullptr);
                BITMAP info{};
                // GetObjectW returns the number of bytes it filled in, so the whole structure is
                // expected.
                ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
                EXPECT_EQ(info.bmWidth, 5);
                // The height is positive for the top-down form too, although the header stored -3.
                EXPECT_EQ(info.bmHeight, 3);
                std::vector<COLORREF> shown = ReadBack(bitmap, 5, 3);
                for (int y = 0; y < 3; ++y) {
                    for (int x = 0; x < 5; ++x) {
                        EXPECT_EQ(shown[static_cast<std::size_t>(y * 5 + x)], c.expected(x, y))
                            << x << "," << y;
                    }
                }
                EXPECT_TRUE(DeleteObject(bitmap));
            }
        }
    }
}

// `damage` overwrites fields in place at fixed offsets, so it needs a complete file to work on.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
};

// Starts from a file that loads and spoils it one way at a time. Offsets are those of the file: 10
// is the start of the bits, 14 the header size, 18 the width, 22 the height, 26 the planes, 28 the
// depth, 30 the compression and 46 the colours in use.
TEST_F(PictureTest, DamagedBitmapsAreRefused) {
    Picture picture{7, 4, 8, kSixteen, [](int x, int y) { return std::uint32_t((x * y) % 16); }};
    const Bytes good = BmpFile(picture, false);
    // The intact file must load first; otherwise the refusals below would prove nothing about the
    // damage.
    HBITMAP fine = device::CreateBitmapFromBmpFile(good);
    ASSERT_NE(fine, nullptr);
    EXPECT_TRUE(DeleteObject(fine));
    const DamageCase cases[] = {
        {"not BM", [](Bytes& b) { b[0] = std::byte('X'); }},
        {"header size 20", [](Bytes& b) { Put32(b, 14, 20); }},
        {"header larger than the file", [](Bytes& b) { Put32(b, 14, 900); }},
        {"width 0", [](Bytes& b) { Put32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-7)); }},
        {"height 0", [](Bytes& b) { Put32(b, 22, 0); }},
        {"lowest height", [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
        {"huge", [](Bytes& b) { Put32(b, 18, 1u << 30); }},
        {"more rows than data", [](Bytes& b) { Put32(b, 22, 40); }},
        {"two planes", [](Bytes& b) { Put16(b, 26, 2); }},
        {"7 bits a pixel", [](Bytes& b) { Put16(b, 28, 7); }},
        {"run lengths top-down",
         [](Bytes& b) {
             // The height is made negative with its true size kept, so the row order and the
             // compression are what clash, not the amount of data.
             Put32(b, 22, static_cast<std::uint32_t>(-4));
             Put32(b, 30, 1);
         }},
        {"run lengths at 24 bits",
         [](Bytes& b) {
             Put16(b, 28, 24);
             Put32(b, 30, 1);
         }},
        {"bit fields at 8 bits", [](Bytes& b) { Put32(b, 30, 3); }},
        {"300 colours at 8 bits", [](Bytes& b) { Put32(b, 46, 300); }},
        {"bits beyond the end", [](Bytes& b) { Put32(b, 10, 0x7FFFFFF0u); }},
        {"bits inside the header", [](Bytes& b) { Put32(b, 10, 20); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        c.damage(bad);
        // Cleared so that the error left by the preceding case cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(device::CreateBitmapFromBmpFile(bad), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    // Every truncation is refused, in both forms.
    Bytes dib = PackedDib(picture, true);
    // From the empty file up to one byte short. Rows of 7 pixels take 8 bytes, so the longest cut
    // lacks nothing but a padding byte and must still be refused.
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_EQ(device::CreateBitmapFromBmpFile(std::span(good.data(), length)), nullptr)
            << length;
    }
    for (std::size_t length = 0; length < dib.size(); ++length) {
        EXPECT_EQ(device::CreateBitmapFromPackedDib(std::span(dib.data(), length)), nullptr)
            << length;
    }
}

// `runs` is the compressed data placed after the colour table. Only the bottom row differs between
// the cases; the top row is 1, 2, 3, 4 in both.
struct RunLengthCase {
    const char* name;
    int bits;
    std::vector<std::uint8_t> runs;
    std::vector<int> bottomRow;  // colour table indices
};

TEST_F(PictureTest, RunLengthBitmapsDecodeAndEndWhereTheyShould) {
    // 4 x 2, bottom row first: a run of four, the end of the line, then the top row: three
    // literal indices 1, 2, 3 and a run of one 4, and the end of the picture.
    const RunLengthCase cases[] = {
        {"RLE8", 8, {4, 9, 0, 0, 0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {9, 9, 9, 9}},
        {"RLE4", 4, {4, 0x9A, 0, 0, 0, 3, 0x12, 0x30, 1, 0x40, 0, 1}, {9, 10, 9, 10}},
    };
    for (const RunLengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the header and the colour table of this picture are wanted, so the pixel function
        // is a placeholder.
        Picture header{4, 2, c.bits, kSixteen, [](int, int) { return 0u; }};
        Bytes dib = PackedDib(header, false);
        // Cuts off the uncompressed rows, leaving 40 + 64 = 104 bytes for the runs to follow.
        dib.resize(40 + kSixteen.size() * 4);
        // Compression 1 is RLE8 and 2 is RLE4, and each must match the depth.
        Put32(dib, 16, c.bits == 8 ? 1 : 2);
        // In RLE8 the three literals 1, 2, 3 need a zero byte to end on an even count. In RLE4
        // they fill 0x12 0x30, already two bytes. The RLE4 run 4, 0x9A alternates its two halves:
        // 9, 10, 9, 10.
        for (std::uint8_t byte : c.runs) dib.push_back(std::byte(byte));
        HBITMAP bitmap = device::CreateBitmapFromPackedDib(dib);
        ASSERT_NE(bitmap, nullptr);
        std::vector<COLORREF> shown = ReadBack(bitmap, 4, 2);
        const int topRow[] = {1, 2, 3, 4};
        for (std::size_t x = 0; x < 4; ++x) {
            // The top row comes first in `shown`, although its runs come last in the data.
            EXPECT_EQ(shown[x], kSixteen[topRow[x]]) << x;
            EXPECT_EQ(shown[4 + x], kSixteen[c.bottomRow[x]]) << x;
        }
        EXPECT_TRUE(DeleteObject(bitmap));
        // Without its end-of-picture escape the data is refused.
        Bytes cut(dib.begin(), dib.end() - 2);
        EXPECT_EQ(device::CreateBitmapFromPackedDib(cut), nullptr);
    }
}

// A 24-bit icon image of one colour whose left `clearColumns` columns are transparent.
Bytes SolidIconImage(int size, COLORREF colour, int clearColumns) {
    // Transparent columns are black as well as masked. The mask keeps the ground there and XOR
    // with 0 leaves it unchanged; elsewhere the mask clears the ground and XOR puts in the colour.
    Picture picture{size, size, 24, {}, [&](int x, int) { return x < clearColumns ? 0u : colour; }};
    return PackedDib(picture, false, 2, [&](int x, int) { return x < clearColumns ? 1 : 0; });
}

// Counts exact matches only, so a pixel blended at an edge would make the total too small.
int CountColour(const TestSurface& surface, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) n += surface.At(x, y) == colour;
    }
    return n;
}

// The size asked for, and the colour and side length of the image that should be chosen for it.
struct NearestCase {
    int cx, cy;
    COLORREF chosen;
    int size;
};

TEST_F(PictureTest, IcoFilesGiveTheNearestImageDrawnThroughItsMask) {
    constexpr COLORREF kGround = RGB(128, 128, 128);
    constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
    // These two fill only the directory entries; the image data is built separately, which is why
    // they have no pixel function.
    Picture small{16, 16, 24, {}, nullptr}, large{32, 32, 24, {}, nullptr};
    Bytes file =
        IcoFile({{small, SolidIconImage(16, kRed, 4)}, {large, SolidIconImage(32, kBlue, 8)}});
    // 20 is 4 away from 16 but 12 from 32, so the small image is taken. 48 exceeds both and gets
    // the large one, and 0 x 0 gets the small one.
    const NearestCase cases[] = {
        {16, 16, kRed, 16},  {32, 32, kBlue, 32}, {20, 20, kRed, 16},
        {30, 28, kBlue, 32}, {48, 48, kBlue, 32}, {0, 0, kRed, 16},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + " x " + std::to_string(c.cy));
        HICON icon = device::CreateIconFromIcoFile(file, c.cx, c.cy);
        ASSERT_NE(icon, nullptr);
        TestSurface surface(40, 40, kGround);
        // With a width and height of 0 and no DI_DEFAULTSIZE flag the icon keeps its own size. The
        // larger one ends at 34 x 35, inside the surface.
        EXPECT_TRUE(DrawIconEx(surface.dc(), 2, 3, icon, 0, 0, 0, nullptr, DI_NORMAL));
        // A quarter of the columns show the ground through the mask.
        EXPECT_EQ(CountColour(surface, c.chosen), c.size * c.size * 3 / 4);
        EXPECT_EQ(surface.At(2, 3), kGround);
        EXPECT_EQ(surface.At(2 + c.size - 1, 3 + c.size - 1), c.chosen);
        // The first column past the icon, which shows that it was not drawn wider than its image.
        EXPECT_EQ(surface.At(2 + c.size, 3), kGround);
        // Stretched to 24 x 24 with the default size flag off.
        TestSurface stretched(40, 40, kGround);
        EXPECT_TRUE(DrawIconEx(stretched.dc(), 0, 0, icon, 24, 24, 0, nullptr, DI_NORMAL));
        // Both images are clear in a quarter of their columns, so 6 of 24 stay clear and 18 are
        // filled, 432 pixels in all.
        EXPECT_EQ(CountColour(stretched, c.chosen), 24 * 18);
        EXPECT_TRUE(DestroyIcon(icon));
        // The handle is gone after the first call, so destroying it again must fail.
        EXPECT_FALSE(DestroyIcon(icon));
    }
}

// The flags under test and the colour each half of the icon must leave on the ground.
struct DrawFlagCase {
    const char* name;
    UINT flags;
    COLORREF clearPart;  // where the mask shows the screen
    COLORREF solidPart;  // where the image is
};

// The left four columns are clear and the right four solid, sampled at (1, 1) and (6, 6). The mask
// alone blackens the solid part. The image alone is XORed with the ground: 0x40 ^ 0x0F = 0x4F,
// 0x80 ^ 0xF0 = 0x70, 0xC0 ^ 0x33 = 0xF3.
TEST_F(PictureTest, DrawIconExAppliesTheMaskAndTheImageAsAsked) {
    constexpr COLORREF kGround = RGB(0x40, 0x80, 0xC0);
    constexpr COLORREF kColour = RGB(0x0F, 0xF0, 0x33);
    HICON icon = device::CreateIconFromIconImage(SolidIconImage(8, kColour, 4));
    ASSERT_NE(icon, nullptr);
    const DrawFlagCase cases[] = {
        {"normal", DI_NORMAL, kGround, kColour},
        {"mask only", DI_MASK, kGround, RGB(0, 0, 0)},
        {"image only (XOR)", DI_IMAGE, kGround, RGB(0x40 ^ 0x0F, 0x80 ^ 0xF0, 0xC0 ^ 0x33)},
    };
    for (const DrawFlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new surface for each case, because the result depends on the ground already there.
        TestSurface surface(8, 8, kGround);
        EXPECT_TRUE(DrawIconEx(surface.dc(), 0, 0, icon, 0, 0, 0, nullptr, c.flags));
        EXPECT_EQ(surface.At(1, 1), c.clearPart);
        EXPECT_EQ(surface.At(6, 6), c.solidPart);
    }
    EXPECT_TRUE(DestroyIcon(icon));
}

// A PNG of `size` pixels, half opaque red and half transparent, written by cairo.
Bytes PngImage(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgba(cairo, 1, 0, 0, 1);
    // A new ARGB32 surface starts fully transparent, so the columns left of size / 2 stay clear.
    // The width size - size / 2 reaches the right edge for odd sizes too.
    cairo_rectangle(cairo, size / 2, 0, size - size / 2, size);
    cairo_fill(cairo);
    cairo_destroy(cairo);
    Bytes out;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<Bytes*>(closure);
            // Cairo may deliver the file in several pieces, so each is appended to the vector
            // passed as the closure.
            for (unsigned int i = 0; i < length; ++i) bytes->push_back(std::byte(data[i]));
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    return out;
}

TEST_F(PictureTest, IconsWithAlphaAreBlended) {
    constexpr COLORREF kGround = RGB(0, 0, 200);
    // A 32-bit DIB image: opaque green, half-transparent white, fully transparent columns.
    Picture picture{6, 2, 32, {}, [](int x, int) -> std::uint32_t {
                        if (x < 2) return 0xFF00FF00u;
                        // The colour is stored at full strength, not already multiplied by its
                        // alpha.
                        if (x < 4) return 0x80FFFFFFu;
                        return 0x00000000u;
                    }};
    // The mask is 0 throughout, which on its own would make the whole icon opaque; any
    // transparency has to come from the alpha.
    HICON dibIcon =
        device::CreateIconFromIconImage(PackedDib(picture, false, 2, [](int, int) { return 0; }));
    HICON pngIcon = device::CreateIconFromIconImage(PngImage(8));
    ASSERT_NE(dibIcon, nullptr);
    ASSERT_NE(pngIcon, nullptr);
    TestSurface surface(8, 8, kGround);
    EXPECT_TRUE(DrawIconEx(surface.dc(), 0, 0, dibIcon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(surface.At(0, 0), RGB(0, 255, 0));
    COLORREF half = surface.At(2, 0);
    // An alpha of 0x80 is about half: red is 255 * 128 / 255 = 128 and blue is 128 + 200 * 127 /
    // 255, about 228. The margin of 2 leaves room for rounding.
    EXPECT_NEAR(GetRValue(half), 128, 2);
    EXPECT_NEAR(GetBValue(half), 228, 2);
    // Black with alpha 0 under an opaque mask: the ground shows only if the alpha is used.
    EXPECT_EQ(surface.At(5, 0), kGround);
    TestSurface png(8, 8, kGround);
    EXPECT_TRUE(DrawIconEx(png.dc(), 0, 0, pngIcon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(png.At(1, 1), kGround);
    EXPECT_EQ(png.At(6, 6), RGB(255, 0, 0));
    EXPECT_TRUE(DestroyIcon(dibIcon));
    EXPECT_TRUE(DestroyIcon(pngIcon));
}

// With one image the directory entry is at 6 and the image at 22. So 6 + 8 is the entry's data
// length, 6 + 12 its offset, and 22 + 8 the height in the image's own header, which counts the
// mask rows too.
TEST_F(PictureTest, DamagedIconsAreRefused) {
    Picture small{16, 16, 24, {}, nullptr};
    const Bytes good = IcoFile({{small, SolidIconImage(16, RGB(1, 2, 3), 0)}});
    HICON fine = device::CreateIconFromIcoFile(good, 16, 16);
    ASSERT_NE(fine, nullptr);
    DestroyIcon(fine);
    const DamageCase cases[] = {
        {"not an icon directory", [](Bytes& b) { Put16(b, 2, 2); }},
        {"no images", [](Bytes& b) { Put16(b, 4, 0); }},
        {"more entries than the file holds", [](Bytes& b) { Put16(b, 4, 500); }},
        {"image beyond the end", [](Bytes& b) { Put32(b, 6 + 12, 0x7FFFFFFFu); }},
        {"image larger than the file", [](Bytes& b) { Put32(b, 6 + 8, 0x7FFFFFFFu); }},
        {"image inside the directory", [](Bytes& b) { Put32(b, 6 + 12, 2); }},
        {"odd image height", [](Bytes& b) { Put32(b, 22 + 8, 31); }},
        {"no room for the mask", [](Bytes& b) { Put32(b, 22 + 8, 64); }},
        {"damaged PNG",
         [](Bytes& b) {
             // The signature replaces the start of the DIB header, so the data announces a PNG but
             // no valid PNG follows.
             const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
             for (int i = 0; i < 8; ++i) b[22 + i] = std::byte(signature[i]);
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        c.damage(bad);
        SetLastError(0);
        EXPECT_EQ(device::CreateIconFromIcoFile(bad, 16, 16), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    // The last mask row uses 2 of its 4 bytes, so the longest cuts lose only padding and must be
    // refused as well.
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_EQ(device::CreateIconFromIcoFile(std::span(good.data(), length), 16, 16), nullptr)
            << length;
    }
}

TEST_F(PictureTest, StretchBltTakesTheNearestSourcePixel) {
    // A 4 x 2 source: columns red, green, blue, white.
    const COLORREF columns[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    Picture picture{4, 2, 24, {}, [&](int x, int) { return columns[x]; }};
    HBITMAP bitmap = device::CreateBitmapFromPackedDib(PackedDib(picture, false));
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The fill of 9, 9, 9 is none of the source colours, so a pixel the stretch missed is noticed.
    TestSurface grown(8, 4, RGB(9, 9, 9)), shrunk(2, 1, RGB(9, 9, 9)), mirrored(4, 2, RGB(9, 9, 9));
    EXPECT_TRUE(StretchBlt(grown.dc(), 0, 0, 8, 4, memory, 0, 0, 4, 2, SRCCOPY));
    for (int x = 0; x < 8; ++x) {
        // Doubling the width repeats each column: targets 0 and 1 show source 0, targets 2 and 3
        // show source 1.
        EXPECT_EQ(grown.At(x, 0), columns[x / 2]) << x;
        EXPECT_EQ(grown.At(x, 3), columns[x / 2]) << x;
    }
    EXPECT_TRUE(StretchBlt(shrunk.dc(), 0, 0, 2, 1, memory, 0, 0, 4, 2, SRCCOPY));
    // At half the size the centre of target 0 falls at 0.5 * 2 = 1 and that of target 1 at 1.5 * 2
    // = 3, so columns 1 and 3 are taken, without averaging.
    EXPECT_EQ(shrunk.At(0, 0), columns[1]);
    EXPECT_EQ(shrunk.At(1, 0), columns[3]);
    // A negative width runs leftwards from x = 3 and covers columns 3 down to 0, which mirrors the
    // picture.
    EXPECT_TRUE(StretchBlt(mirrored.dc(), 3, 0, -4, 2, memory, 0, 0, 4, 2, SRCCOPY));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mirrored.At(x, 1), columns[3 - x]) << x;
    // The bitmap has to leave the context before it is deleted, and both must be gone before
    // TearDown counts the remaining objects.
    SelectObject(memory, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
}

}  // namespace
