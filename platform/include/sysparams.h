// System parameters answered from the device profile.
#pragma once

#include "windef.h"

#define SPI_GETWORKAREA 48
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258

#ifndef RC_INVOKED
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
#endif  // RC_INVOKED
