// The timers of this process, read by the message loop.
#pragma once

#include <optional>

#include "winuser.h"

namespace user {

// The WM_TIMER message of the earliest due timer that passes the filter; with `remove` the
// timer starts its next period.
std::optional<MSG> TakeDueTimer(HWND filter, UINT filterMin, UINT filterMax, bool remove);

// Milliseconds until the next timer is due (0 if one is due now), or -1 without timers.
int MillisecondsToNextTimer();

void RemoveTimersOf(HWND window);

// The procedure of the timer (window, id) if it is `procedure`; null otherwise.
TIMERPROC FindTimerProcedure(HWND window, UINT_PTR id, LPARAM procedure);

}  // namespace user
