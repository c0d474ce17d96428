// The screen reactions the accounting needs, handed in from above at start-up so that the
// accounting depends on no screen code. A null hook means "no such screen": the dialog is not
// open, the main window is not open, opening does nothing.
#pragma once

struct ScreenHooks {
    bool (*timeChangeDialogOpen)();
    void (*bringTimeChangeDialogToFront)();
    void (*openTimeChangeDialog)();
    bool (*mainWindowOpen)();
    void (*refreshMainWindow)();
};

void SetScreenHooks(const ScreenHooks& hooks);

// RefreshMainWindow when the main window is open; nothing otherwise.
void RefreshMainWindowIfOpen();

// The single hooks, each harmless when not set.
bool HookTimeChangeDialogOpen();
void HookBringTimeChangeDialogToFront();
void HookOpenTimeChangeDialog();
bool HookMainWindowOpen();
