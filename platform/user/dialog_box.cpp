// Modal dialogs: DialogBoxIndirectParamW, DialogBoxParamW and EndDialog. The dialog shows
// whatever its template's WS_VISIBLE says, the owner is disabled, and a message loop of its own
// runs until EndDialog: it dispatches everything the thread receives meanwhile (posted
// messages, datagrams of the process channel such as store notifications, paint and timers),
// passing the dialog's own messages through IsDialogMessageW. Then the owner is enabled again,
// before the dialog is destroyed so that the activation returns to it, and the value given to
// EndDialog is returned. A quit message ends the loop as well: it is posted again for the loop
// outside, and the dialog returns 0.
#include "dialog_create.h"
#include "dialog_info.h"
#include "errhandlingapi.h"
#include "user_state.h"
#include "winerror.h"

using namespace user;

namespace {

struct OwnerDisabled {
    HWND owner = nullptr;
    bool disabled = false;

    explicit OwnerDisabled(HWND window) : owner(window) {
        if (owner != nullptr && IsWindowEnabled(owner)) {
            EnableWindow(owner, FALSE);
            disabled = true;
        }
    }
    ~OwnerDisabled() {
        if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;
};

// Runs until the dialog has ended or gone; answers its result.
INT_PTR RunModalLoop(HWND dialog) {
    for (;;) {
        DialogInfo* info = FindDialog(dialog);
        if (info == nullptr) return 0;
        if (info->ended) return info->result;
        MSG message{};
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return 0;
        }
        if (got == -1) return -1;
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

namespace user {

INT_PTR RunModalDialog(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner,
                       DLGPROC procedure, LPARAM initParam) {
    HWND ownerTop = owner == nullptr ? nullptr : TopLevelOf(owner);
    HWND dialog = CreateDialogFromTemplate(instance, bytes, ownerTop, procedure, initParam, true);
    if (dialog == nullptr) return -1;
    INT_PTR result = 0;
    {
        OwnerDisabled disabled(ownerTop);
        result = RunModalLoop(dialog);
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

}  // namespace user

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM initParam) {
    return RunModalDialog(instance, TemplateBytes(dialogTemplate), owner, procedure, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogInfo* info = FindDialog(dialog);
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    info->ended = true;
    info->result = result;
    // Wakes a modal loop that waits on the channel when EndDialog came from a datagram handler.
    PostMessageW(dialog, WM_NULL, 0, 0);
    return TRUE;
}
