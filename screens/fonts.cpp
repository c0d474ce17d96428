// Creating and deleting the screen fonts of the AppContext.
#include "screens/fonts.h"

#include <algorithm>

#include "screens/screen_metrics.h"
#include "store/app_context.h"

namespace {

// A LOGFONTW that is zero except the height, the weight and the face "Nina".
LOGFONTW ScreenFont(int points, LONG weight) {
    LOGFONTW font = {};
    font.lfHeight = FontHeight(points);
    font.lfWeight = weight;
    lstrcpyW(font.lfFaceName, u"Nina");
    return font;
}

void DeleteFont(HFONT* font) {
    if (*font != nullptr) {
        DeleteObject(*font);
        *font = nullptr;
    }
}

}  // namespace

LONG FontHeight(int points) {
    // The rows the layouts give the texts are one line unit high, which already grows with the
    // dots per inch; a factor above 1 on top of the dots per inch would make the text twice as
    // high as its row and cut it off, so the factor only tells a usable screen (1) from one
    // below 93 dpi (0: the default height).
    int q = std::min(screenMetrics.lineUnit / 16, 1);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return -((q * dpi * points) / 72);
}

void CreateFonts() {
    LOGFONTW titleLog = ScreenFont(11, FW_SEMIBOLD);
    appContext.titleFont = CreateFontIndirectW(&titleLog);
    LOGFONTW normalLog = ScreenFont(10, FW_NORMAL);
    appContext.normalFont = CreateFontIndirectW(&normalLog);
    normalLog.lfUnderline = 1;
    appContext.underlinedFont = CreateFontIndirectW(&normalLog);
    LOGFONTW smallLog = ScreenFont(8, FW_NORMAL);
    appContext.smallFont = CreateFontIndirectW(&smallLog);
}

void DeleteFonts() {
    DeleteFont(&appContext.smallFont);
    DeleteFont(&appContext.normalFont);
    DeleteFont(&appContext.underlinedFont);
    DeleteFont(&appContext.titleFont);
}
