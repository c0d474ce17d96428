// The shell pattern every screen follows when it opens: the dialog made full screen, its
// soft-key bar created from the program's menu and bar resources, Back taken over.
#pragma once

#include "windows.h"

// SHInitDialog with SHIDIF_SIZEDLGFULLSCREEN. FALSE when the shell refuses.
BOOL MakeScreenFullScreen(HWND dialog);

// SHCreateMenuBar with the menu `menuId` of the program's instance (SHCMBF_HMENU, the
// platform's record size 36). The bar, or NULL when the shell refuses.
HWND CreateScreenMenuBar(HWND dialog, UINT menuId);

// Back loses its default action on `bar` and reaches the bar's dialog as WM_HOTKEY with
// HIWORD(lParam) VK_TBACK.
void OverrideBackKey(HWND bar);
