// The Options dialog (template 107): the billing day of the month, picked with a spinner over
// the days 1 to 31, and the monthly allowance of included messages. A new billing day resets
// the period's totals, so it is stored only after the user confirms.
#pragma once

#include "windows.h"

// The procedure of template 107, opened modal by the main window as its owner.
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
