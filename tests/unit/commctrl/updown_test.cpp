// The up-down control: range and position, its buddy's arrow keys, wrapping, the list box
// spinner, and the size it takes from its buddy.
#include "commctrl_fixture.h"

namespace {

// Tests an up-down control together with the buddy window it steps, by sending keys to the buddy
// and reading back the position, text or selection. The fixture creates the spinner without a
// buddy, and each test attaches one with UDM_SETBUDDY. The later tests open the spinner's list
// full screen, which runs its own message loop inside the key press. Their keys are therefore
// queued beforehand through a message to the parent, whose replaced window procedure presses them
// from within that loop.
class UpDownTest : public CommctrlTest {
  protected:
    // The default size of 0 by 0 leaves the control to take its size from the buddy attached
    // later.
    HWND UpDown(DWORD style, int width = 0, int height = 0) {
        return CreateWindowExW(
            0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, Parent(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(1026)), nullptr, nullptr);
    }

    // Row texts count from 1 while list indexes count from 0, so index 14 shows "15" and index 30
    // shows "31".
    HWND List(int rows) {
        HWND list = Control(u"listbox", LBS_NOTIFY, 150, 16, 1003);
        for (int i = 1; i <= rows; ++i) {
            WCHAR text[8];
            _itow(i, text, 10);
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        return list;
    }

    // Sent, not posted: the key has been handled in full when this returns, including the whole
    // life of an opened list.
    static void Press(HWND window, WPARAM key) { SendMessageW(window, WM_KEYDOWN, key, 0); }

    static std::u16string Text(HWND window) {
        WCHAR text[32] = {};
        GetWindowTextW(window, text, 32);
        return text;
    }
};

TEST_F(UpDownTest, ArrowKeysOnTheBuddyStepTheNumberItShows) {
    HWND buddy = Control(u"CommctrlParent", 0, 80, 20, 1008);
    HWND spin = UpDown(UDS_SETBUDDYINT | UDS_ARROWKEYS);
    SendMessageW(spin, UDM_SETRANGE32, 1, 3);
    SendMessageW(spin, UDM_SETPOS32, 0, 2);
    // The answer is the previous buddy, and there was none.
    EXPECT_EQ(SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), buddy);
    // UDS_SETBUDDYINT writes the position set earlier into the buddy as soon as it is attached.
    EXPECT_EQ(Text(buddy), u"2");
    // Without UDS_WRAP the position stops at the ends of 1 to 3: up from 3 stays 3, and down from
    // 1 stays 1.
    const struct {
        WPARAM key;
        int position;
    } steps[] = {{VK_UP, 3}, {VK_UP, 3}, {VK_DOWN, 2}, {VK_DOWN, 1}, {VK_DOWN, 1}};
    for (const auto& step : steps) {
        Press(buddy, step.key);
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), step.position);
        // Building the text from one digit works because the positions stay below 10.
        EXPECT_EQ(Text(buddy), std::u16string(1, static_cast<char16_t>(u'0' + step.position)));
    }
    int low = 0;
    int high = 0;
    SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    EXPECT_EQ(SendMessageW(spin, UDM_SETPOS32, 0, 99), 1);  // the old position; clamped to 3
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 3);
}

TEST_F(UpDownTest, AHorizontalSpinnerStepsItsListAndWrapsBothWays) {
    HWND list = List(31);
    HWND spin = UpDown(UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HORZ |
                       UDS_EXPANDABLE);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
    SendMessageW(list, LB_SETCURSEL, 14, 0);
    // With UDS_HORZ the left and right keys step the list; up leaves the spinner's selection at
    // 14.
    const struct {
        WPARAM key;
        int selection;
    } steps[] = {{VK_RIGHT, 15}, {VK_LEFT, 14}, {VK_UP, 14}};
    for (const auto& step : steps) {
        Press(list, step.key);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), step.selection);
    }
    SendMessageW(list, LB_SETCURSEL, 30, 0);
    Press(list, VK_RIGHT);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);  // past day 31 to day 1
    Press(list, VK_LEFT);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 30);
    // With a list as buddy, the control's position follows the selected index, also after a wrap.
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 30);
}

