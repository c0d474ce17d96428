// Steps the program's dialogs share beyond the shell pattern: finding a template in the
// program's resources, opening as a screen, giving controls a font, handing Back on to the
// focused control, and the message switch of their procedures.
#pragma once

#include <initializer_list>

#include "windows.h"

// Dialog template `id` of the program's instance (FindResourceW with RT_DIALOG, LoadResource).
// NULL when the resources hold no such template.
LPCDLGTEMPLATEW FindScreenTemplate(UINT id);

// The first two steps of every screen: full screen, then the soft-key bar of menu `menuId`.
// The bar; when either fails the dialog is ended (EndDialog 0) and NULL answered.
HWND OpenScreenOrEnd(HWND dialog, UINT menuId);

// WM_SETFONT with `font` (none keeps the system font) on each control of `ids`.
void SetControlFonts(HWND dialog, HFONT font, std::initializer_list<int> ids, BOOL redraw);

// WM_HOTKEY of an overridden Back key: passed on with SHSendBackToFocusWindow; any other hot
// key is ignored.
void PassBackKeyOn(WPARAM wParam, LPARAM lParam);

// What a screen's procedure does with the messages it handles.
struct ScreenHandlers {
    void (*init)(HWND dialog);                   // WM_INITDIALOG
    void (*layout)(HWND dialog);                 // WM_SIZE; null where the template places stay
    void (*command)(HWND dialog, WORD command);  // WM_COMMAND, the command's id
};

// The switch of a screen's procedure: TRUE for WM_INITDIALOG (so that the first tab stop gets
// the focus), WM_SIZE when there is a layout, WM_COMMAND and WM_HOTKEY (Back passed on);
// FALSE for every other message.
INT_PTR DispatchScreenMessage(const ScreenHandlers& handlers, HWND dialog, UINT message,
                              WPARAM wParam, LPARAM lParam);
