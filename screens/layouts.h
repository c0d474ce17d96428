// The layouts of the main window, the Time change dialog and the About dialog: run from each
// dialog's WM_SIZE, they read the client rectangle and move every control to a place computed
// from the line unit L and the icon unit I (screen_metrics.h). The Options dialog keeps its
// template places.
#pragma once

#include "windows.h"

// Main window: the usage bar's row exists only while the monthly allowance is above 0.
void LayoutMainWindow(HWND dialog);

// Hides the small folder icons of the main window and shows the large ones (24 x 24).
void SwitchToLargeIcons(HWND dialog);

void LayoutTimeChangeDialog(HWND dialog);

// The disclaimer stands at the bottom of the client area, or just below it on a wide screen.
void LayoutAboutDialog(HWND dialog);
