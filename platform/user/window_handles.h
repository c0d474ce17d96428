// Window handles, unique across every process of the device.
#pragma once

#include "windef.h"

namespace user {

// A handle no process of the device has had yet: a multiple of 4, never null. Null when the
// device's run directory cannot be used.
HWND AllocateWindowHandle();

}  // namespace user
