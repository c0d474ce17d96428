// Modal and modeless dialogs: the order of what a dialog is told while it is made, the owner
// disabled while a modal dialog runs, its nested loop dispatching posted messages, store
// notifications (datagrams of the process channel) and paint until EndDialog, the value
// returned, a message box asked from inside a notification while later ones keep coming, and a
// modeless dialog whose template has no WS_VISIBLE staying hidden.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../cemapi/store_fixture.h"
#include "device/channel.h"
#include "device/user.h"
#include "windows.h"

namespace {

using cemapi_test::Bytes;

struct Seen {
    UINT message;
    WPARAM wParam;
};

// What the dialog procedures of this file see and do.
struct Script {
    std::vector<Seen> seen;
    HWND dialog = nullptr;
    HWND owner = nullptr;
    int posted = 0;
    bool ownerDisabledMeanwhile = false;
    bool ownerDisabledAtNotification = false;
    std::function<void()> afterPosts;
    INT_PTR endAtInit = -1;  // >= 0: EndDialog with it at WM_INITDIALOG
};

Script& Current() {
    static Script script;
    return script;
}

INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Script& script = Current();
    switch (message) {
        case WM_SETFONT:
        case WM_INITDIALOG:
        case WM_COMMAND:
        case WM_APP:
            script.seen.push_back({message, wParam});
            break;
        default:
            break;
    }
    if (message == WM_INITDIALOG) {
        script.dialog = dialog;
        EXPECT_EQ(lParam, 77);
        if (script.endAtInit >= 0) {
            EndDialog(dialog, script.endAtInit);
            return TRUE;
        }
        PostMessageW(dialog, WM_APP, 1, 0);
        return TRUE;
    }
    if (message == WM_APP) {
        ++script.posted;
        script.ownerDisabledMeanwhile = script.owner != nullptr && !IsWindowEnabled(script.owner);
        if (wParam < 3) {
            PostMessageW(dialog, WM_APP, wParam + 1, 0);
        } else if (script.afterPosts) {
            script.afterPosts();
        }
        return TRUE;
    }
    return FALSE;
}

// A sink that lives on the test's stack.
class StackSink : public IMAPIAdviseSink {
  public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// Ends the dialog from the store's notification of a moved message.
class EndingSink final : public StackSink {
  public:
    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override {
        for (ULONG i = 0; i < count; ++i) {
            if (notifications[i].ulEventType != fnevObjectMoved) continue;
            Script& script = Current();
            script.ownerDisabledAtNotification = !IsWindowEnabled(script.owner);
            EndDialog(script.dialog, 100 + script.posted);
        }
        return 0;
    }
};

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP && Current().afterPosts) {
        Current().afterPosts();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A receiver that asks a question from inside its notification, as the resident meter does: the
// box's loop goes on delivering the store's later notifications, and the second one answers it.
class AskingSink final : public StackSink {
  public:
    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override {
        for (ULONG i = 0; i < count; ++i) {
            if (notifications[i].ulEventType != fnevObjectMoved) continue;
            ++heard;
            if (heard == 1) {
                PostMessageW(Current().owner, WM_APP, 0, 0);  // makes the second move
                boxOpen = true;
                answer = MessageBoxW(Current().owner, u"Sent", u"Quorvel", MB_OK);
                boxOpen = false;
                PostMessageW(Current().owner, WM_NULL, 0, 0);  // wakes the test's own loop
            } else {
                heardWhileBoxOpen = boxOpen;
                device::QueueInputMessage(nullptr, WM_KEYDOWN, VK_TACTION, 0);
            }
        }
        return 0;
    }
    int heard = 0;
    bool boxOpen = false;
    bool heardWhileBoxOpen = false;
    int answer = 0;
};

class ModalDialogTest : public cemapi_test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(device::AttachProcess(u"\\Windows\\dialogtest.exe"));
        Current() = Script{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"DialogOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, u"DialogOwner", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        Current().owner = owner_;
    }
    void TearDown() override {
        if (IsWindow(owner_)) DestroyWindow(owner_);
        StoreTest::TearDown();
    }

    static LPCDLGTEMPLATEW Template(int id) {
        HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
        return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(nullptr, found)));
    }

    HWND owner_ = nullptr;
};

