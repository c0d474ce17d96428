// Removing windows.
#pragma once

#include "windef.h"

namespace user {

// Removes a window whose creation was refused at WM_NCCREATE: it gets WM_NCDESTROY only.
void DiscardWindow(HWND window);

}  // namespace user
