// Focus and activation within one process: the order of WM_KILLFOCUS and WM_SETFOCUS, the
// WM_ACTIVATE sequence whenever the active window changes, activation moving back to the
// owner, and SetForegroundWindow with and without its owned pop-ups.
#include "device/user.h"
#include "user_fixture.h"

namespace {

class FocusTest : public UserTest {};

std::vector<Received> FocusAndActivation() {
    return Only({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
}

TEST_F(FocusTest, KillFocusGoesToTheOldWindowBeforeSetFocusToTheNew) {
    HWND top = Create(u"top", WS_POPUP | WS_VISIBLE);
    HWND first = Create(u"a", WS_CHILD | WS_VISIBLE, top, 1);
    HWND second = Create(u"b", WS_CHILD | WS_VISIBLE, top, 2);
    SetFocus(first);
    Log().clear();
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(FocusAndActivation(), (std::vector<Received>{{first, WM_KILLFOCUS, W(second), 0},
                                                           {second, WM_SETFOCUS, W(first), 0}}));
    Log().clear();
    EXPECT_EQ(SetFocus(second), second);  // no change, no messages
    EXPECT_EQ(SetFocus(nullptr), second);
    EXPECT_EQ(FocusAndActivation(), (std::vector<Received>{{second, WM_KILLFOCUS, 0, 0}}));
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FocusTest, ChangingTheActiveWindowSendsWmActivateToBothThenMovesTheFocus) {
    HWND a = Create(u"a", WS_POPUP | WS_VISIBLE);
    HWND b = Create(u"b", WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), b);
    Log().clear();
    EXPECT_EQ(SetActiveWindow(a), b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(FocusAndActivation(),
              (std::vector<Received>{{b, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), L(a)},
                                     {a, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), L(b)},
                                     {b, WM_KILLFOCUS, W(a), 0},
                                     {a, WM_SETFOCUS, W(b), 0}}));
}

TEST_F(FocusTest, AClickActivatesWithWaClickActive) {
    HWND a = Create(u"a", WS_POPUP | WS_VISIBLE);
    HWND control = Create(u"c", WS_CHILD | WS_VISIBLE, a, 1);
    HWND b = Create(u"b", WS_POPUP | WS_VISIBLE);
    Log().clear();
    ASSERT_TRUE(device::ClickActivate(control));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(Only({WM_ACTIVATE}),
              (std::vector<Received>{{b, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), L(a)},
                                     {a, WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), L(b)}}));
    DestroyWindow(b);
    EXPECT_FALSE(device::ClickActivate(b));
}

TEST_F(FocusTest, FocusOnAControlOfAnInactiveWindowActivatesItFirst) {
    HWND a = Create(u"a", WS_POPUP | WS_VISIBLE);
    HWND control = Create(u"c", WS_CHILD | WS_VISIBLE, a, 1);
    HWND b = Create(u"b", WS_POPUP | WS_VISIBLE);
    Log().clear();
    SetFocus(control);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), control);
    EXPECT_EQ(FocusAndActivation(),
              (std::vector<Received>{{b, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), L(a)},
                                     {a, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), L(b)},
                                     {b, WM_KILLFOCUS, W(a), 0},
                                     {a, WM_SETFOCUS, W(b), 0},
                                     {a, WM_KILLFOCUS, W(control), 0},
                                     {control, WM_SETFOCUS, W(a), 0}}));
}

