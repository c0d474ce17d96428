// The shared Pango context, layouts of UTF-16 text, and drawing them with cairo.
#include "text_layout.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

#include "device/utf16.h"

namespace device::gdi {

// Text goes from UTF-16 to pixels in two steps: MakeLayout builds or finds a laid-out text, and
// DrawLayout paints it through the device context's cairo canvas. Layouts are set in one shared
// Pango context, made on first use. MakeLayout resolves the font, turns everything that affects
// the result into a key and asks a least-recently-used cache before NewLayout does the costly
// work. The cache owns what MakeLayout returns, so a caller measures and draws a layout before
// asking for another. Underlines bypass Pango: NewLayout records them as byte ranges, and
// DrawLayout fills them as rectangles.
PangoContext* SharedPangoContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* made = pango_font_map_create_context(map);
        g_object_unref(map);  // the context keeps it
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        // Hinted metrics and rounded glyph positions put glyphs on whole pixels, the grid that
        // PixelExtents and the underline rectangles use as well.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(made, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(made, TRUE);
        return made;
    }();
    return context;
}

// Pango takes the length in bytes and copies both text and description, so the caller may free
// them afterwards.
LayoutPtr LayoutWith(const PangoFontDescription* description, const std::string& utf8) {
    LayoutPtr layout(pango_layout_new(SharedPangoContext()));
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

namespace {

// A length in Pango units: at least one pixel, at most a million (Pango counts in int).
int PangoLength(int pixels) {
    // Clamping comes before the multiplication: 1 << 20 times 1024 is 1 << 30, which still fits an
    // int. The lower bound matters too, because Pango reads a negative width as no width and a
    // negative height as a number of lines.
    return std::clamp(pixels, 1, 1 << 20) * PANGO_SCALE;
}

// Reads the font's description and metrics, so Resolve must have run on the font first, as
// MakeLayout sees to.
TextLayout NewLayout(Font& font, std::u16string_view text,
                     const std::vector<std::pair<std::size_t, std::size_t>>& underlined,
                     const LayoutShape& shape) {
    std::string utf8 = ToUtf8(text);
    TextLayout made;
    made.layout = LayoutWith(font.description.get(), utf8);
    PangoLayout* layout = made.get();
    made.underlineAll = font.log.lfUnderline != 0;
    made.underlineOffset = font.metrics.underlineOffset;
    made.underlineThickness = font.metrics.underlineThickness;
    // Pango counts in UTF-8 bytes, so each end is the byte length of the text before it. In u"aéb"
    // the range (1, 1) becomes (1, 3), as é takes two bytes. A range starting at or past the end
    // is dropped, and substr cuts a count that runs past it.
    for (auto [first, count] : underlined) {
        if (first >= text.size()) continue;
        made.underlined.emplace_back(
            static_cast<int>(ToUtf8(text.substr(0, first)).size()),
            static_cast<int>(ToUtf8(text.substr(0, first + count)).size()));
    }
    if (font.log.lfStrikeOut) {
        // A new attribute covers the whole text. The list takes ownership of it and the layout
        // holds its own reference to the list, hence the single unref here.
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    if (shape.singleLine) pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (shape.width > 0 || shape.wrap || shape.ellipsize) {
        pango_layout_set_width(layout, PangoLength(shape.width));
    }
    if (shape.wrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    if (shape.ellipsize) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        // Without a height Pango keeps its default and ellipsizes each paragraph to one line.
        if (shape.height > 0) pango_layout_set_height(layout, PangoLength(shape.height));
    }
    pango_layout_set_alignment(layout, shape.alignment);
    return made;
}

// The key of a layout: font, density, shape, underlines and text, as UTF-16 units.
std::u16string LayoutKey(const Font& font, std::u16string_view text,
                         const std::vector<std::pair<std::size_t, std::size_t>>& underlined,
                         const LayoutShape& shape) {
    // Each number takes exactly four units, low word first, so fields cannot run into each other.
    // Without underlines the text starts at unit 24; each range adds eight more, and their number
    // is stored ahead of them to keep keys unambiguous.
    std::u16string key;
    auto add = [&key](std::uint64_t value) {
        for (int i = 0; i < 4; ++i) key += static_cast<char16_t>((value >> (16 * i)) & 0xFFFF);
    };
    // Description, metrics and strikeout are not in the key themselves, so serial and density
    // together must tell apart fonts that differ in them.
    add(font.serial);
    add(static_cast<std::uint64_t>(font.resolvedDpi));
    add(static_cast<std::uint32_t>(shape.width));
    add(static_cast<std::uint32_t>(shape.height));
    // A wrapped, ellipsized, centred layout gives 1 | 2 | 16 = 19.
    add((shape.wrap ? 1u : 0u) | (shape.ellipsize ? 2u : 0u) | (shape.singleLine ? 4u : 0u) |
        (static_cast<unsigned>(shape.alignment) << 4));
    add(underlined.size());
    for (auto [first, count] : underlined) {
        add(first);
        add(count);
    }
    key += text;
    return key;
}

// The list holds the layouts in order of use and the index finds them by key. List iterators
// survive splicing and insertion elsewhere, so the index needs no update when an entry moves to
// the front.
class LayoutCache {
  public:
    static constexpr std::size_t kCapacity = 256;

    const TextLayout* Find(const std::u16string& key) {
        auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);  // most recent first
        return &found->second->second;
    }
    const TextLayout& Add(std::u16string key, TextLayout layout) {
        if (entries_.size() >= kCapacity) {
            // The index entry goes first, since its key is read from the list entry that pop_back
            // destroys.
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
        entries_.emplace_front(std::move(key), std::move(layout));
        // emplace leaves an existing key alone, so Add expects a key that Find has just missed.
        index_.emplace(entries_.front().first, entries_.begin());
        return entries_.front().second;
    }

  private:
    std::list<std::pair<std::u16string, TextLayout>> entries_;
    std::unordered_map<std::u16string, decltype(entries_)::iterator> index_;
};

}  // namespace

const TextLayout& MakeLayout(Font& font, std::u16string_view text,
                             const std::vector<std::pair<std::size_t, std::size_t>>& underlined,
                             const LayoutShape& shape) {
    static LayoutCache* cache = new LayoutCache;  // used under the library's lock only
    // Must come before the key and the layout, which read the density, description and metrics of
    // the resolved font.
    Resolve(font);
    std::u16string key = LayoutKey(font, text, underlined, shape);
    if (const TextLayout* kept = cache->Find(key)) return *kept;
    return cache->Add(std::move(key), NewLayout(font, text, underlined, shape));
}

PangoRectangle PixelExtents(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return logical;
}

namespace {

// Limits drawing to the context's clip, cut to `limit` if given; false if nothing is visible.
bool ClipTo(cairo_t* cairo, const DeviceContext& dc, const RECT* limit) {
    // The rectangles form one path, so the clip is their union. It stays in force until the
    // caller's cairo_restore.
    bool any = false;
    for (const RECT& visible : dc.clip) {
        RECT part = visible;
        if (limit != nullptr && !Intersect(visible, *limit, &part)) continue;
        cairo_rectangle(cairo, part.left, part.top, part.right - part.left, part.bottom - part.top);
        any = true;
    }
    if (any) cairo_clip(cairo);
    return any;
}

void SetColor(cairo_t* cairo, COLORREF color) {
    cairo_set_source_rgb(cairo, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

}  // namespace

namespace {

// Adds the underlines of `text` at surface (x, y) to the cairo path, in whole pixels.
void UnderlinePath(cairo_t* cairo, const TextLayout& text, int x, int y) {
    PangoLayoutIter* lines = pango_layout_get_iter(text.get());
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(lines, nullptr, &extents);
        // The baseline counts from the layout's top and is rounded to a pixel: with y = 10, a
        // baseline of 12800 units (12.5 pixels, rounded to 13) and offset 1, the line starts at
        // 24.
        int top = y + PANGO_PIXELS(pango_layout_iter_get_baseline(lines)) + text.underlineOffset;
        // In right-to-left text the start lies right of the end, hence min and max.
        auto run = [&](int from, int to) {  // layout units
            int left = x + PANGO_PIXELS(std::min(from, to)),
                right = x + PANGO_PIXELS(std::max(from, to));
            if (right > left) {
                cairo_rectangle(cairo, left, top, right - left, text.underlineThickness);
            }
        };
        if (text.underlineAll) {
            run(extents.x, extents.x + extents.width);
            // In a do-while, continue still evaluates the condition, so the iterator moves on.
            continue;
        }
        int lineStart = line->start_index, lineEnd = line->start_index + line->length;
        for (auto [first, end] : text.underlined) {
            if (end <= lineStart || first >= lineEnd) continue;
            int from = 0, to = 0;
            pango_layout_line_index_to_x(line, std::max(first, lineStart), FALSE, &from);
            pango_layout_line_index_to_x(line, std::min(end, lineEnd), FALSE, &to);
            // index_to_x measures from the line's own left edge, so the line's offset, non-zero
            // when centred, is added.
            run(extents.x + from, extents.x + to);
        }
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
}

}  // namespace

void DrawLayout(DeviceContext& dc, const TextLayout& text, int x, int y, COLORREF color,
                const RECT* limit, const COLORREF* background) {
    PangoLayout* layout = text.get();
    cairo_t* cairo = dc.canvas.Context(dc.target);
    if (cairo == nullptr) return;
    // Saving keeps the clip and colour set below from leaking into later drawing.
    cairo_save(cairo);
    if (ClipTo(cairo, dc, limit)) {
        if (background != nullptr) {
            SetColor(cairo, *background);
            PangoLayoutIter* lines = pango_layout_get_iter(layout);
            do {
                PangoRectangle line;
                pango_layout_iter_get_line_extents(lines, nullptr, &line);
                // The first argument rounds outwards to whole pixels, so neighbouring lines leave
                // no unfilled gap between them.
                pango_extents_to_pixels(&line, nullptr);
                cairo_rectangle(cairo, x + line.x, y + line.y, line.width, line.height);
            } while (pango_layout_iter_next_line(lines));
            pango_layout_iter_free(lines);
            cairo_fill(cairo);
        }
        SetColor(cairo, color);
        cairo_move_to(cairo, x, y);
        pango_cairo_show_layout(cairo, layout);
        if (text.underlineAll || !text.underlined.empty()) {
            // Drops what the path still holds from cairo_move_to, so the fill covers the
            // underlines only.
            cairo_new_path(cairo);
            UnderlinePath(cairo, text, x, y);
            cairo_fill(cairo);
        }
    }
    cairo_restore(cairo);
    dc.canvas.Flush();
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Ink can reach outside the logical box, so the reported area joins both. With y = 20, ink
    // from 3 to 17 and logical from 0 to 16, it spans 20 to 39, the 2 extra pixels included.
    dc.FinishDrawing({x + std::min(ink.x, logical.x), y + std::min(ink.y, logical.y),
                      x + std::max(ink.x + ink.width, logical.x + logical.width),
                      y + std::max(ink.y + ink.height, logical.y + logical.height) + 2});
}

}  // namespace device::gdi

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its configuration in offset-encoded records that the leak checker cannot
// follow, so what the shared Pango context holds until the process ends looks lost.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
