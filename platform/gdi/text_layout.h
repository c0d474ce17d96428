// Text laid out by Pango for a device context's font: the shared Pango context, layouts made
// from UTF-16 text with underlined ranges, and drawing a layout into a context's pixels.
#pragma once

#include <pango/pangocairo.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "device_context.h"
#include "font.h"

namespace device::gdi {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

// The process's Pango context (fontconfig font map, grey antialiasing, whole-pixel metrics).
PangoContext* SharedPangoContext();

// A layout of UTF-8 text in a font description, without attributes.
LayoutPtr LayoutWith(const PangoFontDescription* description, const std::string& utf8);

// A layout and what of it is underlined: crisp lines of whole pixels drawn by DrawLayout, as
// the platform draws them, rather than Pango's.
struct TextLayout {
    LayoutPtr layout;
    bool underlineAll = false;                    // an underlined font
    std::vector<std::pair<int, int>> underlined;  // UTF-8 byte ranges: first, end
    int underlineOffset = 1;                      // below the baseline, pixels
    int underlineThickness = 1;

    PangoLayout* get() const { return layout.get(); }
};

// How a layout is set: unlimited and left-aligned by default.
struct LayoutShape {
    int width = 0;   // pixels; 0: no width
    int height = 0;  // pixels; 0: no height (with ellipsis: the lines that fit)
    bool wrap = false;
    bool ellipsize = false;
    bool singleLine = false;
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
};

// A layout of `text` in `font` (resolved for the current device), each of `underlined` (ranges
// of UTF-16 units: first, count) underlined on top of what the font itself asks for. Layouts
// are kept for the next call with the same font, text and shape (a window repaints the same
// texts over and over, and shaping is the dearest part of drawing text); the one answered is
// valid until the next call.
const TextLayout& MakeLayout(
    Font& font, std::u16string_view text,
    const std::vector<std::pair<std::size_t, std::size_t>>& underlined = {},
    const LayoutShape& shape = {});

// Logical extents of a layout in whole pixels.
PangoRectangle PixelExtents(PangoLayout* layout);

// Draws `layout` with its top left corner at surface (x, y) in `color`, inside the context's
// clip and, if given, inside `limit` (surface coordinates). With an opaque background the
// logical extent of every line is filled with `background` first.
void DrawLayout(DeviceContext& dc, const TextLayout& text, int x, int y, COLORREF color,
                const RECT* limit, const COLORREF* background);

}  // namespace device::gdi
