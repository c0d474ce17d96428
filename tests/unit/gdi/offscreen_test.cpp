// A picture composed in a memory context and copied to a window's context in one step, as a
// control that paints without flicker does: white ground, a coloured fill, centred text in a
// font made for the screen's density, one BitBlt; at every density of the device.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace {

using OffScreenTest = GdiTest;

struct DensityCase {
    const char* profile;
    int width;
    int height;
};

// Text ink: dark in every channel (the green fill is not).
bool Ink(COLORREF c) {
    return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

TEST_F(OffScreenTest, APictureComposedOffScreenArrivesWhole) {
    const DensityCase cases[] = {
        {"smartphone5", 224, 12}, {"smartphone5-131", 224, 16}, {"pocketpc5-192", 448, 24}};
    constexpr COLORREF kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255);
    for (const DensityCase& c : cases) {
        SCOPED_TRACE(c.profile);
        UseProfile(c.profile);
        TestSurface window(c.width, c.height, RGB(255, 0, 255));
        HDC screen = window.dc();
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP picture = CreateCompatibleBitmap(screen, c.width, c.height);
        HGDIOBJ oldBitmap = SelectObject(memory, picture);
        RECT client{0, 0, c.width, c.height};
        FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        int fillRight = static_cast<int>(c.width * 0.246 - 1.0);
        RECT fill{0, 1, fillRight, c.height - 1};
        HBRUSH green = CreateSolidBrush(kGreen);
        FillRect(memory, &fill, green);
        DeleteObject(green);
        LOGFONTW log{};
        log.lfHeight = -8 * GetDeviceCaps(memory, LOGPIXELSY) / 72;
        log.lfWeight = FW_NORMAL;
        std::memcpy(log.lfFaceName, u"Nina", sizeof(u"Nina"));
        HFONT font = CreateFontIndirectW(&log);
        HGDIOBJ oldFont = SelectObject(memory, font);
        RECT textRect{0, -1, c.width, c.height + 1};
        EXPECT_GT(DrawTextW(memory, u"24.6%", -1, &textRect, DT_CENTER | DT_SINGLELINE), 0);
        SelectObject(memory, oldFont);
        DeleteObject(font);
        EXPECT_TRUE(BitBlt(screen, 0, 0, c.width, c.height, memory, 0, 0, SRCCOPY));
        SelectObject(memory, oldBitmap);
        EXPECT_TRUE(DeleteObject(picture));
        EXPECT_TRUE(DeleteDC(memory));
        window.Keep(std::string("offscreen_") + c.profile);

        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(window.At(x, 0), kWhite) << "top row, x " << x;
            EXPECT_EQ(window.At(x, c.height - 1), kWhite) << "bottom row, x " << x;
        }
        for (int y = 1; y < c.height - 1; ++y) {
            EXPECT_EQ(window.At(0, y), kGreen) << "first column, y " << y;
            EXPECT_EQ(window.At(c.width - 1, y), kWhite) << "last column, y " << y;
            EXPECT_EQ(window.At(fillRight, y), kWhite) << "just right of the fill, y " << y;
        }
        // The text stands centred across the picture and inside it.
        int left = c.width, right = -1;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (!Ink(window.At(x, y))) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        ASSERT_GE(right, 0) << "no text";
        EXPECT_NEAR((left + right + 1) / 2, c.width / 2, 2);
    }
}

}  // namespace
