// Windows within one process: creation and destruction messages, texts, window data and
// subclassing, relations, geometry, visibility and the enabled state.
#include <set>

#include "user_fixture.h"

namespace {

CREATESTRUCTW seenCreate{};
std::u16string seenName;
LRESULT createAnswer = 0;
BOOL ncCreateAnswer = TRUE;

LRESULT CALLBACK CreationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    if (message == WM_NCCREATE) {
        seenCreate = *reinterpret_cast<CREATESTRUCTW*>(lParam);
        seenName = seenCreate.lpszName;
        if (!ncCreateAnswer) return FALSE;
    }
    if (message == WM_CREATE) return createAnswer;
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        RegisterOnce(u"Creation", CreationProc, 12);
        createAnswer = 0;
        ncCreateAnswer = TRUE;
    }
};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderWithTheCreateStruct) {
    int param = 7;
    HWND window = CreateWindowExW(WS_EX_TOPMOST, u"creation", u"Title", WS_POPUP | WS_VISIBLE, 3, 4,
                                  50, 60, nullptr, nullptr, nullptr, &param);
    ASSERT_NE(window, nullptr);
    created_.push_back(window);
    std::vector<UINT> order;
    for (const Received& r : Log()) order.push_back(r.message);
    std::vector<UINT> expected{WM_NCCREATE,   WM_CREATE,   WM_SIZE,    WM_MOVE,
                               WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(seenCreate.lpCreateParams, &param);
    EXPECT_EQ(seenName, u"Title");
    EXPECT_EQ(seenCreate.x, 3);
    EXPECT_EQ(seenCreate.cy, 60);
    EXPECT_EQ(static_cast<DWORD>(seenCreate.style), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(seenCreate.dwExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
    EXPECT_EQ(Only({WM_SIZE})[0].lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(Only({WM_MOVE})[0].lParam, MAKELPARAM(3, 4));
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
    struct Case {
        BOOL ncCreate;
        LRESULT create;
        std::vector<UINT> messages;
    };
    const Case cases[] = {
        {FALSE, 0, {WM_NCCREATE, WM_NCDESTROY}},
        {TRUE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        Log().clear();
        ncCreateAnswer = c.ncCreate;
        createAnswer = c.create;
        HWND window = CreateWindowExW(0, u"Creation", u"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, nullptr);
        EXPECT_EQ(window, nullptr);
        std::vector<UINT> order;
        for (const Received& r : Log()) order.push_back(r.message);
        EXPECT_EQ(order, c.messages);
        ASSERT_FALSE(Log().empty());
        EXPECT_FALSE(IsWindow(Log().front().window));
    }
    EXPECT_TRUE(UnregisterClassW(u"Creation", nullptr));  // no window of it is left
}

TEST_F(WindowTest, UnknownClassAndOrphanChildFail) {
    EXPECT_EQ(
        CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(Create(u"child", WS_CHILD), nullptr);
}

TEST_F(WindowTest, DestroyTakesOwnedWindowsFirstThenChildrenParentFirst) {
    HWND owner = Create(u"owner");
    HWND child = Create(u"child", WS_CHILD, owner, 1);
    HWND grandchild = Create(u"grandchild", WS_CHILD, child, 2);
    HWND owned = Create(u"owned", WS_POPUP, child);  // owned by child's top-level window
    ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(owner));
    std::vector<Received> expected{
        {owned, WM_DESTROY, 0, 0},      {owned, WM_NCDESTROY, 0, 0},
        {owner, WM_DESTROY, 0, 0},      {child, WM_DESTROY, 0, 0},
        {grandchild, WM_DESTROY, 0, 0}, {grandchild, WM_NCDESTROY, 0, 0},
        {child, WM_NCDESTROY, 0, 0},    {owner, WM_NCDESTROY, 0, 0},
    };
    EXPECT_EQ(Only({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND window : {owner, child, grandchild, owned}) EXPECT_FALSE(IsWindow(window));
}

LRESULT CALLBACK DestroyAgainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    if (message == WM_DESTROY) DestroyWindow(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowTest, DestroyingFromWmDestroyRunsOnce) {
    RegisterOnce(u"DestroyAgain", DestroyAgainProc);
    HWND window = Create(u"w", WS_POPUP, nullptr, 0, u"DestroyAgain");
    Log().clear();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(Only({WM_DESTROY}).size(), 1u);
    EXPECT_EQ(Only({WM_NCDESTROY}).size(), 1u);
}

TEST_F(WindowTest, CloseDestroysThroughTheDefaultProcedure) {
    HWND window = Create(u"w");
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, TextsGoThroughTheTextMessages) {
    HWND window = Create(u"Start");
    WCHAR buffer[6];
    EXPECT_EQ(GetWindowTextLengthW(window), 5);
    EXPECT_TRUE(SetWindowTextW(window, u"Quorvel Recv Message"));
    EXPECT_EQ(GetWindowTextLengthW(window), 20);
    EXPECT_EQ(GetWindowTextW(window, buffer, 6), 5);  // cut to the buffer, terminated
    EXPECT_EQ(std::u16string(buffer), u"Quorv");
    EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_TRUE(SetWindowTextW(window, nullptr));
    EXPECT_EQ(GetWindowTextW(window, buffer, 6), 0);
    EXPECT_EQ(Only({WM_SETTEXT}).size(), 2u);
    EXPECT_EQ(Only({WM_GETTEXT}).size(), 3u);
}

TEST_F(WindowTest, WindowDataHoldsFullPointersInEverySlot) {
    HWND window = Create(u"w", WS_POPUP, nullptr, 0, u"Creation");
    const LONG_PTR big = static_cast<LONG_PTR>(0x123456789ABCDEF0LL);
    for (int index : {DWL_MSGRESULT, DWL_DLGPROC, DWL_USER, GWL_USERDATA}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SetWindowLongPtrW(window, index, big + index), 0);
    }
    for (int index : {DWL_MSGRESULT, DWL_DLGPROC, DWL_USER, GWL_USERDATA}) {
        EXPECT_EQ(GetWindowLongPtrW(window, index), big + index);
        EXPECT_EQ(GetWindowLongW(window, index), static_cast<LONG>(big + index));
    }
    // Past the 12 extra bytes, and between slots, there is nothing.
    for (int index : {12, 2, -100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SetWindowLongPtrW(window, index, 1), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    }
}

TEST_F(WindowTest, StyleIdAndParentSlots) {
    HWND parent = Create(u"p", WS_POPUP | WS_CAPTION);
    HWND child = Create(u"c", WS_CHILD | WS_TABSTOP, parent, 1015);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(parent, GWL_STYLE)), WS_POPUP | WS_CAPTION);
    EXPECT_EQ(GetWindowLongW(child, GWL_ID), 1015);
    EXPECT_EQ(GetWindowLongPtrW(child, GWL_HWNDPARENT), L(parent));
    SetWindowLongW(child, GWL_STYLE, GetWindowLongW(child, GWL_STYLE) | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(SetWindowLongW(child, GWL_ID, 77), 1015);
    EXPECT_EQ(GetDlgItem(parent, 77), child);
    EXPECT_EQ(GetDlgItem(parent, 1015), nullptr);
}

// A subclass chain two deep, as a dialog subclasses its controls.
WNDPROC firstPrevious = nullptr;
LONG secondPrevious = 0;

LRESULT CALLBACK FirstSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER)
        return 100 + CallWindowProcW(firstPrevious, window, message, wParam, lParam);
    return CallWindowProcW(firstPrevious, window, message, wParam, lParam);
}

LRESULT CALLBACK SecondSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(secondPrevious));
    if (message == WM_USER)
        return 1000 + CallWindowProcW(previous, window, message, wParam, lParam);
    if (message == WM_SETFOCUS) return 0;  // swallowed, as the folder rows do
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassChainCallsEachPreviousProcedure) {
    HWND window = Create(u"w");
    firstPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FirstSubclass)));
    EXPECT_EQ(firstPrevious, RecordingProc);
    // The 32-bit form: the old procedure comes back as a token the chain can call.
    LONG token = GetWindowLongW(window, GWL_WNDPROC);
    secondPrevious = SetWindowLongW(window, GWL_WNDPROC, token);  // a no-op replacement
    EXPECT_EQ(secondPrevious, token);
    secondPrevious = SetWindowLongW(window, GWL_WNDPROC, 0);
    SetWindowLongPtrW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SecondSubclass));
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(SecondSubclass));
    Log().clear();
    EXPECT_EQ(SendMessageW(window, WM_USER, 5, 6), 1100);
    SendMessageW(window, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(Log(), (std::vector<Received>{{window, WM_USER, 5, 6}}));
    // Putting the first subclass back by its token, as a WM_DESTROY handler does.
    SetWindowLongW(window, GWL_WNDPROC, secondPrevious);
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 100);
}

