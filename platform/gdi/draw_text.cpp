// DrawTextW: text formatted into a rectangle (alignment, single line or word-wrapped lines,
// prefix underlines, end ellipsis, measuring with DT_CALCRECT).
#include <string>
#include <utility>
#include <vector>

#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "text_layout.h"
#include "winerror.h"

namespace gdi = device::gdi;

namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// The text as shown: "&&" becomes "&", "&x" becomes an underlined x, a last lone "&" goes;
// on a single line, carriage returns and line feeds are left out.
std::u16string Prepare(std::u16string_view text, UINT format, Ranges* underlined) {
    std::u16string shown;
    shown.reserve(text.size());
    // Both switches come straight from the format, so the loop can drop line breaks first and only
    // then look at prefixes.
    bool prefixes = (format & DT_NOPREFIX) == 0;
    bool single = (format & DT_SINGLELINE) != 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (single && (c == u'\r' || c == u'\n')) continue;
        if (prefixes && c == u'&') {
            if (i + 1 >= text.size()) break;
            // Moving i past the ampersand means only the character after it is appended. "a&bc"
            // gives "abc" with the range (1, 1), while "a&&b" gives "a&b" and no range.
            c = text[++i];
            if (c != u'&') {
                // A high surrogate counts as two units so that the underline covers the whole
                // pair; its second half is appended by the next round of the loop.
                std::size_t units = (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
                underlined->emplace_back(shown.size(), units);
            }
        }
        shown += c;
    }
    return shown;
}

// An inverted rectangle counts as width 0, never negative.
int Width(const RECT& rect) {
    return std::max<LONG>(0, rect.right - rect.left);
}

// The layout's width, wrapping, ellipsis and alignment from the format.
gdi::LayoutShape ShapeOf(const RECT& rect, UINT format) {
    gdi::LayoutShape shape;
    shape.singleLine = (format & DT_SINGLELINE) != 0;
    shape.wrap = (format & DT_WORDBREAK) && !shape.singleLine;
    shape.ellipsize = (format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT);
    // The width is set only when lines must be broken or cut. Otherwise it keeps its default, and
    // DrawTextW places the block itself. The minimum of 1 keeps an empty box from giving a zero or
    // negative width.
    if (shape.wrap || shape.ellipsize) shape.width = std::max(1, Width(rect));
    if (shape.ellipsize && !shape.singleLine) {
        shape.height = std::max<LONG>(1, rect.bottom - rect.top);
    }
    if (format & DT_CENTER) {
        shape.alignment = PANGO_ALIGN_CENTER;
    } else if (format & DT_RIGHT) {
        shape.alignment = PANGO_ALIGN_RIGHT;
    }
    return shape;
}

}  // namespace

// Returns the text's height, or for vertically placed single lines the distance from the box's top
// to the text's bottom; 0 means failure or nothing to show.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    gdi::Font* font = context ? gdi::Find<gdi::Font>(context->font) : nullptr;
    if (font == nullptr || rect == nullptr || (text == nullptr && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative count means the text ends at its terminating zero. A count of 0 leaves the view
    // empty, which is why a null text is accepted then.
    std::u16string_view given;
    if (count < 0) {
        given = std::u16string_view(text);
    } else if (count > 0) {
        given = std::u16string_view(text, static_cast<std::size_t>(count));
    }
    RECT box = gdi::Coords(*rect);
    Ranges underlined;
    std::u16string shown = Prepare(given, format, &underlined);
    // With nothing to show, measuring collapses the rectangle onto its top left corner.
    if (shown.empty()) {
        if (format & DT_CALCRECT) {
            rect->right = box.left;
            rect->bottom = box.top;
        }
        return 0;
    }
    const gdi::TextLayout& layout = gdi::MakeLayout(*font, shown, underlined, ShapeOf(box, format));
    PangoRectangle extents = gdi::PixelExtents(layout.get());
    bool fitted = pango_layout_get_width(layout.get()) >= 0;  // positioned within the width
    int height = extents.height;
    // Measuring moves only the right and bottom edges and returns before anything is drawn.
    if (format & DT_CALCRECT) {
        rect->right = box.left + extents.width;
        rect->bottom = box.top + height;
        return height;
    }
    // The block's top left corner in logical coordinates.
    int x = box.left;
    // Without a layout width Pango has nothing to align a lone line against, so the block is moved
    // here. A box from 10 to 110 and text 40 wide give x = 10 + (100 - 40) / 2 = 40.
    if (!fitted && (format & DT_CENTER)) {
        x = box.left + (Width(box) - extents.width) / 2;
    } else if (!fitted && (format & DT_RIGHT)) {
        x = box.right - extents.width;
    }
    int y = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = box.top + (box.bottom - box.top - height) / 2;
        } else if (format & DT_BOTTOM) {
            y = box.bottom - height;
        }
    }
    RECT limit = context->ToSurface(box);
    bool opaque = context->bkMode == OPAQUE;
    gdi::DrawLayout(*context, layout, x + context->origin.x, y + context->origin.y,
                    context->textColor, (format & DT_NOCLIP) ? nullptr : &limit,
                    opaque ? &context->bkColor : nullptr);
    // For a box from 20 to 60 and a height of 16, centring gives y = 32 and the result is 32 - 20
    // + 16 = 28.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) {
        return y - box.top + height;
    }
    return height;
}
