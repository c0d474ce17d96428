// Input for the device's windows from outside their processes (the control tool and the live
// screen): keys go to the process of the device's foreground window, which queues them for its
// window with the focus; a tap goes to the process of the front window under the point.
// The caller must be attached to the device. Device-side interface, not the program's.
#pragma once

#include "windef.h"

namespace device {

// One key event of virtual key `key`: WM_KEYDOWN (down) or WM_KEYUP. False when no process
// holds the foreground or it cannot be reached.
bool SendKeyToForeground(UINT key, bool down);

// A character with no key of its own: WM_CHAR alone.
bool SendCharacterToForeground(char16_t character);

// A click at screen coordinates (WM_LBUTTONDOWN and WM_LBUTTONUP in the client coordinates of
// the window under the point, which is activated as a click activates). False when no window
// of a device process lies there.
bool TapScreen(int x, int y);

// The virtual key whose press types `character` once translated (TranslateMessage), if any:
// digits, letters typed in lower case, space, '*' and '#'.
bool KeyForCharacter(char16_t character, UINT* key);

}  // namespace device
