// The Time change dialog (template 142): opened by the billing check when the local clock lies
// before the current billing period. Update sets the clock from the two pickers and checks the
// period again; Cancel keeps the clock and starts the counting afresh. At most one is open: its
// handle is kept in the AppContext while it is.
#pragma once

#include "windows.h"

// The procedure of template 142, opened modal with no owner.
INT_PTR CALLBACK TimeChangeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Sets the local clock to the date of the date picker (1056) at the time of the time picker
// (1057), milliseconds 0.
void ApplyPickedTime(HWND dialog);

// The accounting's time-change hooks.
// Whether the dialog is open (its handle is recorded in the AppContext).
bool TimeChangeDialogOpen();
// SetForegroundWindow on the open dialog.
void BringTimeChangeDialogToFront();
// Runs the dialog, modal with no owner, until Update or Cancel closes it.
void OpenTimeChangeDialog();