TEST_F(ModalDialogTest, LoopDispatchesPostsAndStoreNotificationsThenReturnsTheEndValue) {
    EndingSink sink;
    ULONG connection = 0;
    ASSERT_EQ(store_->Advise(0, nullptr, fnevObjectMoved, &sink, &connection), S_OK);
    Bytes draft = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"counted");
    ASSERT_FALSE(draft.empty());
    Current().afterPosts = [&] {
        EXPECT_EQ(Move(draft, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID), S_OK);
    };

    INT_PTR result = DialogBoxIndirectParamW(nullptr, Template(100), owner_, ScriptedProc, 77);

    EXPECT_EQ(result, 103);  // ended by the notification, after the three posted messages
    Script& script = Current();
    EXPECT_EQ(script.posted, 3);
    EXPECT_TRUE(script.ownerDisabledMeanwhile);
    EXPECT_TRUE(script.ownerDisabledAtNotification);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(script.dialog));
    EXPECT_EQ(GetActiveWindow(), owner_);
    ASSERT_GE(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].message, static_cast<UINT>(WM_SETFONT));  // the font before init
    EXPECT_EQ(script.seen[1].message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(store_->Unadvise(connection), S_OK);
}

TEST_F(ModalDialogTest, MessageBoxInsideANotificationKeepsTheNotificationsComing) {
    AskingSink sink;
    ULONG connection = 0;
    ASSERT_EQ(store_->Advise(0, nullptr, fnevObjectMoved, &sink, &connection), S_OK);
    Bytes first = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"first");
    Bytes second = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    Current().afterPosts = [&] {
        EXPECT_EQ(Move(second, PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID), S_OK);
    };
    ASSERT_EQ(Move(first, PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID), S_OK);
    MSG message{};
    while (sink.answer == 0 && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EXPECT_EQ(sink.answer, IDOK);
    EXPECT_EQ(sink.heard, 2);
    EXPECT_TRUE(sink.heardWhileBoxOpen);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(store_->Unadvise(connection), S_OK);
}

// A visible modal dialog is painted by its own loop: its three statics ask for their colours as
// they paint, before the timer, which comes after paint, ends the dialog.
INT_PTR CALLBACK PaintCountingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetTimer(dialog, 1, 0, nullptr);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            ++Current().posted;
            return FALSE;
        case WM_TIMER:
            EndDialog(dialog, Current().posted);
            return TRUE;
        default:
            return FALSE;
    }
}

TEST_F(ModalDialogTest, AVisibleDialogIsPaintedByItsLoop) {
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, Template(103), owner_, PaintCountingProc, 0), 3);
}

TEST_F(ModalDialogTest, EndDialogDuringInitReturnsAtOnceWithoutShowing) {
    Current().endAtInit = 5;
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, Template(100), owner_, ScriptedProc, 77), 5);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(Current().dialog));
    EXPECT_EQ(Current().posted, 0);
}

TEST_F(ModalDialogTest, ByResourceIdAndAQuitMessageEndsTheLoopAndIsPassedOn) {
    Current().afterPosts = [] { PostQuitMessage(9); };
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), owner_, ScriptedProc, 77), 0);
    EXPECT_EQ(Current().posted, 3);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    MSG message{};
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);  // the quit waits for the outer loop
    EXPECT_EQ(message.wParam, 9u);
}

