// Dialog fonts and base units. A DS_SETFONT font of p points is p/72 inch high at the profile's
// dots per inch; the base units are the average width of the 52 Latin letters, rounded to the
// nearest pixel, and the character height of the text metrics.
#include "dialog_font.h"

#include <algorithm>

#include "device/gdi.h"
#include "device/profile.h"
#include "wingdi.h"

namespace user {

HFONT CreateDialogFont(const std::optional<DialogFont>& font) {
    if (!font) return nullptr;
    LOGFONTW description{};
    int dpi = device::CurrentProfile().dpi;
    description.lfHeight = -((font->pointSize * dpi + 36) / 72);
    description.lfWeight = font->weight;
    description.lfItalic = font->italic ? TRUE : FALSE;
    description.lfCharSet = font->charset;
    std::size_t count = std::min<std::size_t>(font->face.size(), LF_FACESIZE - 1);
    font->face.copy(description.lfFaceName, count);
    description.lfFaceName[count] = 0;
    return CreateFontIndirectW(&description);
}

BaseUnits MeasureBaseUnits(HFONT font) {
    static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = device::CreateScreenDC();
    HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    SIZE extent{};
    GetTextMetricsW(dc, &metrics);
    GetTextExtentPoint32W(dc, kLetters, 52, &extent);
    SelectObject(dc, previous);
    device::DeleteSurfaceDC(dc);
    return BaseUnits{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

}  // namespace user
