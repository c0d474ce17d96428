// The device's screen as a person sees it: composed from the surfaces of the visible top-level
// windows in the device's z-order, over a plain home background, under the shell's title bar
// (the foreground window's title and the device clock, in the profile's caption height).
// Device-side interface, not the program's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace device {

// Opaque pixels, 0xFFRRGGBB, rows of `width`.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Home background and title bar colours.
constexpr std::uint32_t kHomeBackground = 0xFFD8E4F0;
constexpr std::uint32_t kTitleBarBackground = 0xFF1F4E8C;

// Composes the screen of the current device once.
ScreenImage ComposeScreen();

// Each pixel made an N x N block.
ScreenImage ScaleImage(const ScreenImage& image, int scale);

// Writes the image as PNG. False with a message in `error` when it cannot.
bool WritePng(const ScreenImage& image, const std::filesystem::path& file, std::string* error);

// The device key a name stands for (softleft, softright, back, up, down, left, right, action,
// home, 0-9, *, #): its virtual key. False for an unknown name.
bool KeyByName(std::string_view name, UINT* key);

// Shows the screen live in a host window until the window is closed, repainting whenever the
// screen changes and passing keys (and clicks on a Pocket PC) to the device. Returns 0 when the
// window was closed, 1 with a message in `error` when there is no display to open it on.
int RunLiveScreen(int scale, std::string* error);

}  // namespace device
