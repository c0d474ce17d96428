// The shell's title bar on the composed screen: the profile's caption height, the foreground
// window's title at the left, the device clock at the right, a long title kept clear of the
// clock; at 96, 131 and 192 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "device/display.h"
#include "temp_device_test.h"
#include "windows.h"

namespace {

constexpr std::uint32_t kWindow = 0xFFFFFFFFu;

// The columns of the bar holding anything but the bar's colour, as [first, last]; -1 when none.
struct Ink {
    int first = -1, last = -1, top = -1, bottom = -1;
};

Ink InkIn(const device::ScreenImage& image, int bar, int from, int to) {
    Ink ink;
    for (int y = 0; y < bar; ++y) {
        for (int x = from; x < to; ++x) {
            if (image.at(x, y) == device::kTitleBarBackground) continue;
            ink.first = ink.first < 0 ? x : std::min(ink.first, x);
            ink.last = std::max(ink.last, x);
            ink.top = ink.top < 0 ? y : std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

class TitleBarTest : public test_support::TempDeviceTest,
                     public ::testing::WithParamInterface<const char*> {
  protected:
    TitleBarTest()
        : TempDeviceTest({.prefix = "quorvel-title-bar", .process = u"\\Windows\\title.exe"}) {}
    void SetUp() override {
        setup_.profile = GetParam();
        TempDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"Titled";
        RegisterClassW(&wc);
        width_ = GetSystemMetrics(SM_CXSCREEN);
        bar_ = GetSystemMetrics(SM_CYCAPTION);
        SetClock(10, 20);
    }
    void TearDown() override {
        for (HWND window : windows_) DestroyWindow(window);
        UnregisterClassW(u"Titled", nullptr);
        TempDeviceTest::TearDown();
    }

    // A window below the bar, as wide as the screen, in front and painted.
    HWND Show(LPCWSTR title) {
        HWND window = CreateWindowExW(0, u"Titled", title, WS_POPUP | WS_VISIBLE, 0, bar_, width_,
                                      GetSystemMetrics(SM_CYSCREEN) - bar_, nullptr, nullptr,
                                      nullptr, nullptr);
        windows_.push_back(window);
        SetForegroundWindow(window);
        UpdateWindow(window);
        return window;
    }
    void SetClock(WORD hour, WORD minute) {
        device().FreezeClock(SYSTEMTIME{2027, 1, 2, 12, hour, minute, 0, 0});
    }
    // The ink of the title (the left two thirds) and of the clock (the right third).
    Ink Title(const device::ScreenImage& image) const {
        return InkIn(image, bar_, 0, width_ * 2 / 3);
    }
    Ink Clock(const device::ScreenImage& image) const {
        return InkIn(image, bar_, width_ * 2 / 3, width_);
    }
    // The bar's margin: 4 pixels at 96 dpi.
    static int Margin() {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return (4 * dpi + 48) / 96;
    }
    std::vector<std::uint32_t> Bar(const device::ScreenImage& image) const {
        return {image.pixels.begin(), image.pixels.begin() + bar_ * width_};
    }

    int width_ = 0, bar_ = 0;
    std::vector<HWND> windows_;
};

TEST_P(TitleBarTest, HasTheCaptionHeightAndNothingBelowIt) {
    Show(u"Inbox");
    const device::ScreenImage image = device::ComposeScreen();
    for (int y = 0; y < bar_; ++y) {
        ASSERT_EQ(image.at(0, y), device::kTitleBarBackground) << "row " << y;
        ASSERT_EQ(image.at(width_ - 1, y), device::kTitleBarBackground) << "row " << y;
    }
    for (int x = 0; x < width_; ++x) ASSERT_EQ(image.at(x, bar_), kWindow) << "column " << x;
    // The text is white and stands within the bar.
    const Ink title = Title(image);
    ASSERT_GE(title.first, 0);
    EXPECT_GT(title.top, 0);
    EXPECT_LT(title.bottom, bar_ - 1);
    std::uint32_t brightest = 0;
    for (std::uint32_t pixel : Bar(image)) {
        brightest = std::max(brightest,
                             std::min({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF}));
    }
    EXPECT_GE(brightest, 0xF0u) << "white text";
}

TEST_P(TitleBarTest, ShowsTheForegroundTitleAtTheLeftAndTheClockAtTheRight) {
    HWND inbox = Show(u"Inbox");
    HWND messages = Show(u"Messages and more");
    const Ink longer = Title(device::ComposeScreen());
    SetForegroundWindow(inbox);
    const device::ScreenImage shot = device::ComposeScreen();
    const Ink title = Title(shot), clock = Clock(shot);
    ASSERT_GE(title.first, 0) << "no title";
    ASSERT_GE(clock.first, 0) << "no clock";
    EXPECT_NEAR(title.first, Margin(), 2);
    EXPECT_NEAR(clock.last, width_ - 1 - Margin(), 2);
    EXPECT_GT(longer.last, title.last + 20) << "the title follows the foreground window";

    // The clock shows the device's time: another minute, other pixels; the same, the same.
    SetClock(11, 47);
    const device::ScreenImage later = device::ComposeScreen();
    SetClock(10, 20);
    const device::ScreenImage again = device::ComposeScreen();
    EXPECT_NE(Bar(later), Bar(shot));
    EXPECT_EQ(Bar(again), Bar(shot));

    // Without a visible foreground window the bar holds the clock alone.
    ShowWindow(inbox, SW_HIDE);
    ShowWindow(messages, SW_HIDE);
    const device::ScreenImage home = device::ComposeScreen();
    EXPECT_EQ(Title(home).first, -1);
    EXPECT_GE(Clock(home).first, 0);
    EXPECT_EQ(home.at(width_ / 2, bar_ + 10), device::kHomeBackground);
}

TEST_P(TitleBarTest, ALongTitleStopsShortOfTheClock) {
    const device::ScreenImage alone = device::ComposeScreen();  // no window: the clock alone
    const int clockLeft = InkIn(alone, bar_, 0, width_).first;
    ASSERT_GT(clockLeft, width_ / 2);
    Show(u"A window title far too long to stand in the bar beside the clock");
    const device::ScreenImage image = device::ComposeScreen();
    EXPECT_GT(InkIn(image, bar_, 0, clockLeft).last, width_ / 2) << "the title takes its room";
    // From a margin before the clock on, the bar is as the clock alone leaves it.
    for (int y = 0; y < bar_; ++y) {
        for (int x = clockLeft - Margin(); x < width_; ++x) {
            ASSERT_EQ(image.at(x, y), alone.at(x, y)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, TitleBarTest,
                         ::testing::Values("smartphone5", "smartphone5-131", "smartphone5-192"));

}  // namespace
