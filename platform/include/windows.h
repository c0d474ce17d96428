// The device's programming interface, all of it: include this one header.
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
#include "winnls.h"
#include "winuser.h"
