// Test rig for the device clock: a local time that stands still in this process.
#pragma once

#include "windef.h"

namespace device {

// While a time is set, GetLocalTime in this process gives exactly that time, and SetLocalTime
// sets it (as well as moving the device's offset for every process). Null releases it; then
// the clock runs again from the device offset. Other processes never see the frozen time.
void FreezeLocalTime(const SYSTEMTIME* time);

}  // namespace device
