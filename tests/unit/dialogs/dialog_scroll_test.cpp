// Scrolling dialogs (WS_VSCROLL): when the controls reach below the client area the range covers
// them; moving the focus keeps the focused control wholly in view, scrolling as far as needed
// and back; DM_RESETSCROLL brings the range up to date after the controls moved.
#include <gtest/gtest.h>

#include "device/display.h"
#include "device/user.h"
#include "dialog_fixture.h"

namespace {

// Sizes the dialog to the full-screen client area of the default profile, as the shell does.
INT_PTR CALLBACK FullScreenProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        MoveWindow(dialog, 0, 26, 240, 268, FALSE);
        return TRUE;
    }
    return FALSE;
}

class DialogScrollTest : public DialogTest {
  protected:
    // The control's rectangle in the dialog's client coordinates.
    static RECT InClient(HWND dialog, HWND control) {
        RECT rect{}, owner{};
        GetWindowRect(control, &rect);
        GetWindowRect(dialog, &owner);
        return RECT{rect.left - owner.left, rect.top - owner.top, rect.right - owner.left,
                    rect.bottom - owner.top};
    }
};

TEST_F(DialogScrollTest, FocusedControlStaysInViewAllTheWayDownAndBack) {
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(102), nullptr, FullScreenProc, 0));
    ASSERT_NE(dialog, nullptr);
    RECT client{};
    GetClientRect(dialog, &client);
    ASSERT_EQ(client.bottom, 268);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(dialog, SB_VERT, &info));
    RECT last = InClient(dialog, GetDlgItem(dialog, 2008));
    ASSERT_GT(last.bottom, client.bottom);  // the template reaches below the screen
    EXPECT_EQ(info.nMax, last.bottom - 1);
    EXPECT_EQ(info.nPage, 268u);
    EXPECT_EQ(info.nPos, 0);
    ASSERT_EQ(FocusedId(), 2001);

    int previousPos = 0;
    for (int id = 2002; id <= 2008; ++id) {
        ASSERT_TRUE(device::QueueInputMessage(nullptr, WM_KEYDOWN, VK_DOWN, 0));
        Pump(dialog);
        ASSERT_EQ(FocusedId(), id);
        RECT rect = InClient(dialog, GetFocus());
        EXPECT_GE(rect.top, 0) << id;
        EXPECT_LE(rect.bottom, client.bottom) << id;
        int pos = GetScrollPos(dialog, SB_VERT);
        EXPECT_GE(pos, previousPos) << id;
        previousPos = pos;
    }
    EXPECT_EQ(GetScrollPos(dialog, SB_VERT), last.bottom - client.bottom);
    // The indicator at the right edge: the thumb at the bottom, the track above it.
    RECT window{};
    GetWindowRect(dialog, &window);
    device::ScreenImage screen = device::ComposeScreen();
    int edge = window.right - 1;
    EXPECT_EQ(screen.at(edge, window.bottom - 2), 0xFF606060u);
    EXPECT_EQ(screen.at(edge, window.top + 2), 0xFFE0E0E0u);
    EXPECT_EQ(InClient(dialog, GetDlgItem(dialog, 2008)).bottom, client.bottom);

    // Down from the last row wraps to the first, which scrolls back to the top.
    ASSERT_TRUE(device::QueueInputMessage(nullptr, WM_KEYDOWN, VK_DOWN, 0));
    Pump(dialog);
    EXPECT_EQ(FocusedId(), 2001);
    EXPECT_EQ(GetScrollPos(dialog, SB_VERT), 0);
    EXPECT_EQ(InClient(dialog, GetDlgItem(dialog, 2001)).top, 0);
    Pump(dialog);
    screen = device::ComposeScreen();
    EXPECT_EQ(screen.at(edge, window.top + 2), 0xFF606060u);
    EXPECT_EQ(screen.at(edge, window.bottom - 2), 0xFFE0E0E0u);
}

