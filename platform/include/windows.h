// The device's programming interface, all of it: include this one header.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "errhandlingapi.h"
#include "handleapi.h"
#include "fileapi.h"
#include "timezoneapi.h"
#include "sysinfoapi.h"
#include "sysparams.h"
#include "synchapi.h"
#include "processthreadsapi.h"
#include "libloaderapi.h"
#include "crt16.h"

#if __has_include("winuser.h")
#include "winuser.h"
#endif
#if __has_include("wingdi.h")
#include "wingdi.h"
#endif
