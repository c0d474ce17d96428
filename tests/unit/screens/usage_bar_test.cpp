// The usage bar's picture: a progress bar control subclassed with the bar's procedure, given a
// range and a position, painted on a device and read back pixel by pixel against the picture
// composed here from its parts - the white ground, the green share with its exclusive right
// edge, and the percentage at the top, centred.
#include "screens/usage_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "commctrl.h"
#include "device/gdi.h"
#include "temp_device.h"
#include "windows.h"

namespace {

// Paints a subclassed progress bar on a test device and holds every client pixel against a picture
// drawn separately with plain GDI calls. The fixture creates a fresh parent and bar for each test;
// the painting test then sets range and position, forces a paint, reads the pixels back and
// finally compares the count of live GDI objects with the one taken at set-up. A further test puts
// the subclass on a window of another class to watch messages pass through and the old procedure
// return. The last suite needs no window and measures the font height on three device profiles.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

struct BarCase {
    const char* name;
    // Wider than 16 bits on purpose: the wide_range case uses 70000, which the older PBM_SETRANGE
    // message could not carry.
    int maximum, position;
    int greenRight;  // the first column that is not green; 0: none is
    std::u16string text;
};

void PrintTo(const BarCase& c, std::ostream* out) {
    *out << c.name;
}

class UsageBarTest : public ::testing::TestWithParam<BarCase> {
  protected:
    // A failed assertion here returns at once and skips the test body, but TearDown still runs, so
    // the handles start as null and are only filled in order: device, parent, bar.
    void SetUp() override {
        device_.emplace(test_support::DeviceSetup{"quorvel-usage-bar", "smartphone5",
                                                  u"\\Program Files\\Quorvel\\Quorvel.exe"});
        ASSERT_TRUE(device_->ok()) << device_->error();
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
        // Registers the msctls_progress32 class; without it the creation of the bar below would
        // fail.
        ASSERT_TRUE(InitCommonControlsEx(&controls));
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"UsageBarTestParent";
        RegisterClassW(&wc);
        parent_ = CreateWindowExW(0, u"UsageBarTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                                  100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // 226 x 12 with the border: a client area of 224 x 10, as on the main window.
        bar_ = CreateWindowExW(0, u"msctls_progress32", u"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | PBS_SMOOTH, 8, 20, 226, 12,
                               parent_, nullptr, nullptr, nullptr);
        ASSERT_NE(bar_, nullptr);
        // Taken after both windows exist and before the subclass is installed, so the comparison
        // at the end of the painting test covers only what subclassing, painting and the test's
        // own drawing leave behind.
        baseline_ = device::LiveGdiObjects();
    }

    // Destroying the parent destroys the bar with it. The queue is emptied next, and the device
    // goes last because the window and message calls before it still need it.
    void TearDown() override {
        if (parent_ != nullptr) DestroyWindow(parent_);
        MSG drained;
        while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
        device_.reset();
    }

    // The bar's client pixels as painted.
    std::vector<COLORREF> BarPixels(int width, int height) const {
        std::vector<COLORREF> pixels;
        HDC dc = GetDC(bar_);
        // Rows go in one after another, so pixel (x, y) lands at y * width + x; at a width of 224,
        // column 1 of row 1 is entry 225. Expected fills its vector in the same order, which lets
        // the two be compared whole.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
        }
        ReleaseDC(bar_, dc);
        return pixels;
    }

    // The picture the bar should show, composed in a memory context.
    static std::vector<COLORREF> Expected(int width, int height, int greenRight,
                                          const std::u16string& text) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with the memory context: a new memory context holds
        // a monochrome bitmap, and a bitmap made from it would lose the green.
        HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ replaced = SelectObject(memory, picture);
        RECT all{0, 0, width, height};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH green = CreateSolidBrush(kGreen);
        // Right and bottom are exclusive. With a height of 10 and greenRight of 54 this fills
        // columns 0 to 53 in rows 1 to 8, leaving a white line above and below; with greenRight 0
        // the rectangle is empty and nothing is filled.
        RECT fill{0, 1, greenRight, height - 1};
        FillRect(memory, &fill, green);
        DeleteObject(green);
        // One row taller than the picture at each end: for a height of 10 it runs from -1 to 11.
        // With no vertical centring flag, the text starts at that upper edge.
        RECT textRect{0, -1, width, height + 1};
        DrawPointText(memory, text.c_str(), &textRect, -8, FW_NORMAL, 0, DT_CENTER | DT_SINGLELINE);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(memory, x, y));
        }
        // The bitmap has to leave the context before it can be deleted. A leak here would also
        // count against the bar, since the live objects are compared after this function has run.
        SelectObject(memory, replaced);
        DeleteObject(picture);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return pixels;
    }

    std::optional<test_support::TempDevice> device_;
    HWND parent_ = nullptr;
    HWND bar_ = nullptr;
    int baseline_ = 0;
};

