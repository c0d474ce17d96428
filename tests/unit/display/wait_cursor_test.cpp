// The wait cursor on the composed screen: drawn while the foreground process has it set and
// shown, gone when the counter drops or the arrow comes back; at 96 and 192 dpi.
#include <gtest/gtest.h>

#include "device/display.h"
#include "temp_device_test.h"
#include "windows.h"

namespace {

// One white window fills the screen, and a single pixel where the ring's top dot belongs tells
// whether the wait cursor is drawn. The test changes the cursor shape and the show counter one at
// a time, so each condition is seen to matter by itself. The profile parameter is stored before
// the base SetUp runs, which lets the same steps run at each density.
class WaitCursorTest : public test_support::TempDeviceTest,
                       public ::testing::WithParamInterface<const char*> {
  protected:
    WaitCursorTest()
        : TempDeviceTest({.prefix = "quorvel-wait-cursor", .process = u"\\Windows\\wait.exe"}) {}
    void SetUp() override {
        setup_.profile = GetParam();
        TempDeviceTest::SetUp();
    }
};

TEST_P(WaitCursorTest, ShowsWhileSetAndShown) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"Plain";
    RegisterClassW(&wc);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExW(0, u"Plain", u"plain", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    UpdateWindow(window);
    // An icon is 32 pixels wide at 96 dpi, so a width of 64 means 192 dpi.
    const int dpi = GetSystemMetrics(SM_CXICON) * 96 / 32;
    // The dot stands 12 pixels above the centre at 96 dpi and 24 at 192; adding 48 rounds to
    // nearest.
    const int ringTop = height / 2 - (12 * dpi + 48) / 96;  // the first, darkest dot
    // Composes afresh on every call, so each check sees the current cursor state.
    const auto centre = [&] { return device::ComposeScreen().at(width / 2, ringTop); };
    const std::uint32_t white = 0xFFFFFFFFu, dark = 0xFF1040A0u;

    EXPECT_EQ(centre(), white);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(centre(), white) << "set but not shown";
    ShowCursor(TRUE);
    EXPECT_EQ(centre(), dark);
    const device::ScreenImage shot = device::ComposeScreen();
    EXPECT_EQ(shot.at(width / 2, height / 2), white) << "a ring, not a disc";
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(centre(), white) << "the arrow is not drawn";
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ShowCursor(FALSE);
    EXPECT_EQ(centre(), white);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Densities, WaitCursorTest,
                         ::testing::Values("smartphone5", "smartphone5-192"));

}  // namespace
