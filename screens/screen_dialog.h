// Steps the program's dialogs share beyond the shell pattern: finding a template in the
// program's resources, giving controls a font, and handing Back on to the focused control.
#pragma once

#include <initializer_list>

#include "windows.h"

// Dialog template `id` of the program's instance (FindResourceW with RT_DIALOG, LoadResource).
// NULL when the resources hold no such template.
LPCDLGTEMPLATEW FindScreenTemplate(UINT id);

// WM_SETFONT with `font` (none keeps the system font) on each control of `ids`.
void SetControlFonts(HWND dialog, HFONT font, std::initializer_list<int> ids, BOOL redraw);

// WM_HOTKEY of an overridden Back key: passed on with SHSendBackToFocusWindow; any other hot
// key is ignored.
void PassBackKeyOn(WPARAM wParam, LPARAM lParam);
