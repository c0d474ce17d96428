// A logical font as CreateFontIndirectW made it, and what it resolves to for layout: a Pango
// font description of the mapped face and the character height in pixels.
#pragma once

#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <string>

#include "wingdi.h"

namespace device::gdi {

struct PangoFontDescriptionFree {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionFree>;

// Text metrics of a resolved font, in pixels.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int characterHeight = 0;  // the em height: the cell height less the internal leading
    int averageWidth = 0;
    int maxWidth = 0;
    int underlineOffset = 1;  // from the baseline down to the underline's top
    int underlineThickness = 1;
};

// A number for each font made, counting up.
std::uint64_t NextFontSerial();

struct Font {
    LOGFONTW log{};
    std::uint64_t serial = NextFontSerial();  // never reused: names the font in layout caches

    // Resolved for the dots per inch of the device it was last used on (lfHeight 0 depends
    // on them); see Resolve in font.cpp.
    int resolvedDpi = 0;
    FontDescriptionPtr description;
    FontMetrics metrics;
};

// Makes sure `font` is resolved for the current device's dots per inch.
void Resolve(Font& font);

// The character height (pixels) of lfHeight 0 at `dpi`.
int DefaultCharacterHeight(int dpi);

// The fontconfig families a face name stands for (the device's face table).
std::string MapFace(const std::u16string& face);

// The face a logical font asks for.
std::u16string FaceName(const LOGFONTW& log);

}  // namespace device::gdi
