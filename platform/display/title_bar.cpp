// The title bar, drawn through the device's drawing library into the composed image: a plain
// bar in the shell's colour.
#include "title_bar.h"

#include <algorithm>

#include "device/gdi.h"
#include "windows.h"
#include "wingdi.h"

namespace device {

void DrawTitleBar(ScreenImage& image, const Profile& profile, const std::vector<TopLevelWindow>&) {
    const int height = std::clamp(profile.captionHeight, 0, image.height);
    if (height == 0) return;
    SurfaceView view{image.pixels.data(), image.width, image.height, image.width * 4};
    RECT bar{0, 0, image.width, height};
    HDC dc = CreateSurfaceDC(view, POINT{0, 0}, std::span<const RECT>(&bar, 1));
    if (dc == nullptr) return;
    HBRUSH brush = CreateSolidBrush(RGB(0x1F, 0x4E, 0x8C));
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
    DeleteSurfaceDC(dc);
}

}  // namespace device
