// Menus: the item operations as a table of steps over one popup, and TrackPopupMenuEx driven by
// keys from inside its own loop, with a grayed item refused.
#include <functional>

#include "device/user.h"
#include "user_fixture.h"

namespace {

// The ids differ across both menus because a search by command also goes into sub-menus: kDeep is
// found starting from the outer popup.
enum : UINT { kNew = 40057, kClear = 40056, kReset = 40017, kDeep = 40070, kExit = 40055 };

// New Message, Clear Messages, separator, Reset, More > (Deep), Exit.
struct Menus {
    HMENU popup = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    Menus() {
        // The order of these calls fixes the positions used in the tests: New 0, Clear 1,
        // separator 2, Reset 3, More 4, Exit 5.
        AppendMenuW(popup, MF_STRING, kNew, u"New Message");
        AppendMenuW(popup, MF_STRING, kClear, u"Clear Messages");
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(popup, MF_STRING, kReset, u"Reset Counter");
        AppendMenuW(more, MF_STRING, kDeep, u"Deep");
        // With MF_POPUP the id argument carries the sub-menu's handle. From here the outer menu
        // owns it: DestroyMenu on the outer menu or DeleteMenu on this item destroys it, while
        // RemoveMenu only detaches it.
        AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"More");
        AppendMenuW(popup, MF_STRING, kExit, u"Exit");
    }
};

using MenuTest = UserTest;

TEST_F(MenuTest, ItemOperationsStepByStep) {
    Menus m;
    // The -1 that these functions return on failure, seen as UINT, so one expected type serves
    // every step.
    const UINT none = 0xFFFFFFFFu;
    struct Step {
        const char* what;
        std::function<UINT()> run;
        UINT expected;
    };
    // Later rows rely on earlier ones. Removing Exit leaves 5 items and removing More leaves 4;
    // More returns at 3 and is deleted, then New goes and Clear moves to 0. EnableMenuItem and
    // CheckMenuItem answer the state before the call, so graying an enabled item expects
    // MF_ENABLED. The state of a popup item holds its flags in the low byte and its item count
    // above them: one item gives 1 << 8.
    const Step steps[] = {
        {"count", [&] { return UINT(GetMenuItemCount(m.popup)); }, 6},
        {"id by position", [&] { return GetMenuItemID(m.popup, 0); }, kNew},
        {"separator's id", [&] { return GetMenuItemID(m.popup, 2); }, 0},
        {"popup has no id", [&] { return GetMenuItemID(m.popup, 4); }, none},
        {"no such position", [&] { return GetMenuItemID(m.popup, 6); }, none},
        {"sub menu", [&] { return UINT(GetSubMenu(m.popup, 4) == m.more); }, 1},
        {"no sub menu", [&] { return UINT(GetSubMenu(m.popup, 0) == nullptr); }, 1},
        {"gray by command",
         [&] { return UINT(EnableMenuItem(m.popup, kClear, MF_BYCOMMAND | MF_GRAYED)); },
         MF_ENABLED},
        {"grayed state", [&] { return GetMenuState(m.popup, kClear, MF_BYCOMMAND); }, MF_GRAYED},
        {"enable again",
         [&] { return UINT(EnableMenuItem(m.popup, kClear, MF_BYCOMMAND | MF_ENABLED)); },
         MF_GRAYED},
        {"disable by position",
         [&] { return UINT(EnableMenuItem(m.popup, 1, MF_BYPOSITION | MF_DISABLED)); }, MF_ENABLED},
        {"previous state disabled",
         [&] { return UINT(EnableMenuItem(m.popup, 1, MF_BYPOSITION | MF_ENABLED)); }, MF_DISABLED},
        {"command inside a popup", [&] { return UINT(EnableMenuItem(m.popup, kDeep, MF_GRAYED)); },
         MF_ENABLED},
        {"its state", [&] { return GetMenuState(m.more, 0, MF_BYPOSITION); }, MF_GRAYED},
        {"no such command", [&] { return UINT(EnableMenuItem(m.popup, 12345, MF_GRAYED)); }, none},
        {"no such position", [&] { return UINT(EnableMenuItem(m.popup, 6, MF_BYPOSITION)); }, none},
        {"popup state: flags and count", [&] { return GetMenuState(m.popup, 4, MF_BYPOSITION); },
         MF_POPUP | (1u << 8)},
        {"check", [&] { return CheckMenuItem(m.popup, kReset, MF_CHECKED); }, MF_UNCHECKED},
        {"checked", [&] { return GetMenuState(m.popup, kReset, MF_BYCOMMAND) & MF_CHECKED; },
         MF_CHECKED},
        {"remove by command", [&] { return UINT(RemoveMenu(m.popup, kExit, MF_BYCOMMAND)); }, TRUE},
        {"removed", [&] { return UINT(GetMenuItemCount(m.popup)); }, 5},
        {"remove it again", [&] { return UINT(RemoveMenu(m.popup, kExit, MF_BYCOMMAND)); }, FALSE},
        {"a popup cannot hold itself",
         [&] {
             // The sub-menu already sits inside the popup, so accepting this would close a cycle
             // that a recursive walk could never leave.
             return UINT(
                 AppendMenuW(m.more, MF_POPUP, reinterpret_cast<UINT_PTR>(m.popup), u"loop"));
         },
         FALSE},
        {"delete inside a popup", [&] { return UINT(DeleteMenu(m.popup, kDeep, MF_BYCOMMAND)); },
         TRUE},
        {"deleted there", [&] { return UINT(GetMenuItemCount(m.more)); }, 0},
        {"remove the popup item", [&] { return UINT(RemoveMenu(m.popup, 4, MF_BYPOSITION)); },
         TRUE},
        {"its menu lives on", [&] { return UINT(GetMenuItemCount(m.more)); }, 0},
        {"insert it back before Reset",
         [&] {
             // By command, the second argument names the item to insert before. Reset is at 3, so
             // More takes 3 and Reset moves to 4.
             return UINT(InsertMenuW(m.popup, kReset, MF_BYCOMMAND | MF_POPUP,
                                     reinterpret_cast<UINT_PTR>(m.more), u"More"));
         },
         TRUE},
        {"now at 3", [&] { return UINT(GetSubMenu(m.popup, 3) == m.more); }, 1},
        {"delete it by position", [&] { return UINT(DeleteMenu(m.popup, 3, MF_BYPOSITION)); },
         TRUE},
        {"its menu is gone", [&] { return UINT(GetMenuItemCount(m.more)); }, none},
        {"remove by position", [&] { return UINT(RemoveMenu(m.popup, 0, MF_BYPOSITION)); }, TRUE},
        {"the rest moved up", [&] { return GetMenuItemID(m.popup, 0); }, kClear},
        {"destroy", [&] { return UINT(DestroyMenu(m.popup)); }, TRUE},
        {"destroyed", [&] { return UINT(GetMenuItemCount(m.popup)); }, none},
        {"twice", [&] { return UINT(DestroyMenu(m.popup)); }, FALSE},
    };
    // The lambdas run only here, in table order. A failed step does not stop the loop, so one
    // wrong result can make later steps fail as well.
    for (const Step& step : steps) EXPECT_EQ(step.run(), step.expected) << step.what;
}

