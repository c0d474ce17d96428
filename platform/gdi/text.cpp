// Fonts and plain text output: CreateFontIndirectW, metrics and extents, ExtTextOutW, the text
// alignment, and DescribeFont for the window tree.
#include <utility>

#include "device/gdi.h"
#include "errhandlingapi.h"
#include "gdi_objects.h"
#include "text_layout.h"
#include "winerror.h"

namespace gdi = device::gdi;

namespace {

// The font selected into `dc`, resolved; null when `dc` is no context.
gdi::Font* SelectedFont(HDC dc, gdi::DeviceContext** context) {
    *context = gdi::FindDc(dc);
    if (*context == nullptr) return nullptr;
    gdi::Font* font = gdi::Find<gdi::Font>((*context)->font);
    // Resolving comes before the font is handed out, because callers read its metrics and
    // resolvedDpi straight away.
    if (font != nullptr) gdi::Resolve(*font);
    return font;
}

// A negative count gives an empty text, not a search for the terminator. The view points into the
// caller's buffer and is good only as long as that is.
std::u16string_view TextOf(LPCWSTR text, int count) {
    if (text == nullptr || count <= 0) return {};
    return {text, static_cast<std::size_t>(count)};
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* log) {
    if (log == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto guard = gdi::Lock();
    gdi::Font font;
    font.log = *log;
    // A caller may fill the whole name array without a terminator; this bounds later reads of it.
    // The font is not resolved here but when it is first used through a context or DescribeFont.
    font.log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(gdi::AddObject(std::move(font)));
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = nullptr;
    gdi::Font* font = SelectedFont(dc, &context);
    if (font == nullptr || metrics == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const gdi::FontMetrics& m = font->metrics;
    *metrics = TEXTMETRICW{};
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmHeight = m.ascent + m.descent;
    // The part of the line height beyond the characters: ascent 15 and descent 4 with character
    // height 16 give 3. It is held at 0 when the characters are taller than the line.
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - m.characterHeight);
    metrics->tmAveCharWidth = m.averageWidth;
    metrics->tmMaxCharWidth = m.maxWidth;
    // A weight of 0 means no preference and is reported as normal, as DescribeFont does too.
    metrics->tmWeight = font->log.lfWeight <= 0 ? FW_NORMAL : font->log.lfWeight;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = font->resolvedDpi;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0xFFFD;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = font->log.lfItalic ? 1 : 0;
    metrics->tmUnderlined = font->log.lfUnderline ? 1 : 0;
    metrics->tmStruckOut = font->log.lfStrikeOut ? 1 : 0;
    // The "fixed pitch" bit set means a variable pitch, as on the platform.
    bool mono = gdi::MapFace(gdi::FaceName(font->log)).find("Mono") != std::string::npos;
    // The pitch is judged by "Mono" in the mapped face's name, not by measured widths, so a new
    // fixed-pitch face needs that word in its name to be reported as one.
    metrics->tmPitchAndFamily =
        static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (mono ? 0 : TMPF_FIXED_PITCH) |
                          (mono ? FF_MODERN : FF_SWISS));
    metrics->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

// The two answers count differently: for "Arial" a null buffer gives 6, with the terminator, while
// a filled one gives 5, without it. A count of 4 writes "Ari" and gives 3.
int GetTextFaceW(HDC dc, int count, LPWSTR face) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = nullptr;
    gdi::Font* font = SelectedFont(dc, &context);
    if (font == nullptr) return 0;
    std::u16string name = gdi::FaceName(font->log);
    if (face == nullptr) return static_cast<int>(name.size()) + 1;
    if (count <= 0) return 0;
    // One unit is kept back for the terminator; the count was checked to be positive, so count - 1
    // is not negative.
    std::size_t copied = std::min(name.size(), static_cast<std::size_t>(count - 1));
    name.copy(face, copied);
    face[copied] = 0;
    return static_cast<int>(copied);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = nullptr;
    gdi::Font* font = SelectedFont(dc, &context);
    // Null text is accepted with a count of 0, which measures an empty string.
    if (font == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PangoRectangle extents = gdi::PixelExtents(gdi::MakeLayout(*font, TextOf(text, count)).get());
    size->cx = count == 0 ? 0 : extents.width;
    // The height is the font's line height whatever the text, so an empty text has width 0 but
    // still a height.
    size->cy = font->metrics.ascent + font->metrics.descent;
    return TRUE;
}

UINT SetTextAlign(HDC dc, UINT align) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) return 0xFFFFFFFFu;  // GDI_ERROR
    // The flags are stored unchecked and take effect in ExtTextOutW; the caller gets the old ones
    // back to restore later.
    return std::exchange(context->textAlign, align);
}

UINT GetTextAlign(HDC dc) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = gdi::FindDc(dc);
    return context ? context->textAlign : 0xFFFFFFFFu;
}

