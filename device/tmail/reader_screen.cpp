// The reader screen.
#include "reader_screen.h"

#include <algorithm>
#include <string>

#include "draft_check.h"
#include "screen_frame.h"
#include "tmail_ids.h"
#include "wingdi.h"

namespace {

// Shows one message in a full-screen modal dialog and returns the user's choice as a ReaderChoice.
// RunReaderScreen puts the instance and a pointer to the message into file-wide state, then
// OnInitDialog builds the frame, fills the controls, subclasses the text control and lays
// everything out. The text control is made as tall as its text, so it is the dialog that scrolls,
// and the subclass passes the arrow keys on to it. As the state is shared, one reader can run at a
// time.
struct Reader {
    HINSTANCE instance = nullptr;
    // Borrowed from the caller of RunReaderScreen: it must outlive the dialog, and is null between
    // runs.
    const SmsMessage* message = nullptr;
};

Reader reader;

// The text control's own window procedure, kept so that TextProc can forward what it does not
// handle.
WNDPROC textProc = nullptr;

// The text keeps up and down for itself: they scroll the reader a line at a time.
LRESULT CALLBACK TextProc(HWND text, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without this answer the dialog manager would use the arrows to move the focus, and the key
    // presses below would not arrive.
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS;
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        SendMessageW(GetParent(text), WM_VSCROLL, wParam == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0);
        return 0;
    }
    return CallWindowProcW(textProc, text, message, wParam, lParam);
}

// The height the text needs at `width`, word-wrapped in its own font.
int TextHeight(HWND text, int width) {
    const std::u16string shown = DialogItemText(GetParent(text), IDC_TEXT);
    HDC dc = GetDC(text);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, width, 0};
    // DT_CALCRECT draws nothing: it keeps the width and moves the bottom down to fit the wrapped
    // lines. DT_NOPREFIX makes an ampersand in a message count as a plain character.
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(text, dc);
    return static_cast<int>(needed.bottom);
}

void Layout(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    const int pad = ScaledPixels(4);
    const int line = ScaledPixels(18);
    const int label = ScaledPixels(40);
    const int width = client.right - 2 * pad;
    MoveWindow(GetDlgItem(dialog, IDC_PARTY_LABEL), pad, pad, label, line, TRUE);
    MoveWindow(GetDlgItem(dialog, IDC_PARTY), pad + label, pad, std::max(0, width - label), line,
               TRUE);
    MoveWindow(GetDlgItem(dialog, IDC_TIME), pad, pad + line, width, line, TRUE);
    const int top = pad + 2 * line + pad;
    // As tall as the text: a long one reaches below and the reader scrolls.
    HWND text = GetDlgItem(dialog, IDC_TEXT);
    // At 96 dpi with a client area 300 high, top is 4 + 36 + 4 = 44 and the text gets at least 300
    // - 44 - 4 = 252. A text that needs 400 gets 404 and so ends below the screen.
    const int height = std::max<int>(client.bottom - top - pad, TextHeight(text, width) + pad);
    MoveWindow(text, pad, top, width, height, TRUE);
    // The dialog must work out its scroll range again, as the text control may now end elsewhere.
    SendMessageW(dialog, DM_RESETSCROLL, 0, TRUE);
}

void Fill(HWND dialog, const SmsMessage& message) {
    // A message of our own has no sender, so its recipients are shown in that place.
    const bool received = !message.sender.empty();
    SetDlgItemTextW(dialog, IDC_PARTY_LABEL, received ? u"From:" : u"To:");
    const std::u16string party = received ? message.sender : JoinRecipients(message.recipients);
    SetDlgItemTextW(dialog, IDC_PARTY, party.c_str());
    SetDlgItemTextW(dialog, IDC_TIME, LongMessageTime(message.time).c_str());
    SetDlgItemTextW(dialog, IDC_TEXT, message.text.c_str());
}

BOOL OnInitDialog(HWND dialog) {
    if (!MakeScreen(dialog, reader.instance, IDR_READER)) {
        EndDialog(dialog, static_cast<INT_PTR>(ReaderChoice::kDone));
        return TRUE;
    }
    SetOpenChildScreen(dialog);
    Fill(dialog, *reader.message);
    HWND text = GetDlgItem(dialog, IDC_TEXT);
    // Done before the control gets the focus, so that its first key press already goes through
    // TextProc.
    textProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextProc)));
    Layout(dialog);
    SetFocus(text);
    SendMessageW(dialog, WM_VSCROLL, SB_TOP, 0);  // a long text is read from the sender on
    // A message already read costs no store access. The caller's copy is const and keeps its old
    // flag.
    if (!reader.message->read) MarkSmsRead(reader.message->folder, reader.message->id);
    return FALSE;  // the focus is set
}

void Leave(HWND dialog, ReaderChoice choice) {
    EndDialog(dialog, static_cast<INT_PTR>(choice));
}

INT_PTR CALLBACK ReaderProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_SIZE:
            Layout(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDM_REPLY:
                    Leave(dialog, ReaderChoice::kReply);
                    break;
                case IDM_DELETE:
                    Leave(dialog, ReaderChoice::kDelete);
                    break;
                case IDM_MOVE_TO_DRAFTS:
                    Leave(dialog, ReaderChoice::kMoveToDrafts);
                    break;
                case IDM_DONE:
                case IDOK:
                case IDCANCEL:
                    Leave(dialog, ReaderChoice::kDone);
                    break;
                default:
                    break;
            }
            return TRUE;
        default:
            return ChildScreenMessage(dialog, message, lParam,
                                      [](HWND screen) { Leave(screen, ReaderChoice::kDone); })
                .value_or(FALSE);
    }
}

}  // namespace

ReaderChoice RunReaderScreen(HINSTANCE instance, HWND owner, const SmsMessage& message) {
    reader.instance = instance;
    reader.message = &message;
    const INT_PTR result =
        DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_READER), owner, ReaderProc, 0);
    reader.message = nullptr;
    // A failed DialogBoxParamW gives a value outside the choices or 0, and both end as kDone. The
    // upper bound is the last enumerator, so a choice added after it must move the bound.
    if (result < 0 || result > static_cast<INT_PTR>(ReaderChoice::kMoveToDrafts)) {
        return ReaderChoice::kDone;
    }
    return static_cast<ReaderChoice>(result);
}
