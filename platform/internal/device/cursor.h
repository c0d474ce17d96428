// The cursor of a process as the screen shows it: which system cursor is set and whether the
// display counter lets it show. Each attached process publishes its state in
// <run>/cursors/<pid> and notes a screen change whenever it changes, so the display can draw the
// foreground process's cursor. Device-side interface, not the program's.
#pragma once

#include <functional>

#include "windef.h"

namespace device {

enum class CursorShape { None, Arrow, Wait, Other };

struct CursorState {
    CursorShape shape = CursorShape::None;
    int displayCount = -1;  // ShowCursor's counter
    bool Visible() const { return displayCount >= 0 && shape != CursorShape::None; }
};

CursorState CurrentCursor();

// The cursor state a device process last published; the default state (nothing shown) when it
// published none.
CursorState CursorOfProcess(DWORD pid);

// Removes the cursor file of `pid` if the process that published it has ended.
void RemoveEndedProcessCursor(DWORD pid);

// Called after every change of the cursor or the counter (the screen redraws); one observer.
void SetCursorObserver(std::function<void()> observer);

}  // namespace device
