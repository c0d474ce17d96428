// A device context: the pixels it draws into, where its logical origin lies, what is visible,
// the objects selected into it and its text colours and modes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cairo_canvas.h"
#include "pixels.h"
#include "wingdi.h"

namespace device::gdi {

struct DeviceContext {
    enum class Kind { Surface, Screen, Memory };

    Kind kind = Kind::Memory;
    Pixels target;
    POINT origin{0, 0};      // surface position of logical (0, 0), the viewport origin included
    POINT viewport{0, 0};    // SetViewportOrgEx: logical (0, 0) in device coordinates
    std::vector<RECT> clip;  // visible parts, surface coordinates, inside the target
    std::vector<std::uint32_t> scratch;  // the screen context's own pixels

    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;  // memory contexts only
    bool monochrome = false;   // the selected bitmap has one bit per pixel

    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = 0;    // TA_LEFT | TA_TOP
    POINT position{0, 0};  // MoveToEx / LineTo, logical

    // What SaveDC keeps and RestoreDC brings back (the selected bitmap stays as it is).
    struct Saved {
        HBRUSH brush;
        HPEN pen;
        HFONT font;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
        UINT textAlign;
        POINT position;
        POINT origin;
        POINT viewport;
        std::vector<RECT> clip;
    };
    std::vector<Saved> saved;

    CairoCanvas canvas;  // made on first text output, dropped when the target changes

    // Logical rectangle to surface coordinates.
    RECT ToSurface(const RECT& logical) const { return Offset(logical, origin); }
    // The bounds of the clip, surface coordinates; empty when nothing is visible.
    RECT VisibleBounds() const;
    // Points the context at other pixels, all of them visible (memory contexts).
    void Retarget(const Pixels& pixels);
    // Makes what was drawn into `rect` (surface coordinates) black or white in a monochrome
    // context.
    void FinishDrawing(const RECT& rect);
    // Before reading or writing pixels directly after cairo drew, and after writing them.
    void FlushCanvas() { canvas.Flush(); }
    void MarkDirty() { canvas.MarkDirty(); }
};

// The context behind `dc`, or null.
DeviceContext* FindDc(HDC dc);

// Whether `object` is selected into any context.
bool IsSelected(HGDIOBJ object);

}  // namespace device::gdi
