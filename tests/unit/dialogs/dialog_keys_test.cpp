// Keys in dialogs as on the phone: up and down move the focus through the WS_TABSTOP controls
// in template order, wrapping; a control that can use the key keeps it (a list box taller than a
// row while its selection can move); the action key sends WM_COMMAND with IDOK, or clicks the
// push button that has the focus; Escape sends IDCANCEL. The modal loop routes keys the same way.
#include <gtest/gtest.h>

#include <vector>

#include "device/user.h"
#include "dialog_fixture.h"

namespace {

std::vector<WORD>& Commands() {
    static std::vector<WORD> commands;
    return commands;
}

INT_PTR CALLBACK CommandProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) Commands().push_back(LOWORD(wParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogKeysTest : public DialogTest {
  protected:
    void Press(HWND dialog, WPARAM key) {
        ASSERT_TRUE(device::QueueInputMessage(nullptr, WM_KEYDOWN, key, 0));
        Pump(dialog);
    }
};

TEST_F(DialogKeysTest, UpAndDownMoveThroughTabStopsInTemplateOrder) {
    Commands().clear();
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(103), nullptr, CommandProc, 0));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FocusedId(), 3001);  // WM_INITDIALOG's TRUE: the first tab stop
    struct Step {
        WPARAM key;
        int focused;
    };
    // 3001 (static, tab stop), 3002 (static, none), 3003 (icon, none), 3004 (button, tab stop).
    for (Step step : {Step{VK_DOWN, 3004}, Step{VK_DOWN, 3001}, Step{VK_UP, 3004},
                      Step{VK_UP, 3001}, Step{VK_UP, 3004}}) {
        Press(dialog, step.key);
        EXPECT_EQ(FocusedId(), step.focused) << "after key " << step.key;
    }
    EXPECT_TRUE(Commands().empty());
}

// WM_INITDIALOG's answer: TRUE gives the focus to the first tab stop (the wParam it was given);
// FALSE leaves it where the procedure put it.
INT_PTR CALLBACK FocusingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    EXPECT_EQ(GetDlgCtrlID(reinterpret_cast<HWND>(wParam)), 3001);
    if (lParam != 0) SetFocus(GetDlgItem(dialog, static_cast<int>(lParam)));
    return lParam == 0 ? TRUE : FALSE;
}

TEST_F(DialogKeysTest, InitDialogAnswerDecidesTheFirstFocus) {
    for (int focusedByProcedure : {0, 3004, 3002}) {
        HWND dialog = CreateDialogIndirectParamW(nullptr, TemplatePointer(103), nullptr,
                                                 FocusingProc, focusedByProcedure);
        ASSERT_NE(dialog, nullptr);
        Pump(dialog);
        EXPECT_EQ(FocusedId(), focusedByProcedure == 0 ? 3001 : focusedByProcedure);
        DestroyWindow(dialog);
    }
}

// A dialog that brings itself to the front while it initialises, still hidden, gets its first
// tab stop focused all the same.
INT_PTR CALLBACK ForegroundAtInitProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) SetForegroundWindow(dialog);
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(DialogKeysTest, AHiddenDialogFindsItsFirstTabStop) {
    HWND dialog = Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(103), nullptr,
                                                  ForegroundAtInitProc, 0));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FocusedId(), 3001);
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog, nullptr, FALSE)), 3001);
}

TEST_F(DialogKeysTest, ActionKeySendsIdokOrClicksTheFocusedButton) {
    Commands().clear();
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(103), nullptr, CommandProc, 0));
    ASSERT_NE(dialog, nullptr);
    Press(dialog, VK_RETURN);  // on the static
    Press(dialog, VK_ESCAPE);
    Press(dialog, VK_DOWN);
    Press(dialog, VK_RETURN);  // on the push button
    EXPECT_EQ(Commands(), (std::vector<WORD>{IDOK, IDCANCEL, 3004}));
}

TEST_F(DialogKeysTest, TallListKeepsArrowsWhileItsSelectionCanMove) {
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(100), nullptr, CommandProc, 0));
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1003);
    for (const char16_t* day : {u"1", u"2", u"3"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(day));
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    ShowWindow(dialog, SW_SHOW);  // created hidden; shown, it gives the focus to the list
    ASSERT_EQ(FocusedId(), 1003);
    // One row high (the spinner form): down leaves the list for the edit at once.
    Press(dialog, VK_DOWN);
    EXPECT_EQ(FocusedId(), 1008);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    // Three rows high: down moves the selection to the last item, then the focus on.
    RECT rect{};
    GetWindowRect(list, &rect);
    int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    MoveWindow(list, 6, 6, rect.right - rect.left, 3 * row + 2, FALSE);
    SetFocus(list);
    Press(dialog, VK_DOWN);
    Press(dialog, VK_DOWN);
    EXPECT_EQ(FocusedId(), 1003);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    Press(dialog, VK_DOWN);
    EXPECT_EQ(FocusedId(), 1008);
}

// The modal loop routes keys through the dialog: down, down, action.
INT_PTR CALLBACK KeyedModalProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
            device::QueueInputMessage(dialog, WM_KEYDOWN, key, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, FocusedId());
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogKeysTest, ModalLoopRoutesKeysThroughTheDialog) {
    // 100: the list box 1003, then the edit 1008; two downs wrap round to the list again.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, TemplatePointer(100), nullptr, KeyedModalProc, 0),
              1003);
}

}  // namespace
