// The mobile shell on a screen built like the program's: SHInitDialog's full-screen size on
// every profile, the soft-key bar from resources, its keys' commands and popup by key and by
// touch, Back with and without the override, SHSendBackToFocusWindow in an edit, the back
// navigation, and the injected failures.
#include "device/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aygshell.h"
#include "device/input.h"
#include "device/profile.h"
#include "device/user.h"
#include "shell_test_ids.h"
#include "temp_device_test.h"
#include "windows.h"

namespace {

std::vector<UINT> commands;
std::vector<LPARAM> hotKeys;
std::vector<HMENU> popupsOpened;
std::vector<int> popupTaps;   // rows of the open popup to tap, -1 beside it (Pocket PC)
std::vector<UINT> popupKeys;  // keys pressed once the popup is open

// Taps the rows asked for once the popup is open (its loop dispatches WM_APP).
void TapPopupRows() {
    HWND popup = FindWindowW(u"#32768", nullptr);
    ASSERT_NE(popup, nullptr);
    RECT client{};
    GetClientRect(popup, &client);
    const int row = client.bottom / 3;  // the test menu's popup: three items, no separator
    for (int tapped : popupTaps) {
        POINT at{client.right / 2, tapped * row + row / 2};
        if (tapped >= 0) ClientToScreen(popup, &at);
        if (tapped < 0) at = {120, 100};  // on the dialog
        EXPECT_TRUE(device::TapScreen(at.x, at.y));
    }
}

INT_PTR CALLBACK ScreenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:  // commands only, not the notifications of the dialog's own controls
            if (GetParent(reinterpret_cast<HWND>(lParam)) != dialog)
                commands.push_back(LOWORD(wParam));
            return TRUE;
        case WM_HOTKEY:
            hotKeys.push_back(lParam);
            return TRUE;
        case WM_INITMENUPOPUP:
            popupsOpened.push_back(reinterpret_cast<HMENU>(wParam));
            if (!popupTaps.empty() || !popupKeys.empty()) PostMessageW(dialog, WM_APP, 0, 0);
            return TRUE;
        case WM_APP:
            if (!popupTaps.empty()) TapPopupRows();
            for (UINT key : popupKeys) {
                device::QueueInputMessage(nullptr, WM_KEYDOWN, key, 1);
                device::QueueInputMessage(nullptr, WM_KEYUP, key, 1);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

class ShellTest : public test_support::TempDeviceTest {
  protected:
    explicit ShellTest(const char* profile = "smartphone5")
        : TempDeviceTest({.prefix = "quorvel-shell",
                          .profile = profile,
                          .process = u"\\Windows\\shelltest.exe"}) {}

    void SetUp() override {
        TempDeviceTest::SetUp();
        commands.clear();
        hotKeys.clear();
        popupsOpened.clear();
        popupTaps.clear();
        popupKeys.clear();
    }

    void TearDown() override {
        if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
        Pump();
        TempDeviceTest::TearDown();
    }

    HWND OpenScreen() {
        HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_SCREEN), RT_DIALOG);
        auto* dialogTemplate =
            static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(nullptr, found)));
        dialog_ = CreateDialogIndirectParamW(nullptr, dialogTemplate, nullptr, ScreenProc, 0);
        ShowWindow(dialog_, SW_SHOW);
        return dialog_;
    }

    bool FullScreen() {
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog_, SHIDIF_SIZEDLGFULLSCREEN};
        return SHInitDialog(&info);
    }

    HWND MakeBar(UINT id = IDR_SCREEN, DWORD size = SHMENUBARINFO_PLATFORM_SIZE) {
        SHMENUBARINFO info{};
        info.cbSize = size;
        info.hwndParent = dialog_;
        info.dwFlags = SHCMBF_HMENU;
        info.nToolBarId = id;
        info.hInstRes = GetModuleHandleW(nullptr);
        return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
    }

    // A key pressed as the device's keys arrive: down, the character it may make, up.
    static void Press(UINT key) {
        device::QueueInputMessage(nullptr, WM_KEYDOWN, key, 1);
        if (key == VK_TBACK) device::QueueInputMessage(nullptr, WM_CHAR, 0x1B, 1);
        device::QueueInputMessage(nullptr, WM_KEYUP, key, 1);
    }

    void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog_ != nullptr && IsWindow(dialog_) && IsDialogMessageW(dialog_, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    static std::u16string Text(HWND window) {
        WCHAR text[64] = {};
        GetWindowTextW(window, text, 64);
        return text;
    }

    HWND dialog_ = nullptr;
};