TEST_F(MenuTest, DestroyingAMenuDestroysItsPopups) {
    Menus m;
    WCHAR text[8];
    // The limit of 6 includes the terminating null, so 5 characters of "Clear Messages" are
    // copied; the limit cuts the text, not the larger buffer.
    EXPECT_EQ(GetMenuStringW(m.popup, kClear, text, 6, MF_BYCOMMAND), 5);
    EXPECT_EQ(std::u16string(text), u"Clear");
    // A null buffer asks for the length only.
    EXPECT_EQ(GetMenuStringW(m.popup, 4, nullptr, 0, MF_BYPOSITION), 4);
    ASSERT_TRUE(DestroyMenu(m.popup));
    EXPECT_EQ(GetMenuItemCount(m.more), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

// ---- TrackPopupMenuEx ------------------------------------------------------------------------

struct Tracked {
    std::vector<WPARAM> keys;  // pressed from inside the popup's loop
    std::vector<std::pair<HMENU, LPARAM>> initialised;
    std::vector<int> popupsShownAtInit;  // popup windows already visible at each WM_INITMENUPOPUP
    bool popupVisible = false;
    HWND focusInside = nullptr;
    // Starts as TRUE so that a FALSE afterwards proves the nested call was made and refused.
    BOOL nestedResult = TRUE;
    bool quit = false;
    HMENU destroy = nullptr;  // destroyed from inside the loop
    std::vector<int> taps;    // at these client y of the popup (-1: on the owner instead)
    bool focusAfterTap = false;
};
// Global because the window procedure has no other way to reach the running test.
Tracked tracked;
HWND owner = nullptr;

// WM_USER is the script: Track posts it before the popup opens, so the popup's own loop dispatches
// it and everything below happens while the menu is up. WM_INITMENUPOPUP edits the menu just
// before it shows.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    if (message == WM_INITMENUPOPUP) {
        const auto menu = reinterpret_cast<HMENU>(wParam);
        tracked.initialised.push_back({menu, lParam});
        int shown = 0;
        // FindWindowW gives only the first match, and GetWindow then steps through windows of
        // every class, so the class name is tested again for each.
        for (HWND popup = FindWindowW(u"#32768", nullptr); popup != nullptr;
             popup = GetWindow(popup, GW_HWNDNEXT)) {
            WCHAR name[8] = {};
            GetClassNameW(popup, name, 8);
            shown += std::u16string(name) == u"#32768" && IsWindowVisible(popup) ? 1 : 0;
        }
        tracked.popupsShownAtInit.push_back(shown);
        // Clear is grayed and Exit removed when the outer menu opens, which makes More the last
        // item. Neither id is in the sub-menu, so both calls fail there and change nothing, as
        // does removing Exit a second time.
        EnableMenuItem(menu, kClear, MF_BYCOMMAND | MF_GRAYED);
        RemoveMenu(menu, kExit, MF_BYCOMMAND);
        return 0;
    }
    if (message == WM_USER) {
        HWND popup = FindWindowW(u"#32768", nullptr);
        tracked.popupVisible = popup != nullptr && IsWindowVisible(popup);
        tracked.focusInside = GetFocus();
        tracked.nestedResult = TrackPopupMenuEx(CreatePopupMenu(), 0, 0, 0, window, nullptr);
        if (tracked.quit) PostQuitMessage(3);
        // Done before any input is queued, so the loop finds the menu gone before it reads a key.
        if (tracked.destroy != nullptr) DestroyMenu(tracked.destroy);
        // Taps are queued ahead of the keys, so a case that has both is tapped first. Nothing
        // queued here is handled until this procedure returns to the popup's loop.
        for (int y : tracked.taps) {
            HWND target = y < 0 ? window : popup;
            device::QueueInputMessage(target, WM_LBUTTONDOWN, 1, MAKELPARAM(10, y));
            device::QueueInputMessage(target, WM_LBUTTONUP, 0, MAKELPARAM(10, y));
        }
        if (!tracked.taps.empty()) {
            device::ClickActivate(popup);  // what a tap on the screen does first
            tracked.focusAfterTap = GetFocus() == tracked.focusInside;
        }
        // Keys are addressed to the owner because the popup never has the focus; its loop acts on
        // them all the same.
        for (WPARAM key : tracked.keys) {
            device::QueueInputMessage(window, WM_KEYDOWN, key, 0);
            device::QueueInputMessage(window, WM_KEYUP, key, 0);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class TrackPopupMenuTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        RegisterOnce(u"MenuOwner", OwnerProc);
        owner = Create(u"owner", WS_POPUP | WS_VISIBLE, nullptr, 0, u"MenuOwner");
        field_ = Create(u"field", WS_CHILD | WS_VISIBLE, owner, 7);
        // With the focus on a child, a popup that took it would be noticed.
        SetFocus(field_);
        // The global outlives each test, so the script and records of an earlier one are dropped
        // before the body fills in its own.
        tracked = {};
    }

    // Tracks the menu with the keys pressed once its loop runs.
    BOOL Track(std::vector<WPARAM> keys, UINT flags = TPM_RETURNCMD) {
        tracked.keys = std::move(keys);
        // TrackPopupMenuEx does not return until the popup closes, so the script has to be waiting
        // in the queue beforehand.
        PostMessageW(owner, WM_USER, 0, 0);
        return TrackPopupMenuEx(menus_.popup, flags | TPM_BOTTOMALIGN, 0, 294, owner, nullptr);
    }

    // Shared by all Track calls of one test, so Clear stays grayed and Exit stays removed from the
    // first call on.
    Menus menus_;
    HWND field_ = nullptr;
};

TEST_F(TrackPopupMenuTest, KeysChooseAndAGrayedItemIsRefused) {
    struct Case {
        std::vector<WPARAM> keys;
        UINT chosen;
    };
    // The highlight starts on New. Down stops on the grayed Clear but skips the separator, so the
    // next Down reaches Reset. Up from New wraps to More, where Return or Right opens the sub-menu
    // with Deep highlighted; Left closes it again with More highlighted, and one Up from there is
    // Reset.
    const Case cases[] = {
        {{VK_RETURN}, kNew},
        {{VK_DOWN, VK_RETURN, VK_ESCAPE}, 0},                // Clear is grayed: stays open
        {{VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN}, kReset},  // the separator is skipped
        {{VK_UP, VK_RETURN, VK_RETURN}, kDeep},              // wraps to More, opens it
        {{VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, kReset},
        {{VK_UP, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, 0},  // Back closes one level at a time
        {{VK_ESCAPE}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<UINT>(Track(c.keys)), c.chosen);
        EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << "the popup window is gone";
        MSG left;
        // With TPM_RETURNCMD the choice is only returned, so no WM_COMMAND may be waiting.
        EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    }
    EXPECT_TRUE(tracked.popupVisible);
    EXPECT_EQ(tracked.focusInside, field_) << "the popup takes no focus";
    EXPECT_EQ(tracked.nestedResult, FALSE) << "one popup at a time";
}

TEST_F(TrackPopupMenuTest, OwnerIsToldBeforeEachLevelShowsAndGetsTheCommand) {
    // Three Downs reach More, Return opens it and two Escapes close both levels. Without
    // TPM_RETURNCMD the result is TRUE although nothing was chosen.
    EXPECT_EQ(Track({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE}, 0), TRUE);
    ASSERT_EQ(tracked.initialised.size(), 2u);
    // The low word is the item's position in its parent menu: 0 for the outer menu, 4 for More.
    EXPECT_EQ(tracked.initialised[0], std::make_pair(menus_.popup, MAKELPARAM(0, FALSE)));
    EXPECT_EQ(tracked.initialised[1], std::make_pair(menus_.more, MAKELPARAM(4, FALSE)));
    // Each level is announced before its own window shows: none, then only the first level's.
    EXPECT_EQ(tracked.popupsShownAtInit, (std::vector<int>{0, 1}));
    Log().clear();
    EXPECT_EQ(Track({VK_DOWN, VK_DOWN, VK_RETURN}, 0), TRUE);
    MSG message;
    // The command is posted, so the owner gets it only once it is taken from the queue. A single
    // message is dispatched, so it has to be the first one waiting.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&message);
    EXPECT_EQ(Only({WM_COMMAND}), (std::vector<Received>{{owner, WM_COMMAND, kReset, 0}}));
}

TEST_F(TrackPopupMenuTest, AQuitMessageEndsTheLoopAndIsLeftForTheOuterOne) {
    tracked.quit = true;
    // The queued Return would have chosen New; 0 shows that the quit is met first.
    EXPECT_EQ(Track({VK_RETURN}), 0);
    MSG message;
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(TrackPopupMenuTest, TapsChooseAndATapElsewhereDismisses) {
    // Rows at 96 dpi: New 0-19, Clear 20-39 (grayed), separator 40-46, Reset 47-66, More 67-86.
    struct Case {
        std::vector<int> taps;
        std::vector<WPARAM> keys;
        UINT chosen;
    };
    // 57 lies in Reset's rows 47-66 and 5 in New's 0-19. After 30 and 43 the popup is still open,
    // so it takes an Escape to end the call. A tap at 30 moves the highlight to Clear, and Down
    // then skips the separator to Reset.
    const Case cases[] = {
        {{57}, {}, kReset},
        {{5}, {}, kNew},
        {{30, 43}, {VK_ESCAPE}, 0},            // the grayed item and the separator choose nothing
        {{30}, {VK_DOWN, VK_RETURN}, kReset},  // a tap highlights what it touches
        {{-1}, {VK_RETURN}, 0},                // elsewhere: the popup closes, no command
    };
    for (const Case& c : cases) {
        // Track replaces only the keys, so the taps are set beforehand.
        tracked.taps = c.taps;
        EXPECT_EQ(static_cast<UINT>(Track(c.keys)), c.chosen) << c.taps.front();
        EXPECT_TRUE(tracked.focusAfterTap) << "a tap on the popup takes no focus";
        MSG left;  // keys the popup left unread (and paint) go their usual way
        while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&left);
    }
}

TEST_F(TrackPopupMenuTest, AMenuDestroyedWhileShownEndsTheLoop) {
    tracked.destroy = menus_.popup;
    // On their own these keys would leave the popup open on the grayed Clear, so the call returns
    // only because the menu is gone.
    EXPECT_EQ(Track({VK_DOWN, VK_RETURN}), 0);
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
}

// Track passes the owner window, so its steps are repeated here with the child. Two Downs from New
// reach Reset whether or not Clear is grayed.
TEST_F(TrackPopupMenuTest, AControlCanOwnThePopup) {
    tracked.keys = {VK_DOWN, VK_DOWN, VK_RETURN};
    PostMessageW(owner, WM_USER, 0, 0);
    EXPECT_EQ(
        static_cast<UINT>(TrackPopupMenuEx(menus_.popup, TPM_RETURNCMD, 10, 10, field_, nullptr)),
        kReset);
}

// One bad handle per call, the menu first and then the window. Each last error is read at once,
// before another call can replace it.
TEST_F(TrackPopupMenuTest, RefusesWhatItCannotTrack) {
    EXPECT_FALSE(TrackPopupMenuEx(reinterpret_cast<HMENU>(0x1234), 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(TrackPopupMenuEx(menus_.popup, 0, 0, 0, reinterpret_cast<HWND>(0x5670), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
