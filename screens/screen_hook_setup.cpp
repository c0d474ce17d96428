// The screens' reactions handed to the accounting: the main window's refresh and whether it is
// open, and the Time change dialog's calls.
#include "screens/screen_hook_setup.h"

#include "accounting/screen_hooks.h"
#include "screens/main_window.h"
#include "screens/time_change_dialog.h"

void InstallScreenHooks() {
    SetScreenHooks(ScreenHooks{
        .timeChangeDialogOpen = TimeChangeDialogOpen,
        .bringTimeChangeDialogToFront = BringTimeChangeDialogToFront,
        .openTimeChangeDialog = OpenTimeChangeDialog,
        .mainWindowOpen = MainWindowOpen,
        .refreshMainWindow = RefreshMainWindow,
    });
}