namespace {

// Where a text of `width` starts, given the reference point (x, y) and the alignment.
POINT AlignedOrigin(UINT align, int x, int y, int width, const gdi::FontMetrics& metrics) {
    // TA_CENTER contains the TA_RIGHT bit, so the whole mask is compared first; otherwise centred
    // text would be placed as right-aligned. At x = 100 and width 41, centred text starts at 80
    // and right-aligned text at 59.
    if ((align & TA_CENTER) == TA_CENTER) {
        x -= width / 2;
    } else if (align & TA_RIGHT) {
        x -= width;
    }
    // TA_BASELINE likewise contains the TA_BOTTOM bit. The answer is the text's top: a baseline at
    // 50 with ascent 12 gives 38.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        y -= metrics.ascent;
    } else if (align & TA_BOTTOM) {
        y -= metrics.ascent + metrics.descent;
    }
    return {x, y};
}

}  // namespace

// Fills the rectangle, splits and measures the text, aligns it by its total width, then draws the
// pieces and moves the current position. The width must be complete before the first piece is
// drawn, as centred and right-aligned text depend on it.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
    auto guard = gdi::Lock();
    gdi::DeviceContext* context = nullptr;
    gdi::Font* font = SelectedFont(dc, &context);
    if (font == nullptr || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gdi::ClampCoords(x, y);
    RECT limit{};
    if (rect != nullptr) limit = context->ToSurface(gdi::Coords(*rect));
    // The fill does not depend on the text, so a call with a count of 0 still paints the rectangle
    // in the background colour.
    if ((options & ETO_OPAQUE) && rect != nullptr && !gdi::IsEmpty(*rect)) {
        context->FlushCanvas();
        gdi::FillPixels(context->target, context->clip, limit, gdi::ToPixel(context->bkColor));
        context->FinishDrawing(limit);
        context->MarkDirty();
    }
    // The cap comes before the cast: a count above the int range would turn negative and TextOf
    // would answer an empty text.
    std::u16string_view all = TextOf(text, static_cast<int>(std::min<UINT>(count, 1u << 20)));
    // Pieces drawn on their own: the whole text, or one character each when advances are given.
    std::vector<std::pair<std::u16string_view, int>> pieces;  // text, x offset
    int width = 0;
    if (dx == nullptr) {
        pieces.emplace_back(all, 0);
        width = gdi::PixelExtents(gdi::MakeLayout(*font, all).get()).width;
    } else {
        for (std::size_t i = 0; i < all.size(); ++i) {
            // A surrogate pair stays one piece, since half of it is no character, but it uses both
            // of its advances. A letter and then a pair with advances 8, 5, 5 give pieces at 0 and
            // 8 and a width of 18.
            std::size_t units = (all[i] >= 0xD800 && all[i] < 0xDC00 && i + 1 < all.size()) ? 2 : 1;
            pieces.emplace_back(all.substr(i, units), width);
            for (std::size_t k = 0; k < units; ++k) width += dx[i + k];
            i += units - 1;
        }
    }
    // In this mode the caller's x and y are ignored and the text starts from the current position.
    if ((context->textAlign & TA_UPDATECP) != 0) {
        x = context->position.x;
        y = context->position.y;
    }
    POINT origin = AlignedOrigin(context->textAlign, x, y, width, font->metrics);
    // Alignment works in the context's own coordinates; the origin is added only here, for
    // drawing.
    POINT surface{origin.x + context->origin.x, origin.y + context->origin.y};
    bool opaque = context->bkMode == OPAQUE;
    for (auto [piece, offset] : pieces) {
        if (piece.empty()) continue;
        const gdi::TextLayout& layout = gdi::MakeLayout(*font, piece);
        gdi::DrawLayout(*context, layout, surface.x + offset, surface.y, context->textColor,
                        (options & ETO_CLIPPED) && rect ? &limit : nullptr,
                        opaque ? &context->bkColor : nullptr);
    }
    if ((context->textAlign & TA_UPDATECP) != 0) {
        // The current position moves past the text, to the left for right-aligned text.
        UINT horizontal = context->textAlign & TA_CENTER;
        // From x = 100, a width of 40 moves the position to 140 for left-aligned text and to 60
        // for right-aligned. Centred text leaves it alone, and y never changes here.
        if (horizontal == TA_LEFT) context->position.x = x + width;
        if (horizontal == TA_RIGHT) context->position.x = x - width;
    }
    return TRUE;
}

namespace device {

// Works on a font handle without any context, so it resolves the font itself before reading the
// metrics. The height is the character height, not the line height GetTextMetricsW reports.
// Failure sets no last error.
BOOL DescribeFont(HFONT font, FontDescription* description) {
    auto guard = gdi::Lock();
    gdi::Font* found = gdi::Find<gdi::Font>(font);
    if (found == nullptr || description == nullptr) return FALSE;
    gdi::Resolve(*found);
    description->face = gdi::FaceName(found->log);
    description->height = found->metrics.characterHeight;
    description->weight = found->log.lfWeight <= 0 ? FW_NORMAL : found->log.lfWeight;
    description->italic = found->log.lfItalic != 0;
    description->underline = found->log.lfUnderline != 0;
    return TRUE;
}

}  // namespace device
