// The window and message-range filter of GetMessageW and PeekMessageW.
#pragma once

#include "user_state.h"

namespace user {

// A null window filter takes every message; a window takes its own and its children's.
// A range of 0, 0 takes every message number.
inline bool PassesFilter(const MSG& message, HWND filter, UINT filterMin, UINT filterMax) {
    if (filter != nullptr && !IsSelfOrDescendant(filter, message.hwnd)) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

}  // namespace user
