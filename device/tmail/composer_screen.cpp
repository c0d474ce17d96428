// The composer screen.
#include "composer_screen.h"

#include <algorithm>

#include "draft_check.h"
#include "screen_frame.h"
#include "tmail_ids.h"

namespace {

struct Composer {
    HINSTANCE instance = nullptr;
    const Composition* start = nullptr;
    std::optional<EntryId> draft;
};

Composer composer;

void Layout(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    const int pad = ScaledPixels(4);
    const int label = ScaledPixels(16);
    const int field = ScaledPixels(22);
    const int width = client.right - 2 * pad;
    int y = pad;
    MoveWindow(GetDlgItem(dialog, IDC_TO_LABEL), pad, y, width, label, TRUE);
    y += label;
    MoveWindow(GetDlgItem(dialog, IDC_TO), pad, y, width, field, TRUE);
    y += field + pad;
    MoveWindow(GetDlgItem(dialog, IDC_BODY_LABEL), pad, y, width, label, TRUE);
    y += label;
    MoveWindow(GetDlgItem(dialog, IDC_BODY), pad, y, width, field, TRUE);
}

std::vector<std::u16string> TypedRecipients(HWND dialog) {
    return SplitRecipients(DialogItemText(dialog, IDC_TO));
}

// Saves what the editor holds in Drafts; false, after saying so, when the store refused.
bool SaveDraft(HWND dialog) {
    std::optional<EntryId> saved =
        SaveSmsDraft(composer.draft, TypedRecipients(dialog), DialogItemText(dialog, IDC_BODY));
    if (!saved) {
        MessageBoxW(dialog, u"The message could not be saved in Drafts.", kMessageBoxCaption,
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    composer.draft = saved;
    return true;
}

bool Untouched(HWND dialog) {
    return !composer.draft && DialogItemText(dialog, IDC_TO).empty() &&
           DialogItemText(dialog, IDC_BODY).empty();
}

void Send(HWND dialog) {
    if (!SaveDraft(dialog)) return;
    const std::u16string problem =
        DraftProblem(TypedRecipients(dialog), DialogItemText(dialog, IDC_BODY));
    if (!problem.empty()) {
        MessageBoxW(dialog, problem.c_str(), kMessageBoxCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!MoveSms(SmsFolder::kDrafts, *composer.draft, SmsFolder::kOutbox)) {
        MessageBoxW(dialog, u"The message could not be sent. It stays in Drafts.",
                    kMessageBoxCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(dialog, IDOK);
}

// Leaving by Back keeps what was typed as a draft.
void Leave(HWND dialog) {
    if (!Untouched(dialog)) SaveDraft(dialog);
    EndDialog(dialog, IDCANCEL);
}

void AddRecipient(HWND dialog) {
    std::u16string to = DialogItemText(dialog, IDC_TO);
    while (!to.empty() && to.back() == u' ') to.pop_back();
    if (!to.empty() && to.back() != u';') to += u"; ";
    SetDlgItemTextW(dialog, IDC_TO, to.c_str());
    HWND field = GetDlgItem(dialog, IDC_TO);
    SetFocus(field);
    const auto end = static_cast<WPARAM>(to.size());
    SendMessageW(field, EM_SETSEL, end, static_cast<LPARAM>(end));
}

void OnCommand(HWND dialog, WORD id) {
    switch (id) {
        case IDM_SEND:
            Send(dialog);
            break;
        case IDM_SAVE_DRAFT:
            if (SaveDraft(dialog)) EndDialog(dialog, IDCANCEL);
            break;
        case IDM_ADD_RECIPIENT:
            AddRecipient(dialog);
            break;
        case IDM_CANCEL:
            EndDialog(dialog, IDCANCEL);
            break;
        default:
            break;
    }
}

BOOL OnInitDialog(HWND dialog) {
    if (!MakeScreen(dialog, composer.instance, IDR_COMPOSER)) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    SetOpenChildScreen(dialog);
    Layout(dialog);
    SetDlgItemTextW(dialog, IDC_TO, composer.start->to.c_str());
    SetDlgItemTextW(dialog, IDC_BODY, composer.start->text.c_str());
    HWND focus = GetDlgItem(dialog, composer.start->to.empty() ? IDC_TO : IDC_BODY);
    SetFocus(focus);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(focus));
    SendMessageW(focus, EM_SETSEL, end, static_cast<LPARAM>(end));
    return FALSE;  // the focus is set
}

INT_PTR CALLBACK ComposerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_SIZE:
            Layout(dialog);
            return TRUE;
        case WM_COMMAND:
            OnCommand(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return ChildScreenMessage(dialog, message, lParam, Leave).value_or(FALSE);
    }
}

}  // namespace

void RunComposerScreen(HINSTANCE instance, HWND owner, const Composition& start) {
    composer.instance = instance;
    composer.start = &start;
    composer.draft = start.draft;
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_COMPOSER), owner, ComposerProc, 0);
    composer.start = nullptr;
    composer.draft.reset();
}
