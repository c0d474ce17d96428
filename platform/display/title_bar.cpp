// The title bar, drawn through the device's drawing library into the composed image: a plain
// bar in the shell's colour with white bold text, sized for the profile's dpi.
#include "title_bar.h"

#include <algorithm>

#include "device/gdi.h"
#include "sysinfoapi.h"
#include "windows.h"
#include "wingdi.h"

namespace device {
namespace {

// Paints the bar by wrapping the image's own pixels in a temporary drawing context clipped to the
// bar, so text and fill land directly in the image. The clock is drawn and measured first, and the
// title gets the width left over. Sizes given for 96 dpi are scaled with 48 added to round to the
// nearest pixel: 12 at 125 dpi is 1548 / 96 = 16.
int Scaled(int at96, int dpi) {
    return (at96 * dpi + 48) / 96;
}

// The title is empty if no visible window in the list has the foreground.
std::u16string ForegroundTitle(const std::vector<TopLevelWindow>& windows) {
    HWND foreground = GetForegroundWindow();
    for (const TopLevelWindow& window : windows) {
        if (window.handle == foreground && window.visible) return window.title;
    }
    return u"";
}

std::u16string ClockText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char16_t text[6] = {static_cast<char16_t>(u'0' + now.wHour / 10),
                        static_cast<char16_t>(u'0' + now.wHour % 10),
                        u':',
                        static_cast<char16_t>(u'0' + now.wMinute / 10),
                        static_cast<char16_t>(u'0' + now.wMinute % 10),
                        0};
    return text;
}

}  // namespace

void DrawTitleBar(ScreenImage& image, const Profile& profile,
                  const std::vector<TopLevelWindow>& windows) {
    const int height = std::clamp(profile.captionHeight, 0, image.height);
    if (height == 0) return;
    SurfaceView view{image.pixels.data(), image.width, image.height, image.width * 4};
    RECT bar{0, 0, image.width, height};
    HDC dc = CreateSurfaceDC(view, POINT{0, 0}, std::span<const RECT>(&bar, 1));
    if (dc == nullptr) return;
    HBRUSH brush = CreateSolidBrush(RGB(0x1F, 0x4E, 0x8C));
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
    LOGFONTW face{};
    // A negative height asks for that character height, without the font's internal leading.
    face.lfHeight = -Scaled(12, profile.dpi);
    face.lfWeight = FW_BOLD;
    const char16_t name[] = u"Tahoma";
    std::copy(std::begin(name), std::end(name), face.lfFaceName);
    HFONT font = CreateFontIndirectW(&face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    SetBkMode(dc, TRANSPARENT);
    const int margin = Scaled(4, profile.dpi);
    RECT text{margin, 0, image.width - margin, height};
    std::u16string clock = ClockText();
    DrawTextW(dc, clock.c_str(), -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SIZE clockSize{};
    GetTextExtentPoint32W(dc, clock.c_str(), static_cast<int>(clock.size()), &clockSize);
    // With a 240-pixel width, margin 4 and a 30-pixel clock, the right edge moves from 236 to 202.
    text.right -= clockSize.cx + margin;
    std::u16string title = ForegroundTitle(windows);
    DrawTextW(dc, title.c_str(), -1, &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The font must be out of the context before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteSurfaceDC(dc);
}

}  // namespace device