TEST_F(ShellTest, ABarFromResourcesSitsAtTheBottomAndItsKeysSendTheirCommands) {
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    HWND bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SHFindMenuBar(dialog_), bar);
    RECT rect{};
    GetWindowRect(bar, &rect);
    EXPECT_EQ(rect.top, 320 - 26);
    EXPECT_EQ(rect.bottom, 320);
    EXPECT_EQ(rect.right - rect.left, 240);
    EXPECT_EQ(GetForegroundWindow(), dialog_);  // the bar takes no activation
    Press(VK_TSOFT1);
    Pump();
    EXPECT_EQ(commands, (std::vector<UINT>{IDM_DONE}));
}

// A soft key press arriving on its own, its release not yet there, as the device's keys come:
// the request the shell posts for it is the next message, not left waiting for more input.
TEST_F(ShellTest, ASoftKeyAloneInTheQueueIsTheNextMessage) {
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    ASSERT_NE(MakeBar(), nullptr);
    Pump();
    ASSERT_TRUE(device::SendKeyToForeground(VK_TSOFT1, true));
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&message);
    EXPECT_EQ(commands, (std::vector<UINT>{IDM_DONE}));
}

TEST_F(ShellTest, TheRightKeyDropsItsPopupAndAGrayedItemCannotBeChosen) {
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    ASSERT_NE(MakeBar(), nullptr);
    Press(VK_TSOFT2);  // opens on "First"
    Press(VK_DOWN);    // onto "Grayed"
    Press(VK_RETURN);  // refused: the popup stays
    Press(VK_DOWN);    // "Last"
    Press(VK_RETURN);
    Pump();
    ASSERT_EQ(popupsOpened.size(), 1u);
    EXPECT_EQ(commands, (std::vector<UINT>{IDM_LAST}));
}

TEST_F(ShellTest, BackClosesAnOpenPopupAndReachesNothingElse) {
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    HWND bar = MakeBar();
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    popupKeys = {VK_TBACK};
    Press(VK_TSOFT2);
    Pump();
    EXPECT_EQ(popupsOpened.size(), 1u);
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
    EXPECT_TRUE(hotKeys.empty());
    EXPECT_TRUE(commands.empty());
    Press(VK_TBACK);  // with the popup closed, Back is the bar's again
    Pump();
    EXPECT_EQ(hotKeys.size(), 1u);
}

TEST_F(ShellTest, BackDeletesInAnEditByDefaultAndReachesTheDialogWhenOverridden) {
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    HWND bar = MakeBar();
    HWND edit = GetDlgItem(dialog_, IDC_EDIT);
    SetWindowTextW(edit, u"abc");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 3, 3);
    Press(VK_TBACK);
    Pump();
    EXPECT_EQ(Text(edit), u"ab");
    EXPECT_TRUE(hotKeys.empty());
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    Press(VK_TBACK);
    Pump();
    EXPECT_EQ(Text(edit), u"ab");
    ASSERT_EQ(hotKeys.size(), 1u);
    EXPECT_EQ(HIWORD(hotKeys[0]), VK_TBACK);
    // What the dialog does with it: hand it to the focused control.
    SHSendBackToFocusWindow(WM_HOTKEY, 0, hotKeys[0]);
    EXPECT_EQ(Text(edit), u"a");
    EXPECT_TRUE(commands.empty());
}

TEST_F(ShellTest, BackNavigationBringsTheWindowBehindToTheFront) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BehindWindow";
    RegisterClassW(&wc);
    HWND behind = CreateWindowExW(0, u"BehindWindow", u"behind", WS_POPUP | WS_VISIBLE, 0, 26, 240,
                                  268, nullptr, nullptr, nullptr, nullptr);
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    ASSERT_NE(MakeBar(), nullptr);
    ASSERT_EQ(GetForegroundWindow(), dialog_);
    SHNavigateBack();
    Pump();
    EXPECT_EQ(GetForegroundWindow(), behind);
    DestroyWindow(behind);
}

