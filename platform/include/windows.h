// The device's programming interface, all of it: include this one header.
//
// The resource compiler reads these headers too (it defines RC_INVOKED): what it cannot read -
// C++ includes, types, declarations - stands inside #ifndef RC_INVOKED, and the constants a
// resource script may name are plain numbers (no u suffix, no casts), so both compilers read
// them. commctrl.h and aygshell.h follow the same rule.
#pragma once

#include "crt16.h"
#include "errhandlingapi.h"
#include "fileapi.h"
#include "handleapi.h"
#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "sysinfoapi.h"
#include "sysparams.h"
#include "timezoneapi.h"
#include "windef.h"
#include "winerror.h"
#include "wingdi.h"
#include "winnls.h"
#include "winuser.h"
