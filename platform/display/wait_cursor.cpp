// The wait cursor: eight dots on a ring, dark blue fading to light, in the screen's middle,
// sized for the profile's dpi (a 24-pixel ring at 96 dpi). Each dot is a filled circle written
// straight into the composed pixels.
#include "wait_cursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "device/cursor.h"
#include "winuser.h"

namespace device {
namespace {

int Scaled(int at96, int dpi) {
    return (at96 * dpi + 48) / 96;
}

void Dot(ScreenImage& image, int cx, int cy, int radius, std::uint32_t colour) {
    for (int y = std::max(cy - radius, 0); y <= std::min(cy + radius, image.height - 1); ++y) {
        for (int x = std::max(cx - radius, 0); x <= std::min(cx + radius, image.width - 1); ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > radius * radius) continue;
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x)] = colour;
        }
    }
}

// The shade of dot `i` of 8: from dark blue (0) to a pale one (7).
std::uint32_t Shade(int i) {
    const auto blend = [i](int dark, int pale) { return dark + (pale - dark) * i / 7; };
    return 0xFF000000u | (static_cast<std::uint32_t>(blend(0x10, 0xC8)) << 16) |
           (static_cast<std::uint32_t>(blend(0x40, 0xDC)) << 8) |
           static_cast<std::uint32_t>(blend(0xA0, 0xF4));
}

}  // namespace

void DrawWaitCursor(ScreenImage& image, const Profile& profile,
                    const std::vector<TopLevelWindow>& windows) {
    const HWND foreground = GetForegroundWindow();
    const auto owner = std::find_if(windows.begin(), windows.end(), [foreground](const auto& w) {
        return w.handle == foreground && w.visible;
    });
    if (owner == windows.end()) return;
    const CursorState cursor = CursorOfProcess(owner->pid);
    if (!cursor.Visible() || cursor.shape != CursorShape::Wait) return;
    const int ring = Scaled(12, profile.dpi);
    const int dot = Scaled(3, profile.dpi);
    const int cx = image.width / 2, cy = image.height / 2;
    for (int i = 0; i < 8; ++i) {
        const double angle = std::numbers::pi / 4 * i;
        Dot(image, cx + static_cast<int>(std::lround(ring * std::sin(angle))),
            cy - static_cast<int>(std::lround(ring * std::cos(angle))), dot, Shade(i));
    }
}

}  // namespace device
