// The popup menu TrackPopupMenuEx shows: the open levels (the popup and the popups opened from
// it), each in a window of the menu class, with its highlighted item and item places.
#pragma once

#include <vector>

#include "winuser.h"

namespace user {

inline constexpr char16_t kPopupMenuClass[] = u"#32768";

struct PopupLevel {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int selected = -1;            // the highlighted item, -1 for none
    std::vector<RECT> itemRects;  // client coordinates, one per item
};

// The open levels, the first one outermost; empty while no popup menu is tracked.
const std::vector<PopupLevel>& OpenPopupLevels();

// The level shown in `window`, or null.
const PopupLevel* PopupLevelOf(HWND window);

// Pixel sizes of the popup's rows at the profile's dpi.
struct PopupMetrics {
    int itemHeight;
    int separatorHeight;
    int margin;  // left and right of the text
};
PopupMetrics CurrentPopupMetrics();

}  // namespace user