TEST_F(UpDownTest, WithoutASizeItTakesItsBuddysHeightAtItsRightEdge) {
    HWND list = List(3);
    // The buddy spans 10 to 160 across and 20 to 36 down in the parent, the numbers the checks
    // below rest on.
    MoveWindow(list, 10, 20, 150, 16, FALSE);
    HWND spin = UpDown(UDS_ALIGNRIGHT | UDS_HORZ);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
    RECT spinRect{};
    RECT listRect{};
    GetWindowRect(spin, &spinRect);
    GetWindowRect(list, &listRect);
    // GetWindowRect gives screen coordinates. Each RECT is converted as two points to the parent's
    // client area, where the buddy was placed.
    MapWindowPoints(nullptr, Parent(), reinterpret_cast<POINT*>(&spinRect), 2);
    MapWindowPoints(nullptr, Parent(), reinterpret_cast<POINT*>(&listRect), 2);
    EXPECT_EQ(spinRect.top, 20);
    EXPECT_EQ(spinRect.bottom, 36);
    EXPECT_EQ(spinRect.right, 160);  // the buddy's old right edge
    EXPECT_EQ(listRect.left, 10);
    EXPECT_EQ(listRect.right, spinRect.left);  // the buddy gave up the control's width
    EXPECT_GT(spinRect.right - spinRect.left, 0);
}

}  // namespace

namespace {

// Keys pressed on whatever has the focus once the spinner's list is open: the parent gets
// WM_APP from inside the expanded list's loop and presses them.
std::vector<WPARAM> pending;
// Control ids from the LBN_SELCHANGE notifications the parent received, in order of arrival.
std::vector<WPARAM> selectionChanges;

bool quitInside = false;  // a quit message posted from inside the open list's loop

LRESULT CALLBACK PressingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        // The focus is looked up anew for each key, since an earlier key may have moved it by
        // closing the list.
        for (WPARAM key : pending) SendMessageW(GetFocus(), WM_KEYDOWN, key, 0);
        if (quitInside) PostQuitMessage(7);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE)
        selectionChanges.push_back(LOWORD(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

class ExpandedListTest : public UpDownTest {
  protected:
    // The base SetUp comes first because it provides the parent. The globals are cleared here
    // since they outlive a single test.
    void SetUp() override {
        UpDownTest::SetUp();
        selectionChanges.clear();
        quitInside = false;
        SetWindowLongPtrW(Parent(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PressingParent));
        list_ = List(31);
        HWND spin = UpDown(UDS_WRAP | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE);
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list_), 0);
        SendMessageW(list_, LB_SETCURSEL, 14, 0);
    }
    // The message must be posted before VK_RETURN is pressed: that press returns only when the
    // list has closed, and the posted message is what makes the list close.
    void OpenAndPress(std::vector<WPARAM> keys) {
        pending = std::move(keys);
        PostMessageW(Parent(), WM_APP, 0, 0);
        Press(list_, VK_RETURN);
    }
    HWND list_ = nullptr;
};

TEST_F(ExpandedListTest, TheActionKeyTakesTheRowPickedInTheOpenList) {
    // Two downs move from 14 to 16. The parent hears of one change, from list 1003, not one for
    // each row passed.
    OpenAndPress({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 16);
    EXPECT_EQ(selectionChanges, (std::vector<WPARAM>{1003}));
    EXPECT_EQ(GetFocus(), list_);
    EXPECT_TRUE(IsWindowEnabled(Parent()));
}

TEST_F(ExpandedListTest, BackLeavesTheSelectionAsItWas) {
    OpenAndPress({VK_DOWN, VK_ESCAPE});
    EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 14);
    EXPECT_TRUE(selectionChanges.empty());
    EXPECT_EQ(GetFocus(), list_);
}

}  // namespace

namespace {

TEST_F(ExpandedListTest, AQuitMessageEndsTheOpenListAndIsLeftForTheLoopOutside) {
    // The only key pressed is a down, which doesn't close the list, so the quit message has to end
    // its loop.
    quitInside = true;
    OpenAndPress({VK_DOWN});
    EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 14);  // nothing picked
    EXPECT_TRUE(IsWindowEnabled(Parent()));
    EXPECT_EQ(FindWindowW(u"ExpandedSpinnerList", nullptr), nullptr);
    MSG message{};
    // The list's loop has met the quit message, yet it must still be in the queue with its exit
    // code 7. Removing it here also keeps it from reaching a later loop.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
