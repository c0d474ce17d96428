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
    bool prefixes = (format & DT_NOPREFIX) == 0;
    bool single = (format & DT_SINGLELINE) != 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (single && (c == u'\r' || c == u'\n')) continue;
        if (prefixes && c == u'&') {
            if (i + 1 >= text.size()) break;
            c = text[++i];
            if (c != u'&') {
                std::size_t units = (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
                underlined->emplace_back(shown.size(), units);
            }
        }
        shown += c;
    }
    return shown;
}

int Width(const RECT& rect) {
    return std::max<LONG>(0, rect.right - rect.left);
}

// A length in Pango units: at least one pixel, at most a million (Pango counts in int).
int PangoLength(LONG pixels) {
    return std::clamp<LONG>(pixels, 1, 1 << 20) * PANGO_SCALE;
}

// Sets up the layout's width, wrapping, ellipsis and alignment from the format.
void Format(PangoLayout* layout, const RECT& rect, UINT format) {
    bool single = (format & DT_SINGLELINE) != 0;
    if (single) pango_layout_set_single_paragraph_mode(layout, TRUE);
    if ((format & DT_WORDBREAK) && !single) {
        pango_layout_set_width(layout, PangoLength(Width(rect)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT)) {
        pango_layout_set_width(layout, PangoLength(Width(rect)));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        if (!single) {
            pango_layout_set_height(layout, PangoLength(rect.bottom - rect.top));
        }
    }
    if (format & DT_CENTER) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    } else if (format & DT_RIGHT) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    }
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    gdi::Font* font = context ? gdi::Find<gdi::Font>(context->font) : nullptr;
    if (font == nullptr || rect == nullptr || (text == nullptr && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view given;
    if (count < 0) {
        given = std::u16string_view(text);
    } else if (count > 0) {
        given = std::u16string_view(text, static_cast<std::size_t>(count));
    }
    RECT box = gdi::Coords(*rect);
    Ranges underlined;
    std::u16string shown = Prepare(given, format, &underlined);
    if (shown.empty()) {
        if (format & DT_CALCRECT) {
            rect->right = box.left;
            rect->bottom = box.top;
        }
        return 0;
    }
    gdi::TextLayout layout = gdi::MakeLayout(*font, shown, underlined);
    Format(layout.get(), box, format);
    PangoRectangle extents = gdi::PixelExtents(layout.get());
    bool fitted = pango_layout_get_width(layout.get()) >= 0;  // positioned within the width
    int height = extents.height;
    if (format & DT_CALCRECT) {
        rect->right = box.left + extents.width;
        rect->bottom = box.top + height;
        return height;
    }
    // The block's top left corner in logical coordinates.
    int x = box.left;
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
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) {
        return y - box.top + height;
    }
    return height;
}
