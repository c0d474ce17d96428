// The steps the program's dialogs share: their templates, their fonts, their Back key.
#include "screens/screen_dialog.h"

#include "aygshell.h"
#include "screens/screen_shell.h"
#include "store/app_context.h"

// Chains find, load and lock; the answer points into the module's own resource data, so callers
// have nothing to free or unlock.
LPCDLGTEMPLATEW FindScreenTemplate(UINT id) {
    HRSRC found = FindResourceW(appContext.instance, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (found == nullptr) {
        return nullptr;
    }
    return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(appContext.instance, found)));
}

HWND OpenScreenOrEnd(HWND dialog, UINT menuId) {
    // The bar is attempted only after full screen succeeds, so one null check covers both
    // failures.
    HWND bar = MakeScreenFullScreen(dialog) ? CreateScreenMenuBar(dialog, menuId) : nullptr;
    if (bar == nullptr) {
        // EndDialog merely marks the dialog for closing and returns here, so an init handler must
        // itself stop on NULL.
        EndDialog(dialog, 0);
    }
    return bar;
}

void SetControlFonts(HWND dialog, HFONT font, std::initializer_list<int> ids, BOOL redraw) {
    for (int id : ids) {
        SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
}

void PassBackKeyOn(WPARAM wParam, LPARAM lParam) {
    // The high word of a WM_HOTKEY lParam is the virtual key, the low word its modifiers.
    if (HIWORD(lParam) == VK_TBACK) {
        SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
    }
}

INT_PTR DispatchScreenMessage(const ScreenHandlers& handlers, HWND dialog, UINT message,
                              WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            handlers.init(dialog);
            return TRUE;
        case WM_SIZE:
            if (handlers.layout == nullptr) {
                return FALSE;
            }
            handlers.layout(dialog);
            return TRUE;
        case WM_COMMAND:
            // The notification code in the high word is dropped, so control notifications arrive
            // here too, and command handlers must ignore ids they don't know.
            handlers.command(dialog, LOWORD(wParam));
            return TRUE;
        case WM_HOTKEY:
            PassBackKeyOn(wParam, lParam);
            return TRUE;
        default:
            return FALSE;
    }
}
