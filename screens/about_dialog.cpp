// The About dialog: the icon, "Smartphone Quorvel v1.0b" and the disclaimer, closed by OK.
#include "screens/about_dialog.h"

#include "resources/resource_ids.h"
#include "screens/layouts.h"
#include "screens/main_window.h"
#include "screens/screen_dialog.h"
#include "screens/screen_shell.h"
#include "store/app_context.h"

namespace {

BOOL InitAbout(HWND dialog) {
    if (!MakeScreenFullScreen(dialog)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    HWND bar = CreateScreenMenuBar(dialog, IDR_ABOUT_MENU);
    if (bar == nullptr) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    OverrideBackKey(bar);
    SetWindowTextW(dialog, u"About");
    SetControlFonts(dialog, appContext.smallFont, {IDC_DISCLAIMER}, TRUE);
    SetControlFonts(dialog, appContext.normalFont, {IDC_HEADING}, TRUE);
    return TRUE;
}

void OnCommand(HWND dialog, WORD command) {
    if (command != IDM_ABOUT_OK) {
        return;
    }
    if (appContext.mainWindow != nullptr) {
        RefreshMainWindow();
    }
    EndDialog(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return InitAbout(dialog);
        case WM_SIZE:
            LayoutAboutDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            OnCommand(dialog, LOWORD(wParam));
            return TRUE;
        case WM_HOTKEY:
            PassBackKeyOn(wParam, lParam);
            return TRUE;
        default:
            return FALSE;
    }
}
