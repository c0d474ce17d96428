// What the popup menu looks like on the device's screen, at 96 and 192 dpi: the highlighted
// item on dark blue, a grayed item's text in gray, a normal item's in black, separators as a
// gray line. The screen is composed while the popup's own loop runs.
#include <algorithm>
#include <string>

#include "device/display.h"
#include "device/user.h"
#include "user_fixture.h"

namespace {

struct Look {
    bool taken = false;
    device::ScreenImage screen;
    RECT frame{};
};
Look look;

LRESULT CALLBACK LookOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) {
        EnableMenuItem(reinterpret_cast<HMENU>(wParam), 2, MF_BYCOMMAND | MF_GRAYED);
        return 0;
    }
    if (message == WM_USER) {
        HWND popup = FindWindowW(u"#32768", nullptr);
        if (popup != nullptr) {
            UpdateWindow(popup);
            GetWindowRect(popup, &look.frame);
            look.screen = device::ComposeScreen();
            look.taken = true;
        }
        device::QueueInputMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The darkest channel value among the pixels of a row band of the popup.
int Darkest(const Look& shot, int top, int bottom) {
    int darkest = 255;
    for (int y = top; y < bottom; ++y) {
        for (int x = shot.frame.left + 1; x < shot.frame.right - 1; ++x) {
            const std::uint32_t pixel = shot.screen.at(x, y);
            darkest = std::min({darkest, Channel(pixel, 0), Channel(pixel, 8), Channel(pixel, 16)});
        }
    }
    return darkest;
}

class PopupMenuLookTest : public UserTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        setup_.profile = GetParam();
        UserTest::SetUp();
    }
};

TEST_P(PopupMenuLookTest, HighlightGrayedAndSeparatorShow) {
    RegisterOnce(u"LookOwner", LookOwnerProc);
    HWND owner = Create(u"owner", WS_POPUP | WS_VISIBLE, nullptr, 0, u"LookOwner");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"New Message");
    AppendMenuW(menu, MF_STRING, 2, u"Clear Messages");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 3, u"Reset Counter");
    look = {};
    PostMessageW(owner, WM_USER, 0, 0);
    const int bottom = GetSystemMetrics(SM_CYSCREEN) / 2;
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN, 0, bottom, owner, nullptr),
              0);
    ASSERT_TRUE(look.taken);

    const int dpi = GetSystemMetrics(SM_CXICON) * 96 / 32;
    const int item = 20 * dpi / 96;
    const int separator = 7 * dpi / 96;
    const int top = look.frame.top + 1;
    EXPECT_EQ(look.frame.bottom, bottom);
    EXPECT_EQ(look.frame.bottom - look.frame.top, 3 * item + separator + 2);
    EXPECT_EQ(look.screen.at(look.frame.left + 2, top + item / 2), 0xFF000080u) << "highlight";
    EXPECT_EQ(look.screen.at(look.frame.left + 2, top + item + item / 2), 0xFFFFFFFFu);
    const int grayed = Darkest(look, top + item, top + 2 * item);
    EXPECT_GE(grayed, 0x70) << "grayed text is gray";
    EXPECT_LE(grayed, 0x90) << "grayed text is there";
    EXPECT_LE(Darkest(look, top + 2 * item + separator, top + 3 * item + separator), 0x30)
        << "normal text is black";
    EXPECT_EQ(look.screen.at(look.frame.left + item, top + 2 * item + separator / 2), 0xFF808080u)
        << "separator line";
    DestroyMenu(menu);
}

INSTANTIATE_TEST_SUITE_P(Densities, PopupMenuLookTest,
                         ::testing::Values("smartphone5", "smartphone5-192"));

}  // namespace
