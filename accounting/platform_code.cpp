// The one platform code of the process, zero until start-up sets it.
#include "accounting/platform_code.h"

int platformCode = kPlatformCodeUnknown;
