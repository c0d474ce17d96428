// Logical fonts resolved to installed ones.
//
// The face table: the faces the platform's programs name are mapped to fontconfig families,
// the device's sans face first (DejaVu Sans, installed by scripts/setup), then the generic
// family, so that fontconfig finds a face on any machine.
//
//   face asked for                                         families
//   "", Nina, System, Tahoma, MS Sans Serif, Arial,        DejaVu Sans, sans-serif
//   Helvetica, Segoe UI, Segoe Condensed, Verdana
//   Courier New, Courier, Lucida Console, Terminal         DejaVu Sans Mono, monospace
//   Times New Roman, Times, Georgia, MS Serif              DejaVu Serif, serif
//   any other face                                         that face, DejaVu Sans, sans-serif
//
// Heights: lfHeight < 0 is the character (em) height in pixels; lfHeight > 0 is the cell height,
// the em height chosen so that ascent plus descent come to it; lfHeight 0 is the default, a
// character height of 9 points at the screen's dots per inch (12 pixels at 96 dpi).
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "device/profile.h"
#include "device/utf16.h"
#include "text_layout.h"

namespace device::gdi {

namespace {

struct FaceRow {
    const char16_t* face;
    const char* families;
};

constexpr const char* kSans = "DejaVu Sans,sans-serif";
constexpr const char* kMono = "DejaVu Sans Mono,monospace";
constexpr const char* kSerif = "DejaVu Serif,serif";

constexpr FaceRow kFaceTable[] = {
    {u"", kSans},
    {u"Nina", kSans},
    {u"System", kSans},
    {u"Tahoma", kSans},
    {u"MS Sans Serif", kSans},
    {u"Arial", kSans},
    {u"Helvetica", kSans},
    {u"Segoe UI", kSans},
    {u"Segoe Condensed", kSans},
    {u"Verdana", kSans},
    {u"Courier New", kMono},
    {u"Courier", kMono},
    {u"Lucida Console", kMono},
    {u"Terminal", kMono},
    {u"Times New Roman", kSerif},
    {u"Times", kSerif},
    {u"Georgia", kSerif},
    {u"MS Serif", kSerif},
};

std::u16string FaceOf(const LOGFONTW& log) {
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && log.lfFaceName[i] != 0; ++i) face += log.lfFaceName[i];
    return face;
}

// Ascent and descent of a description at its size, as a layout's line has them.
std::pair<int, int> LineMetrics(const PangoFontDescription* description) {
    LayoutPtr layout = LayoutWith(description, "Xg");
    PangoRectangle logical = PixelExtents(layout.get());
    int ascent = PANGO_PIXELS(pango_layout_get_baseline(layout.get()));
    return {ascent, logical.height - ascent};
}

int WidthOf(const PangoFontDescription* description, const char* text) {
    return PixelExtents(LayoutWith(description, text).get()).width;
}

// The em size (Pango units) whose line height is `cell` pixels, or the largest below it.
int EmForCellHeight(PangoFontDescription* description, int cell) {
    int low = PANGO_SCALE / 4, high = cell * 2 * PANGO_SCALE;
    while (high - low > PANGO_SCALE / 64) {
        int middle = low + (high - low) / 2;
        pango_font_description_set_absolute_size(description, middle);
        auto [ascent, descent] = LineMetrics(description);
        (ascent + descent > cell ? high : low) = middle;
    }
    return low;
}

}  // namespace

std::uint64_t NextFontSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

int DefaultCharacterHeight(int dpi) {
    return 9 * dpi / 72;
}

std::string MapFace(const std::u16string& face) {
    for (const FaceRow& row : kFaceTable) {
        if (EqualIgnoringCase(face, row.face)) return row.families;
    }
    std::string families = ToUtf8(face);
    for (char& c : families) {
        if (c == ',') c = ' ';  // a comma would start another family
    }
    return families + "," + kSans;
}

void Resolve(Font& font) {
    int dpi = CurrentProfile().dpi > 0 ? CurrentProfile().dpi : 96;
    if (font.description && (font.log.lfHeight != 0 || font.resolvedDpi == dpi)) return;
    const LOGFONTW& log = font.log;
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), MapFace(FaceOf(log)).c_str());
    int weight = log.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(log.lfWeight, 100, 1000);
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(weight));
    pango_font_description_set_style(description.get(),
                                     log.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Heights beyond a screen's size are cut to it: a font of a million pixels helps no one.
    long long asked = std::llabs(static_cast<long long>(log.lfHeight));
    int height = static_cast<int>(std::min<long long>(asked, 4096));
    int em;
    if (log.lfHeight < 0) {
        em = height * PANGO_SCALE;
    } else if (log.lfHeight > 0) {
        em = EmForCellHeight(description.get(), height);
    } else {
        em = DefaultCharacterHeight(dpi) * PANGO_SCALE;
    }
    pango_font_description_set_absolute_size(description.get(), em);
    auto [ascent, descent] = LineMetrics(description.get());
    font.metrics.ascent = ascent;
    font.metrics.descent = descent;
    font.metrics.characterHeight = static_cast<int>(std::lround(double(em) / PANGO_SCALE));
    font.metrics.averageWidth = WidthOf(description.get(), "x");
    font.metrics.maxWidth = WidthOf(description.get(), "W");
    PangoFontMetrics* metrics =
        pango_context_get_metrics(SharedPangoContext(), description.get(), nullptr);
    double position = -pango_font_metrics_get_underline_position(metrics) / double(PANGO_SCALE);
    double thickness = pango_font_metrics_get_underline_thickness(metrics) / double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    font.metrics.underlineThickness = std::max(1, static_cast<int>(std::lround(thickness)));
    font.metrics.underlineOffset =
        std::clamp(static_cast<int>(std::lround(position)), 1, std::max(1, descent - 1));
    font.description = std::move(description);
    font.resolvedDpi = dpi;
}

std::u16string FaceName(const LOGFONTW& log) {
    return FaceOf(log);
}

}  // namespace device::gdi
