// The reader screen.
#include "reader_screen.h"

#include <algorithm>

#include "draft_check.h"
#include "screen_frame.h"
#include "tmail_ids.h"

namespace {

struct Reader {
    HINSTANCE instance = nullptr;
    const SmsMessage* message = nullptr;
};

Reader reader;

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
    MoveWindow(GetDlgItem(dialog, IDC_TEXT), pad, top, width,
               std::max<LONG>(0, client.bottom - top - pad), TRUE);
}

void Fill(HWND dialog, const SmsMessage& message) {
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
    Layout(dialog);
    Fill(dialog, *reader.message);
    if (!reader.message->read) MarkSmsRead(reader.message->folder, reader.message->id);
    return TRUE;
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
        case WM_HOTKEY:
            if (HIWORD(lParam) == VK_TBACK) Leave(dialog, ReaderChoice::kDone);
            return TRUE;
        case WM_TMAIL_LEAVE:
            Leave(dialog, ReaderChoice::kDone);
            return TRUE;
        case WM_DESTROY:
            if (OpenChildScreen() == dialog) SetOpenChildScreen(nullptr);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

ReaderChoice RunReaderScreen(HINSTANCE instance, HWND owner, const SmsMessage& message) {
    reader.instance = instance;
    reader.message = &message;
    const INT_PTR result =
        DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_READER), owner, ReaderProc, 0);
    reader.message = nullptr;
    if (result < 0 || result > static_cast<INT_PTR>(ReaderChoice::kMoveToDrafts)) {
        return ReaderChoice::kDone;
    }
    return static_cast<ReaderChoice>(result);
}
