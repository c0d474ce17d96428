// The cursor of this process as the screen shows it: which system cursor is set and whether the
// display counter lets it show. Device-side interface, not the program's.
#pragma once

#include <functional>

namespace device {

enum class CursorShape { None, Arrow, Wait, Other };

struct CursorState {
    CursorShape shape = CursorShape::None;
    int displayCount = -1;  // ShowCursor's counter
    bool Visible() const { return displayCount >= 0 && shape != CursorShape::None; }
};

CursorState CurrentCursor();

// Called after every change of the cursor or the counter (the screen redraws); one observer.
void SetCursorObserver(std::function<void()> observer);

}  // namespace device