TEST_F(WindowTest, RelationsBetweenWindows) {
    HWND owner = Create(u"owner");
    HWND popup = Create(u"popup", WS_POPUP, owner);
    HWND first = Create(u"a", WS_CHILD, owner, 1);
    HWND second = Create(u"b", WS_CHILD, owner, 2);
    HWND overlapped = Create(u"overlapped", WS_OVERLAPPED, nullptr);
    EXPECT_EQ(GetParent(first), owner);
    EXPECT_EQ(GetParent(popup), owner);         // a pop-up's parent is its owner
    EXPECT_EQ(GetParent(overlapped), nullptr);  // other top-level windows have none
    EXPECT_EQ(GetWindow(owner, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgCtrlID(second), 2);
    EXPECT_TRUE(IsChild(owner, second));
    EXPECT_FALSE(IsChild(owner, popup));
    // Neither a pop-up nor a child, but given a parent: a child, as a control created without
    // WS_CHILD inside a dialog is.
    HWND third = Create(u"c", WS_OVERLAPPED, owner, 3);
    EXPECT_EQ(GetParent(third), owner);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), third);
    EXPECT_TRUE(GetWindowLongW(third, GWL_STYLE) & WS_CHILD);
}

TEST_F(WindowTest, GeometryOfChildrenAndFrames) {
    HWND parent = Create(u"p", WS_POPUP);
    MoveWindow(parent, 0, 26, 240, 268, TRUE);
    HWND child = Create(u"c", WS_CHILD | WS_BORDER, parent, 1021);
    Log().clear();
    ASSERT_TRUE(MoveWindow(child, 10, 20, 100, 12, FALSE));
    EXPECT_EQ(Only({WM_MOVE, WM_SIZE}),
              (std::vector<Received>{{child, WM_MOVE, 0, MAKELPARAM(11, 21)},
                                     {child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(98, 10)}}));
    RECT rect{};
    GetClientRect(parent, &rect);
    EXPECT_EQ(rect.right, 240);
    EXPECT_EQ(rect.bottom, 268);
    GetClientRect(child, &rect);
    EXPECT_EQ(rect.right, 98);  // inside the one-pixel border
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 46);
    EXPECT_EQ(rect.right, 110);
    EXPECT_EQ(rect.bottom, 58);
}

