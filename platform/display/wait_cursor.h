// The wait cursor on the composed screen: while the foreground window's process has the wait
// cursor set and shown (SetCursor, ShowCursor), a ring of dots turns in the middle of the screen.
#pragma once

#include <vector>

#include "device/display.h"
#include "device/profile.h"
#include "device/user.h"

namespace device {

// Draws the wait cursor over `image` when the foreground process shows it.
void DrawWaitCursor(ScreenImage& image, const Profile& profile,
                    const std::vector<TopLevelWindow>& windows);

}  // namespace device
