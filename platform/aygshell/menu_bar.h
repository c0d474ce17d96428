// The soft-key bars of this process: which window each belongs to, its keys, and the keys whose
// default the window has overridden.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "windows.h"

namespace aygshell {

struct SoftKey {
    UINT command = 0;
    BYTE state = 0;
    BYTE style = 0;
    std::u16string text;
    int popup = -1;  // the position of the popup in the menu's top level; -1 for none
};

struct MenuBar {
    HWND window = nullptr;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    std::vector<SoftKey> keys;       // left key first
    std::map<UINT, WORD> overrides;  // virtual key -> SHMBOF_ flags
    int pressed = -1;                // the key the pen went down on (Pocket PC); -1 for none
    bool tracking = false;           // a key's popup is open: its keys go to the popup
};

// The bar of a window (its parent), or null.
MenuBar* BarOfParent(HWND parent);

// Sends the parent WM_COMMAND for a key, or drops its popup down above the bar.
void PressSoftKey(MenuBar& bar, std::size_t key);

// Back pressed while `bar` is the foreground window's bar.
void PressBack(MenuBar& bar);

// Starts the shell's look at keys, once per process.
void WatchKeys();

}  // namespace aygshell
