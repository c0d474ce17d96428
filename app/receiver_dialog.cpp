// The resident receiver's dialog procedure and its creation.
#include "app/receiver_dialog.h"

#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "store/app_context.h"

namespace {

// The dialog template `id` of the program's resources, or none.
LPCDLGTEMPLATEW LoadDialogTemplate(HINSTANCE instance, int id) {
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!resource) return nullptr;
    // The loaded handle serves directly as the template pointer; a failed load yields null, which
    // callers handle like a missing resource.
    return static_cast<LPCDLGTEMPLATEW>(LoadResource(instance, resource));
}

void OpenMainWindow() {
    HINSTANCE instance = appContext.instance;
    LPCDLGTEMPLATEW dialogTemplate = LoadDialogTemplate(instance, IDD_MAIN);
    if (!dialogTemplate) return;
    // This returns only after the main window closes; until then the dialog's own loop dispatches
    // the thread's messages, the receiver's included.
    DialogBoxIndirectParamW(instance, dialogTemplate, nullptr, MainWindowProc, 0);
}

}  // namespace

INT_PTR CALLBACK ReceiverDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message != MSG_SHOW_MAIN) return 0;
    OpenMainWindow();
    return 1;
}

void CreateResidentReceiver(HINSTANCE instance) {
    LPCDLGTEMPLATEW dialogTemplate = LoadDialogTemplate(instance, IDD_RECEIVER);
    if (!dialogTemplate) return;
    // The dialog is modeless, so the call returns at once and WinMain's loop serves it; later
    // launches find it by its title.
    CreateDialogIndirectParamW(instance, dialogTemplate, nullptr, ReceiverDialogProc, 0);
}