TEST_F(ModalDialogTest, ModelessDialogWithoutVisibleStyleStaysHidden) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, Template(101), nullptr, ScriptedProc, 77);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_NE(GetActiveWindow(), dialog);
    WCHAR title[64] = {};
    GetWindowTextW(dialog, title, 64);
    EXPECT_EQ(std::u16string(title), u"Quorvel Recv Message");
    WCHAR className[16] = {};
    GetClassNameW(dialog, className, 16);
    EXPECT_EQ(std::u16string(className), u"#32770");
    EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr);
    EXPECT_NE(GetDlgItem(dialog, 1050), nullptr);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, 1050)), 1050);
    // It keeps working hidden: its posted messages are dispatched by any loop.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(Current().posted, 3);
    EXPECT_FALSE(IsWindowVisible(dialog));
    // Shown later, it gives the focus to its first tab stop, as its TRUE answer asked.
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    DestroyWindow(dialog);
}

// The dialog procedure's contract: TRUE ends a message with DWL_MSGRESULT as its result (reset
// before each call), or with the answer itself for WM_INITDIALOG and the WM_CTLCOLOR* messages;
// FALSE lets the dialog's own handling answer.
struct Reply {
    UINT message = 0;
    INT_PTR answer = FALSE;
    LONG_PTR result = 0;  // put in DWL_MSGRESULT when not 0
};

Reply& Replying() {
    static Reply reply;
    return reply;
}

INT_PTR CALLBACK ReplyingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    const Reply& reply = Replying();
    if (message != reply.message) return FALSE;
    if (reply.result != 0) SetWindowLongPtrW(dialog, DWL_MSGRESULT, reply.result);
    return reply.answer;
}

TEST_F(ModalDialogTest, ProcedureAnswersAndTheDialogsOwnHandling) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, Template(101), nullptr, ReplyingProc, 0);
    ASSERT_NE(dialog, nullptr);
    const auto brush = reinterpret_cast<INT_PTR>(CreateSolidBrush(RGB(1, 2, 3)));
    const auto white = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    const auto font = SendMessageW(dialog, WM_GETFONT, 0, 0);
    ASSERT_NE(font, 0);
    struct Case {
        const char* what;
        Reply reply;
        UINT message;
        LRESULT expected;
    };
    const Case cases[] = {
        {"TRUE gives DWL_MSGRESULT", {WM_APP, TRUE, 42}, WM_APP, 42},
        {"which is reset before each call", {WM_APP, TRUE, 0}, WM_APP, 0},
        {"FALSE leaves it to the dialog",
         {WM_APP, FALSE, 42},
         DM_GETDEFID,
         MAKELRESULT(IDOK, DC_HASDEFID)},
        {"TRUE takes it over",
         {DM_GETDEFID, TRUE, MAKELRESULT(IDCANCEL, DC_HASDEFID)},
         DM_GETDEFID,
         MAKELRESULT(IDCANCEL, DC_HASDEFID)},
        {"a colour answer is the brush itself",
         {WM_CTLCOLORSTATIC, brush, 7},
         WM_CTLCOLORSTATIC,
         brush},
        {"no colour answer: the white default",
         {WM_CTLCOLORSTATIC, FALSE, 0},
         WM_CTLCOLORSTATIC,
         white},
        {"the dialog keeps its font", {WM_GETFONT, FALSE, 0}, WM_GETFONT, font},
    };
    HDC dc = GetDC(dialog);
    for (const Case& c : cases) {
        Replying() = c.reply;
        const bool colour = c.message == WM_CTLCOLORSTATIC;
        EXPECT_EQ(SendMessageW(dialog, c.message, colour ? reinterpret_cast<WPARAM>(dc) : 0,
                               colour ? reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1050)) : 0),
                  c.expected)
            << c.what;
    }
    ReleaseDC(dialog, dc);
    // WM_CLOSE: left to the dialog it becomes IDCANCEL; taken by the procedure, nothing follows.
    for (INT_PTR answer : {FALSE, TRUE}) {
        Replying() = Reply{WM_CLOSE, answer, 0};
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        MSG message{};
        const bool posted = PeekMessageW(&message, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE);
        EXPECT_EQ(posted, answer == FALSE);
        EXPECT_EQ(posted ? LOWORD(message.wParam) : IDCANCEL, IDCANCEL);
    }
    DestroyWindow(dialog);
    DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
}

}  // namespace
