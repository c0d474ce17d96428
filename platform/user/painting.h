// Window painting inside the window manager: update regions, the paint messages they give rise
// to, and the device contexts that paint a window's part of its top-level window's surface.
#pragma once

#include "window.h"

namespace user {

// Adds part of the client area (all of it for null; client coordinates) to the window's update
// region; with `erase`, WM_ERASEBKGND is due before the next WM_PAINT.
void InvalidateClient(Window& window, const RECT* rect, bool erase);

// A window comes into view (shown, created visible, moved or resized): it and its children are
// to be painted whole, background and frame included.
void ExposeWindow(HWND handle);

// A child window leaves the place it had (hidden, moved or destroyed): its parent and the
// siblings beneath that overlapped it paint there again.
void ExposeUncovered(const Window& child);

// The paint message source: the first visible window, top-level windows front first and every
// parent before its children, that has something to paint.
bool NextPaintMessage(HWND filter, UINT filterMin, UINT filterMax, bool remove, MSG* message);

// Sends WM_ERASEBKGND with a context clipped to the update region; true when the window erased
// (a non-zero answer).
bool EraseBackground(HWND handle);

// Draws the window's WS_BORDER frame, if it has one, when it is due.
void DrawFrameIfDue(Window& window);

// The default handling of WM_ERASEBKGND (the class background brush) and WM_PAINT.
LRESULT DefaultEraseBackground(HWND handle, HDC dc);
LRESULT DefaultPaint(HWND handle);

}  // namespace user