TEST_F(WindowTest, ShowAndEnableSendMessagesOnlyOnChange) {
    HWND parent = Create(u"p", WS_POPUP);
    HWND child = Create(u"c", WS_CHILD | WS_VISIBLE, parent, 1);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    Log().clear();
    EXPECT_FALSE(ShowWindow(parent, SW_SHOWNA));
    EXPECT_TRUE(ShowWindow(parent, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_EQ(Only({WM_SHOWWINDOW}), (std::vector<Received>{{parent, WM_SHOWWINDOW, TRUE, 0},
                                                            {child, WM_SHOWWINDOW, FALSE, 0}}));
    Log().clear();
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_EQ(Only({WM_ENABLE}),
              (std::vector<Received>{{child, WM_ENABLE, FALSE, 0}, {child, WM_ENABLE, TRUE, 0}}));
}

TEST_F(WindowTest, HandlesAreDistinctWithBitZeroClear) {
    std::set<HWND> seen;
    for (int i = 0; i < 50; ++i) {
        HWND window = Create(u"w");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(window) & 1u, 0u);
        EXPECT_TRUE(seen.insert(window).second);
        if (i % 2 == 0) DestroyWindow(window);  // a freed handle is not given out again
    }
}

TEST_F(WindowTest, ClassesCannotBeRegisteredTwiceOrRemovedWhileInUse) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"RECORDING";
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    HWND window = Create(u"w");
    EXPECT_FALSE(UnregisterClassW(u"Recording", nullptr));
    WCHAR name[16];
    EXPECT_EQ(GetClassNameW(window, name, 16), 9);
    EXPECT_EQ(std::u16string(name), u"Recording");
}

}  // namespace
