// The shell's title bar across the top of the screen.
#pragma once

#include <vector>

#include "device/display.h"
#include "device/profile.h"
#include "device/user.h"

namespace device {

// Draws the bar, `profile.captionHeight` high: the title of the foreground window (when it is
// one of `windows` and visible) on the left, the device clock (hours:minutes) on the right.
void DrawTitleBar(ScreenImage& image, const Profile& profile,
                  const std::vector<TopLevelWindow>& windows);

}  // namespace device
