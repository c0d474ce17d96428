// The progress bar's range, position and step messages.
#include "commctrl_fixture.h"

namespace {

// Drives a real progress control through window messages and checks what it answers and the state
// it keeps. One test feeds a single bar a table of messages in which each row starts from the
// state the row before left. Another puts a painting window procedure in front of the control's
// own, and a third checks how InitCommonControlsEx treats a bad record.
class ProgressTest : public CommctrlTest {};

// One message with its expected answer and the state it leaves. For the set messages the answer is
// the old value, so it repeats the state of the row above.
struct Step {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;  // what the message returns
    int low;         // the range and position after it
    int high;
    int position;
};

TEST_F(ProgressTest, MessagesKeepThePositionInsideTheRange) {
    HWND bar = Control(PROGRESS_CLASSW, PBS_SMOOTH);
    ASSERT_NE(bar, nullptr);
    // Rows can't be reordered. The 16-bit range answer holds only low words: the old high limit
    // 100000 comes back as 100000 - 65536 = 34464. PBM_STEPIT from 500 by 200 would reach 700,
    // past 500, so the bar goes back to 0.
    const Step steps[] = {
        {"a new bar", PBM_GETPOS, 0, 0, 0, 0, 100, 0},
        {"16-bit range, old range back", PBM_SETRANGE, 0, MAKELPARAM(10, 200), MAKELONG(0, 100), 10,
         200, 10},
        {"position above the range", PBM_SETPOS, 500, 0, 10, 10, 200, 200},
        {"position below the range", PBM_SETPOS, 3, 0, 200, 10, 200, 10},
        {"delta", PBM_DELTAPOS, 25, 0, 10, 10, 200, 35},
        {"negative delta clamps", PBM_DELTAPOS, static_cast<WPARAM>(-1000), 0, 35, 10, 200, 10},
        {"32-bit range above 65535", PBM_SETRANGE32, 0, 100000, MAKELONG(10, 200), 0, 100000, 10},
        {"position above 65535", PBM_SETPOS, 70000, 0, 10, 0, 100000, 70000},
        {"range shrunk under the position", PBM_SETRANGE32, 0, 500, MAKELONG(0, 100000 & 0xFFFF), 0,
         500, 500},
        {"step", PBM_SETSTEP, 200, 0, 10, 0, 500, 500},
        {"step past the end starts over", PBM_STEPIT, 0, 0, 500, 0, 500, 0},
        {"step", PBM_STEPIT, 0, 0, 0, 0, 500, 200},
        {"negative range", PBM_SETRANGE32, static_cast<WPARAM>(-50), -10, MAKELONG(0, 500), -50,
         -10, -10},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(bar, step.message, step.wParam, step.lParam), step.answer);
        PBRANGE range{};
        // TRUE asks for the low limit as the return value, FALSE for the high one; the record gets
        // both limits.
        EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)),
                  step.low);
        EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), step.high);
        EXPECT_EQ(range.iLow, step.low);
        EXPECT_EQ(range.iHigh, step.high);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), step.position);
    }
}

WNDPROC previous = nullptr;
int paintsSeen = 0;

// BeginPaint and EndPaint validate the window; without them WM_PAINT would keep coming. Other
// messages must reach the control's own procedure, which holds the range and position.
LRESULT CALLBACK PaintingSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++paintsSeen;
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

TEST_F(ProgressTest, ASubclassThatPaintsStillGetsRangeAndPositionFromTheControl) {
    HWND bar = Control(PROGRESS_CLASSW, PBS_SMOOTH | WS_BORDER);
    // Saved before the swap, because the new procedure forwards through it from its first message
    // on.
    previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(bar, GWLP_WNDPROC));
    SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintingSubclass));
    SendMessageW(bar, PBM_SETRANGE32, 0, 650);
    SendMessageW(bar, PBM_SETPOS, 500, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 650);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 500);
    // Drops paints counted during setup, so that only UpdateWindow's is checked.
    paintsSeen = 0;
    UpdateWindow(bar);
    EXPECT_EQ(paintsSeen, 1);
}

TEST_F(ProgressTest, InitCommonControlsExWantsTheSizeOfItsRecord) {
    INITCOMMONCONTROLSEX wrong{sizeof(INITCOMMONCONTROLSEX) + 4, ICC_PROGRESS_CLASS};
    EXPECT_FALSE(InitCommonControlsEx(&wrong));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