TEST_F(DialogScrollTest, ResetScrollFollowsMovedControls) {
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(102), nullptr, FullScreenProc, 0));
    ASSERT_NE(dialog, nullptr);
    // Everything moved into view: no range left.
    for (int id = 2001; id <= 2008; ++id)
        MoveWindow(GetDlgItem(dialog, id), 0, (id - 2001) * 20, 100, 20, FALSE);
    SendMessageW(dialog, DM_RESETSCROLL, 0, TRUE);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(dialog, SB_VERT, &info);
    EXPECT_EQ(info.nMax, 0);
    EXPECT_EQ(info.nPage, 0u);
    // One row moved far down: the range reaches it.
    MoveWindow(GetDlgItem(dialog, 2008), 0, 500, 100, 20, FALSE);
    SendMessageW(dialog, DM_RESETSCROLL, 0, TRUE);
    GetScrollInfo(dialog, SB_VERT, &info);
    EXPECT_EQ(info.nMax, 519);
    EXPECT_EQ(info.nPage, 268u);
}

// The focused control moved below the client area: DM_RESETSCROLL brings the range up to date
// and scrolls it back into view, its bottom on the client area's.
TEST_F(DialogScrollTest, ResetScrollKeepsTheFocusedControlInView) {
    struct Case {
        int focused;
        int moveTo;  // its new top, client coordinates
    };
    for (Case c : {Case{2002, 400}, Case{2008, 400}, Case{2008, 1000}}) {
        SCOPED_TRACE(c.focused);
        HWND dialog = Keep(
            CreateDialogIndirectParamW(nullptr, TemplatePointer(102), nullptr, FullScreenProc, 0));
        ASSERT_NE(dialog, nullptr);
        HWND control = GetDlgItem(dialog, c.focused);
        SetFocus(control);
        Pump(dialog);
        const int before = GetScrollPos(dialog, SB_VERT);
        RECT rect = InClient(dialog, control);
        const int height = rect.bottom - rect.top;
        MoveWindow(control, rect.left, c.moveTo, rect.right - rect.left, height, FALSE);
        SendMessageW(dialog, DM_RESETSCROLL, 0, TRUE);
        EXPECT_EQ(InClient(dialog, control).bottom, 268);
        EXPECT_EQ(GetScrollPos(dialog, SB_VERT), before + c.moveTo + height - 268);
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(dialog, SB_VERT, &info);
        EXPECT_GE(info.nMax, before + c.moveTo + height - 1);  // the range reaches it
        EXPECT_EQ(GetFocus(), control);
        DestroyWindow(dialog);
    }
}

// A focused control taller than the client area that still shows is left where it is, so that a
// long text stays read from its start; wholly out of sight, its top comes to the top.
TEST_F(DialogScrollTest, ResetScrollLeavesATallFocusedControlThatShows) {
    struct Case {
        int moveTo;  // its new top, client coordinates
        int offset;  // the scroll position afterwards
    };
    for (Case c : {Case{40, 0}, Case{300, 300}}) {
        SCOPED_TRACE(c.moveTo);
        HWND dialog = Keep(
            CreateDialogIndirectParamW(nullptr, TemplatePointer(102), nullptr, FullScreenProc, 0));
        ASSERT_NE(dialog, nullptr);
        HWND tall = GetDlgItem(dialog, 2002);
        SetFocus(tall);
        Pump(dialog);
        ASSERT_EQ(GetScrollPos(dialog, SB_VERT), 0);
        RECT rect = InClient(dialog, tall);
        MoveWindow(tall, rect.left, c.moveTo, rect.right - rect.left, 600, FALSE);
        SendMessageW(dialog, DM_RESETSCROLL, 0, TRUE);
        EXPECT_EQ(GetScrollPos(dialog, SB_VERT), c.offset);
        EXPECT_EQ(InClient(dialog, tall).top, c.moveTo - c.offset);
        DestroyWindow(dialog);
    }
}

TEST_F(DialogScrollTest, DialogThatFitsNeverScrolls) {
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(100), nullptr, FullScreenProc, 0));
    ASSERT_NE(dialog, nullptr);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(dialog, SB_VERT, &info);
    EXPECT_EQ(info.nMax, 0);
    SendMessageW(dialog, WM_VSCROLL, SB_PAGEDOWN, 0);  // no WS_VSCROLL: nothing moves
    RECT rect{}, owner{};
    GetWindowRect(GetDlgItem(dialog, 1022), &rect);
    GetWindowRect(dialog, &owner);
    EXPECT_GT(rect.top, owner.top);
}

}  // namespace
