// What the dialog manager keeps for each dialog of this process: its font and base units, the
// state of its modal loop, the control that has or last had its focus, its default button and
// its scroll offset. The record lives from the dialog's creation to its WM_NCDESTROY.
#pragma once

#include "winuser.h"

namespace user {

struct DialogInfo {
    HFONT font = nullptr;
    bool ownsFont = false;  // a DS_SETFONT font, deleted with the dialog
    int baseX = 0;          // average character width of the dialog font, pixels
    int baseY = 0;          // character height of the dialog font, pixels
    bool ended = false;     // EndDialog was called
    INT_PTR result = 0;
    HWND savedFocus = nullptr;
    WORD defaultId = IDOK;
    int scrollOffset = 0;   // pixels the controls are moved up by vertical scrolling
    int contentBottom = 0;  // lowest control edge, unscrolled client coordinates
};

DialogInfo* FindDialog(HWND dialog);
DialogInfo& AddDialog(HWND dialog);
// Drops the record and deletes the font it owns.
void RemoveDialog(HWND dialog);

// The dialog's procedure (DWL_DLGPROC) is called through this, and the dialog class
// "#32770" is registered by it; both once per process.
void EnsureDialogClass();
constexpr const char16_t* kDialogClass = u"#32770";

}  // namespace user