TEST_F(ShellTest, MissingResourcesWrongSizesAndInjectedFaultsMakeNoBar) {
    OpenScreen();
    EXPECT_EQ(MakeBar(IDR_NO_BAR), nullptr);  // the menu alone
    EXPECT_EQ(MakeBar(999), nullptr);
    EXPECT_EQ(MakeBar(IDR_SCREEN, 20), nullptr);
    EXPECT_EQ(SHFindMenuBar(dialog_), nullptr);
    device::FailNextShellCall(device::ShellCall::CreateMenuBar);
    EXPECT_EQ(MakeBar(), nullptr);
    EXPECT_NE(MakeBar(), nullptr);  // once only
    device::FailNextShellCall(device::ShellCall::InitDialog);
    EXPECT_FALSE(FullScreen());
    EXPECT_TRUE(FullScreen());
    HWND plain = CreateWindowExW(0, u"static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    SHINITDLGINFO info{SHIDIM_FLAGS, plain, SHIDIF_SIZEDLGFULLSCREEN};
    EXPECT_FALSE(SHInitDialog(&info));
    DestroyWindow(plain);
}

// The bar by touch: a key tapped acts as its soft key; a popup item tapped is chosen, a grayed
// one refused, and a tap beside the popup closes it.
class PocketPcShellTest : public ShellTest {
  protected:
    PocketPcShellTest() : ShellTest("pocketpc5") {}
};

TEST_F(PocketPcShellTest, TappedKeysAndItemsActAsTheirKeysDo) {
    const struct {
        int x;  // on the bar
        std::vector<int> rows;
        std::vector<UINT> commands;
    } cases[] = {
        {40, {}, {IDM_DONE}},     // the left key
        {200, {2}, {IDM_LAST}},   // the right key's popup, its last item
        {200, {0}, {IDM_FIRST}},  // its first item
        {200, {1, -1}, {}},       // the grayed item: nothing; beside the popup: closed
        {200, {-1}, {}},          // closed at once
    };
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    HWND bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    RECT strip{};
    GetWindowRect(bar, &strip);
    for (const auto& tap : cases) {
        commands.clear();
        popupsOpened.clear();
        popupTaps = tap.rows;
        ASSERT_TRUE(device::TapScreen(tap.x, (strip.top + strip.bottom) / 2));
        Pump();
        EXPECT_EQ(commands, tap.commands) << "tap at " << tap.x;
        EXPECT_EQ(popupsOpened.size(), tap.rows.empty() ? 0u : 1u) << "tap at " << tap.x;
        EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
    }
    // The pen going down on one key and coming up on the other presses neither.
    commands.clear();
    popupsOpened.clear();
    device::QueueInputMessage(bar, WM_LBUTTONDOWN, 0x0001, MAKELPARAM(200, 10));  // MK_LBUTTON
    device::QueueInputMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
    Pump();
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(popupsOpened.empty());
}

// SHInitDialog on every profile: the client area is the screen less the title and soft-key bars.
class FullScreenTest : public ShellTest, public ::testing::WithParamInterface<const char*> {
  protected:
    FullScreenTest() : ShellTest(GetParam()) {}
};

TEST_P(FullScreenTest, TheClientAreaIsTheScreenLessTheTitleAndSoftKeyBars) {
    OpenScreen();
    ASSERT_TRUE(FullScreen());
    const device::Profile& profile = device::CurrentProfile();
    RECT client{};
    GetClientRect(dialog_, &client);
    EXPECT_EQ(client.right, profile.screenWidth);
    EXPECT_EQ(client.bottom,
              profile.screenHeight - profile.captionHeight - profile.softKeyBarHeight);
    POINT origin{0, 0};
    ClientToScreen(dialog_, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, profile.captionHeight);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FullScreenTest,
                         ::testing::Values("smartphone3", "smartphone4", "smartphone5",
                                           "smartphone5-131", "smartphone5-192", "pocketpc4",
                                           "pocketpc5", "unknown"));

}  // namespace
