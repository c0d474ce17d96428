// The standard control classes: "Static", "ListBox", "Edit", "Button". Each registers itself;
// RegisterStandardControls registers them all (and the dialog class) once per process.
#pragma once

#include "winuser.h"

namespace user::controls {

void RegisterStatic();
void RegisterListBox();
void RegisterEdit();
void RegisterButton();

// The colour of selected items and of the focused push button's face.
constexpr COLORREF kHighlight = 0x00C06000;  // RGB(0, 96, 192)

}  // namespace user::controls

namespace user {

void RegisterStandardControls();

}  // namespace user
