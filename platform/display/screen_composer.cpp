// Composes the device's screen: the home background, then the visible top-level windows from
// the back of the device's z-order to the front, each copied from its surface to its screen
// rectangle (clipped to the screen), then the shell's title bar over the top and the wait cursor
// while the foreground process shows it.
#include <algorithm>

#include "device/display.h"
#include "device/profile.h"
#include "device/screen_surfaces.h"
#include "device/user.h"
#include "title_bar.h"
#include "wait_cursor.h"

namespace device {
namespace {

void CopyWindow(ScreenImage& image, const TopLevelWindow& window) {
    std::optional<SurfaceMapping> surface = SurfaceMapping::Open(window.handle);
    if (!surface) return;
    const int left = std::max<int>(window.rect.left, 0);
    const int top = std::max<int>(window.rect.top, 0);
    const int right = std::min<int>(
        {window.rect.right, static_cast<int>(window.rect.left) + surface->width(), image.width});
    const int bottom = std::min<int>(
        {window.rect.bottom, static_cast<int>(window.rect.top) + surface->height(), image.height});
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* source = surface->row(y - window.rect.top);
        std::uint32_t* target =
            &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
        for (int x = left; x < right; ++x) target[x] = source[x - window.rect.left] | 0xFF000000u;
    }
}

}  // namespace

ScreenImage ComposeScreen() {
    const Profile& profile = CurrentProfile();
    ScreenImage image;
    image.width = std::clamp(profile.screenWidth, 1, kMaxSurfaceSide);
    image.height = std::clamp(profile.screenHeight, 1, kMaxSurfaceSide);
    image.pixels.assign(
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
        kHomeBackground);
    std::vector<TopLevelWindow> windows = ListTopLevelWindows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (window->visible) CopyWindow(image, *window);
    }
    DrawTitleBar(image, profile, windows);
    DrawWaitCursor(image, profile, windows);
    return image;
}

ScreenImage ScaleImage(const ScreenImage& image, int scale) {
    if (scale <= 1) return image;
    ScreenImage scaled;
    scaled.width = image.width * scale;
    scaled.height = image.height * scale;
    scaled.pixels.resize(static_cast<std::size_t>(scaled.width) *
                         static_cast<std::size_t>(scaled.height));
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            scaled.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(scaled.width) +
                          static_cast<std::size_t>(x)] = image.at(x / scale, y / scale);
        }
    }
    return scaled;
}

}  // namespace device
