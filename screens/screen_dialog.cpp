// The steps the program's dialogs share: their templates, their fonts, their Back key.
#include "screens/screen_dialog.h"

#include "aygshell.h"
#include "store/app_context.h"

LPCDLGTEMPLATEW FindScreenTemplate(UINT id) {
    HRSRC found = FindResourceW(appContext.instance, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (found == nullptr) {
        return nullptr;
    }
    return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(appContext.instance, found)));
}

void SetControlFonts(HWND dialog, HFONT font, std::initializer_list<int> ids, BOOL redraw) {
    for (int id : ids) {
        SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
}

void PassBackKeyOn(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(lParam) == VK_TBACK) {
        SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
    }
}