TEST_P(UsageBarTest, PaintsTheShareInGreenWithThePercentageOverIt) {
    const BarCase& c = GetParam();
    SubclassUsageBar(bar_);
    SendMessageW(bar_, PBM_SETRANGE32, 0, c.maximum);
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(c.position), 0);
    // FALSE asks for the upper limit, which shows that 70000 arrived uncut before any pixel is
    // judged by it.
    ASSERT_EQ(SendMessageW(bar_, PBM_GETRANGE, FALSE, 0), c.maximum);
    // Invalidating and then updating paints within this call, so the pixels can be read without
    // running a message loop.
    InvalidateRect(bar_, nullptr, TRUE);
    UpdateWindow(bar_);
    RECT client{};
    GetClientRect(bar_, &client);
    // The expected edges in the case table are worked out for a width of 224, so another client
    // size would make the pixel checks meaningless; the test stops here instead.
    ASSERT_EQ(client.right, 224);
    ASSERT_EQ(client.bottom, 10);
    const int w = client.right, h = client.bottom;
    const std::vector<COLORREF> painted = BarPixels(w, h);
    const auto at = [&](int x, int y) { return painted[static_cast<std::size_t>(y * w + x)]; };
    // Where no text can reach (the left and right quarters), the parts themselves.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // With a width of 224 this skips columns 56 to 167 and checks 0 to 55 and 168 to 223.
            // The edge at 54 falls inside the checked part; the edge at 111 is left to the
            // whole-picture comparison.
            if (x >= w / 4 && x < w - w / 4) continue;
            const bool green = y >= 1 && y < h - 1 && x < c.greenRight;
            EXPECT_EQ(at(x, y), green ? kGreen : kWhite) << "at " << x << ", " << y;
        }
    }
    for (int y = 0; y < h; ++y) EXPECT_EQ(at(w - 1, y), kWhite) << "last column, row " << y;
    // The whole picture, the text included.
    EXPECT_EQ(painted, Expected(w, h, c.greenRight, c.text));
    // Some text really stands there: dark pixels in the middle.
    int dark = 0;
    for (COLORREF pixel : painted) dark += GetRValue(pixel) < 100 && GetBValue(pixel) < 100;
    EXPECT_GT(dark, 5);
    EXPECT_EQ(device::LiveGdiObjects(), baseline_);
}

// The edge is the width times the share, less 1, truncated: full gives 224 - 1 = 223, so column
// 223 stays white even at 100%, and wide_range gives 112 - 1 = 111. For one_message the result is
// -0.552, which truncates to 0. The zero_range case has no share to divide out and must still show
// 0.0% with no green.
INSTANTIATE_TEST_SUITE_P(
    Shares, UsageBarTest,
    ::testing::Values(BarCase{"quarter", 500, 123, 54, u"24.6%"},  // 224 x 0.246 - 1 = 54.104
                      BarCase{"nothing", 500, 0, 0, u"0.0%"},
                      BarCase{"one_message", 500, 1, 0, u"0.2%"},  // 224 x 0.002 - 1 truncates to 0
                      BarCase{"full", 500, 500, 223, u"100.0%"},
                      BarCase{"wide_range", 70000, 35000, 111, u"50.0%"},
                      BarCase{"zero_range", 0, 0, 0, u"0.0%"}));

LRESULT CALLBACK OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A value the default procedure would not give for WM_APP, so receiving 77 proves that the
    // message reached this procedure.
    if (message == WM_APP) return 77;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(UsageBarTest, PassesOtherMessagesOnAndPutsTheOwnProcedureBackAtDestroy) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnProc;
    wc.lpszClassName = u"UsageBarTestOwn";
    RegisterClassW(&wc);
    HWND plain = CreateWindowExW(0, u"UsageBarTestOwn", u"", WS_CHILD, 0, 0, 10, 10, parent_,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    SubclassUsageBar(plain);
    EXPECT_EQ(GetWindowLongPtrW(plain, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(UsageBarProc));
    // The window class has no background brush, so the default handling would return 0; the 1
    // comes from the subclass, which claims the erase for itself even with no device context
    // given.
    EXPECT_EQ(SendMessageW(plain, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessageW(plain, WM_APP, 0, 0), 77);
    // Sent by hand so that the window outlives the message and its procedure can still be read;
    // after DestroyWindow the handle would be invalid.
    SendMessageW(plain, WM_DESTROY, 0, 0);
    EXPECT_EQ(GetWindowLongPtrW(plain, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(OwnProc));
    DestroyWindow(plain);
}

struct FontCase {
    const char* profile;
    int height;  // 8 points at the profile's dots per inch, truncated
};

void PrintTo(const FontCase& c, std::ostream* out) {
    *out << c.profile;
}

class PointFontTest : public ::testing::TestWithParam<FontCase> {};

// Each case builds its own device, because the profile sets the dots per inch that the screen
// context reports. The size goes in as -8, while the description gives a positive height in
// pixels.
TEST_P(PointFontTest, ScalesWithTheContextsDotsPerInchAlone) {
    test_support::TempDevice device(
        {"quorvel-point-font", GetParam().profile, u"\\Program Files\\Quorvel\\Quorvel.exe"});
    ASSERT_TRUE(device.ok()) << device.error();
    HDC screen = GetDC(nullptr);
    HFONT font = CreatePointFont(screen, -8, FW_NORMAL);
    device::FontDescription description;
    ASSERT_TRUE(device::DescribeFont(font, &description));
    EXPECT_EQ(description.face, u"Nina");
    EXPECT_EQ(description.height, GetParam().height);
    EXPECT_EQ(description.weight, FW_NORMAL);
    EXPECT_FALSE(description.underline);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
}

// A point is 1/72 inch, so 8 points at 131 dots per inch are 8 x 131 / 72 = 14.56, cut to 14, and
// at 192 they are 21.33, cut to 21. Rounding would turn the 14 into 15.
INSTANTIATE_TEST_SUITE_P(Densities, PointFontTest,
                         ::testing::Values(FontCase{"smartphone5", 10},
                                           FontCase{"smartphone5-131", 14},
                                           FontCase{"smartphone5-192", 21}));

}  // namespace
