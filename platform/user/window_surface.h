// The surfaces this process's top-level windows paint into: shared files the display maps (see
// device/screen_surfaces.h), or private memory while the process is not attached to a device.
#pragma once

#include <cstdint>
#include <optional>

#include "device/gdi.h"
#include "windef.h"

namespace user {

// The surface of a top-level window of this process, laid out for the window's current size
// (a new, white one when the size changed). Nothing for a window of no area.
std::optional<device::SurfaceView> SurfaceOf(HWND topLevel);

// A paint reached the surface: its generation moves on and viewers are told.
void SurfacePainted(HWND topLevel);

// The window went: its surface file is removed.
void DropSurface(HWND topLevel);

}  // namespace user
