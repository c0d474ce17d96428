// The screen reactions handed in at start-up, and their null-safe calls.
#include "accounting/screen_hooks.h"

// Keeps one set of callbacks for the process, all null until SetScreenHooks copies a set in, and
// checks each pointer before calling through it.
static ScreenHooks screenHooks;

void SetScreenHooks(const ScreenHooks& hooks) {
    screenHooks = hooks;
}

bool HookTimeChangeDialogOpen() {
    return screenHooks.timeChangeDialogOpen != nullptr && screenHooks.timeChangeDialogOpen();
}

void HookBringTimeChangeDialogToFront() {
    if (screenHooks.bringTimeChangeDialogToFront != nullptr) {
        screenHooks.bringTimeChangeDialogToFront();
    }
}

void HookOpenTimeChangeDialog() {
    if (screenHooks.openTimeChangeDialog != nullptr) {
        screenHooks.openTimeChangeDialog();
    }
}

bool HookMainWindowOpen() {
    return screenHooks.mainWindowOpen != nullptr && screenHooks.mainWindowOpen();
}

void RefreshMainWindowIfOpen() {
    // A null mainWindowOpen already counts as closed, but refreshMainWindow can be null on its own
    // and needs its own check.
    if (HookMainWindowOpen() && screenHooks.refreshMainWindow != nullptr) {
        screenHooks.refreshMainWindow();
    }
}
