// The About dialog: the icon, "Smartphone Quorvel v1.0b" and the disclaimer, closed by OK.
#include "screens/about_dialog.h"

#include "resources/resource_ids.h"
#include "screens/layouts.h"
#include "screens/main_window.h"
#include "screens/screen_dialog.h"
#include "screens/screen_shell.h"
#include "store/app_context.h"

namespace {

void InitAbout(HWND dialog) {
    HWND bar = OpenScreenOrEnd(dialog, IDR_ABOUT_MENU);
    if (bar == nullptr) {
        return;
    }
    OverrideBackKey(bar);
    SetWindowTextW(dialog, u"About");
    // The fonts are borrowed from the AppContext, where they last only as long as the main window
    // is open, so this dialog must not delete them.
    SetControlFonts(dialog, appContext.smallFont, {IDC_DISCLAIMER}, TRUE);
    SetControlFonts(dialog, appContext.normalFont, {IDC_HEADING}, TRUE);
}

void OnCommand(HWND dialog, WORD command) {
    // Other commands are ignored, so this id is the only one that ends the dialog here.
    if (command != IDM_ABOUT_OK) {
        return;
    }
    if (appContext.mainWindow != nullptr) {
        RefreshMainWindow();
    }
    EndDialog(dialog, 0);
}

// The members are filled by position: set-up, layout, then commands.
constexpr ScreenHandlers kHandlers = {InitAbout, LayoutAboutDialog, OnCommand};

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchScreenMessage(kHandlers, dialog, message, wParam, lParam);
}
