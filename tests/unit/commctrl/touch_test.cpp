// The common controls by touch on a Pocket PC, each tap going the device's way (a tap on the
// screen, delivered as WM_LBUTTONDOWN and WM_LBUTTONUP to the window under the point): a
// picker's field picked by a tap, a spinner's arrows stepping their buddy, and a row tapped in
// the spinner's list opened full screen.
#include <string>
#include <vector>

#include "commctrl_fixture.h"
#include "device/input.h"

namespace {

class TouchTest : public CommctrlTest {
  protected:
    TouchTest() { setup_.profile = "pocketpc5"; }

    void SetUp() override {
        CommctrlTest::SetUp();
        if (HasFatalFailure()) return;
        MoveWindow(Parent(), 0, 26, 240, 268, FALSE);
        ShowWindow(Parent(), SW_SHOW);
    }

    // A tap at a point of `window`'s client area, taken off the queue as the device delivers it.
    static void Tap(HWND window, int x, int y) {
        POINT at{x, y};
        ClientToScreen(window, &at);
        ASSERT_TRUE(device::TapScreen(at.x, at.y));
        Pump();
    }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    HWND Placed(HWND control, int x, int y, int width, int height) {
        MoveWindow(control, x, y, width, height, TRUE);
        return control;
    }

    HWND List(int rows, int id = 1003) {
        HWND list = Placed(Control(u"listbox", LBS_NOTIFY, 150, 16, id), 10, 10, 150, 16);
        for (int i = 1; i <= rows; ++i) {
            WCHAR text[8];
            _itow(i, text, 10);
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        return list;
    }

    HWND UpDown(DWORD style, HWND buddy) {
        HWND spin = CreateWindowExW(
            0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, Parent(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(1026)), nullptr, nullptr);
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        return spin;
    }
};

TEST_F(TouchTest, ATapPicksThePickersFieldUnderThePen) {
    device().FreezeClock({2007, 3, 0, 14, 10, 20, 30, 0});
    HWND other = Placed(Control(u"edit", WS_TABSTOP, 80, 20, 7), 10, 10, 80, 20);
    HWND picker = Placed(Control(DATETIMEPICK_CLASSW, WS_TABSTOP, 200, 20, 8), 10, 60, 200, 20);
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"HH:mm:ss"));
    SetFocus(other);
    // Where the fields stand: the text starts 3 pixels in (frame and margin), in the system font.
    HDC dc = GetDC(picker);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    const auto width = [dc](const char16_t* text) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(std::u16string(text).size()), &extent);
        return static_cast<int>(extent.cx);
    };
    const int hours = 3 + width(u"10") / 2;
    const int colon = 3 + width(u"10") + width(u":") / 2;
    const int minutes = 3 + width(u"10:") + width(u"20") / 2;
    const int seconds = 3 + width(u"10:20:") + width(u"30") / 2;
    SelectObject(dc, previous);
    ReleaseDC(picker, dc);
    // After each tap, up steps the field picked by one.
    const struct {
        int x;
        int hour, minute, second;
    } taps[] = {
        {minutes, 10, 21, 30},  // the minutes
        {hours, 11, 21, 30},    // the hours
        {seconds, 11, 21, 31},  // the seconds
        {colon, 11, 22, 31},    // the colon: the field after it
        {190, 11, 22, 32},      // past the text: the last field
    };
    for (const auto& tap : taps) {
        Tap(picker, tap.x, 10);
        EXPECT_EQ(GetFocus(), picker) << "tap at " << tap.x;
        SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
        SYSTEMTIME value{};
        SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&value));
        EXPECT_EQ(value.wHour, tap.hour) << "tap at " << tap.x;
        EXPECT_EQ(value.wMinute, tap.minute) << "tap at " << tap.x;
        EXPECT_EQ(value.wSecond, tap.second) << "tap at " << tap.x;
    }
}

TEST_F(TouchTest, ASpinnersArrowsStepItsListAndWrap) {
    HWND other = Placed(Control(u"edit", WS_TABSTOP, 80, 20, 7), 10, 60, 80, 20);
    HWND list = List(31);
    HWND spin = UpDown(UDS_WRAP | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE, list);
    RECT arrows{};
    GetClientRect(spin, &arrows);
    ASSERT_GT(arrows.right, 4);
    const int left = arrows.right / 4;
    const int right = arrows.right * 3 / 4;
    SendMessageW(list, LB_SETCURSEL, 29, 0);
    SetFocus(other);
    const struct {
        int x;
        int selection;
    } taps[] = {{right, 30}, {right, 0}, {left, 30}, {left, 29}, {left, 28}, {right, 29}};
    for (const auto& tap : taps) {
        Tap(spin, tap.x, arrows.bottom / 2);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), tap.selection) << "tap at " << tap.x;
    }
    EXPECT_EQ(GetFocus(), list);  // the spinner's row has the focus, as after a key on it
}

TEST_F(TouchTest, AVerticalSpinnersUpperArrowCountsUpAndItsLowerOneDown) {
    HWND edit = Placed(Control(u"edit", 0, 80, 24, 9), 10, 10, 80, 24);
    HWND spin = UpDown(UDS_SETBUDDYINT | UDS_ALIGNRIGHT, edit);
    SendMessageW(spin, UDM_SETRANGE32, 0, 2);
    SendMessageW(spin, UDM_SETPOS32, 0, 1);
    RECT arrows{};
    GetClientRect(spin, &arrows);
    const int upper = arrows.bottom / 4;
    const int lower = arrows.bottom * 3 / 4;
    const struct {
        int y;
        int position;
    } taps[] = {{upper, 2}, {upper, 2}, {lower, 1}, {lower, 0}, {lower, 0}};
    for (const auto& tap : taps) {
        Tap(spin, arrows.right / 2, tap.y);
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), tap.position) << "tap at " << tap.y;
        WCHAR text[8] = {};
        GetWindowTextW(edit, text, 8);
        EXPECT_EQ(text[0], static_cast<WCHAR>(u'0' + tap.position));
    }
}

// Taps in the list opened full screen: the parent gets WM_APP from inside the list's loop and
// taps the row asked for.
int rowToTap = 0;

LRESULT CALLBACK TappingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        HWND open = GetFocus();  // the expanded list
        const auto height = static_cast<int>(SendMessageW(open, LB_GETITEMHEIGHT, 0, 0));
        POINT at{20, rowToTap * height + height / 2};
        ClientToScreen(open, &at);
        device::TapScreen(at.x, at.y);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TouchTest, ARowTappedInTheOpenListIsTaken) {
    SetWindowLongPtrW(Parent(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TappingParent));
    HWND list = List(31);
    UpDown(UDS_WRAP | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE, list);
    const struct {
        int row;
        int selection;
    } taps[] = {{3, 3}, {0, 0}, {5, 5}};
    for (const auto& tap : taps) {
        rowToTap = tap.row;
        PostMessageW(Parent(), WM_APP, 0, 0);
        SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);  // opens it; returns when it closes
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), tap.selection) << "row " << tap.row;
        EXPECT_EQ(GetFocus(), list);
    }
}

}  // namespace