// Remembers the focus at deactivation, as the main window does.
HWND focusAtDeactivation = nullptr;
LRESULT CALLBACK SavingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) focusAtDeactivation = GetFocus();
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(FocusTest, ClosingAnOwnedPopupReactivatesTheOwner) {
    RegisterOnce(u"Saving", SavingProc);
    HWND main = Create(u"main", WS_POPUP | WS_VISIBLE, nullptr, 0, u"Saving");
    HWND row = Create(u"row", WS_CHILD | WS_VISIBLE, main, 1015);
    SetFocus(row);
    focusAtDeactivation = nullptr;
    HWND box = Create(u"box", WS_POPUP | WS_VISIBLE, main);
    EXPECT_EQ(focusAtDeactivation, row);  // still on the row when the owner hears of it
    EXPECT_EQ(GetActiveWindow(), box);
    Log().clear();
    DestroyWindow(box);
    EXPECT_EQ(GetActiveWindow(), main);
    std::vector<Received> toMain;
    for (const Received& r : Only({WM_ACTIVATE})) {
        if (r.window == main) toMain.push_back(r);
    }
    EXPECT_EQ(toMain,
              (std::vector<Received>{{main, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), L(box)}}));
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(FocusTest, HidingTheActiveWindowActivatesTheFrontmostOther) {
    HWND back = Create(u"back", WS_POPUP | WS_VISIBLE);
    HWND hidden = Create(u"hidden", WS_POPUP);
    HWND disabled = Create(u"disabled", WS_POPUP | WS_VISIBLE | WS_DISABLED);
    HWND front = Create(u"front", WS_POPUP | WS_VISIBLE);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(disabled, nullptr);
    ShowWindow(front, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), back);  // neither hidden nor disabled windows take it
    ShowWindow(back, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

// A window in front that never takes the activation (a soft-key bar) is passed over: closing a
// window with no owner gives the activation back to the window behind the bar.
TEST_F(FocusTest, ClosingTheActiveWindowPassesOverAWindowThatNeverActivates) {
    HWND main = Create(u"main", WS_POPUP | WS_VISIBLE);
    HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, u"Recording", u"bar", WS_POPUP, 0, 0, 100, 20,
                               main, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    ShowWindow(bar, SW_SHOWNOACTIVATE);
    HWND dialog = Create(u"dialog", WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), main);
    DestroyWindow(bar);
}

TEST_F(FocusTest, DisablingTheFocusedControlTakesTheFocusAway) {
    HWND top = Create(u"top", WS_POPUP | WS_VISIBLE);
    HWND control = Create(u"c", WS_CHILD | WS_VISIBLE, top, 1);
    SetFocus(control);
    Log().clear();
    EnableWindow(control, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(FocusAndActivation(), (std::vector<Received>{{control, WM_KILLFOCUS, 0, 0}}));
}

TEST_F(FocusTest, ForegroundWithBitZeroActivatesTheLastActiveOwnedPopup) {
    HWND main = Create(u"Quorvel", WS_POPUP | WS_VISIBLE);
    HWND dialog = Create(u"Options", WS_POPUP | WS_VISIBLE, main);
    HWND other = Create(u"other", WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), other);
    struct Case {
        HWND handle;
        HWND active;
    };
    const HWND withPopups = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(main) | 1u);
    const Case cases[] = {{withPopups, dialog}, {other, other}, {main, main}, {withPopups, main}};
    // After main itself was activated last, its last active pop-up is main itself.
    for (const Case& c : cases) {
        EXPECT_TRUE(SetForegroundWindow(c.handle));
        EXPECT_EQ(GetActiveWindow(), c.active);
        EXPECT_EQ(GetForegroundWindow(), c.active);
    }
    SetActiveWindow(dialog);
    SetActiveWindow(other);
    SetForegroundWindow(withPopups);
    EXPECT_EQ(GetActiveWindow(), dialog);
    // The owner and its pop-up are now the front two, the pop-up above.
    EXPECT_EQ(GetWindow(other, GW_HWNDFIRST), dialog);
    EXPECT_EQ(GetWindow(dialog, GW_HWNDNEXT), main);
}

TEST_F(FocusTest, ShowingADisabledOwnerKeepsItsModalPopupActive) {
    // A second launch shows the main window and raises it while a message box it owns is
    // open: the owner is disabled, so the message box stays (or becomes) the active window.
    HWND main = Create(u"Quorvel", WS_POPUP | WS_VISIBLE);
    HWND box = Create(u"box", WS_POPUP | WS_VISIBLE, main);
    EnableWindow(main, FALSE);
    HWND other = Create(u"other", WS_POPUP | WS_VISIBLE);
    ShowWindow(main, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), box);
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(main) | 1u));
    EXPECT_EQ(GetActiveWindow(), box);
    DestroyWindow(other);
    EnableWindow(main, TRUE);
    DestroyWindow(box);
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(FocusTest, ForegroundFailsForUnknownWindows) {
    HWND window = Create(u"w");
    DestroyWindow(window);
    EXPECT_FALSE(SetForegroundWindow(window));
    EXPECT_EQ(SetActiveWindow(window), nullptr);
    EXPECT_EQ(SetFocus(window), nullptr);
}

}  // namespace
