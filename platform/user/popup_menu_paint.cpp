// Drawing a popup menu's window: a white column of items, the highlighted one in white on dark
// blue, grayed items in gray, separators as a gray line, a check mark before a checked item and
// an arrow after a popup item. Texts are measured and drawn in the menu font.
#include "popup_menu_paint.h"

#include <algorithm>
#include <iterator>

#include "menu.h"
#include "popup_menu.h"
#include "wingdi.h"

namespace user {
namespace {

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kHighlight = RGB(0, 0, 128);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kGrayed = RGB(128, 128, 128);

// The menu font: 9 points of the system's face at the profile's dpi; the caller deletes it.
HFONT CreateMenuFont() {
    HDC screen = GetDC(nullptr);
    LOGFONTW font{};
    font.lfHeight = -(9 * GetDeviceCaps(screen, LOGPIXELSY) / 72);
    font.lfWeight = 400;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    ReleaseDC(nullptr, screen);
    return CreateFontIndirectW(&font);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void PaintItem(HDC dc, const MenuItem& item, RECT rect, bool selected) {
    const PopupMetrics metrics = CurrentPopupMetrics();
    if (item.flags & MF_SEPARATOR) {
        const int middle = (rect.top + rect.bottom) / 2;
        Fill(dc, {rect.left + 2, middle, rect.right - 2, middle + 1}, kGrayed);
        return;
    }
    if (selected) Fill(dc, rect, kHighlight);
    const bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    SetTextColor(dc, grayed ? kGrayed : selected ? kHighlightText : kText);
    RECT text = {rect.left + metrics.margin, rect.top, rect.right - metrics.margin, rect.bottom};
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    DrawTextW(dc, item.text.c_str(), -1, &text, format);
    RECT mark = {rect.left, rect.top, rect.left + metrics.margin, rect.bottom};
    if (item.flags & MF_CHECKED) DrawTextW(dc, u"\u2713", -1, &mark, DT_CENTER | format);
    RECT arrow = {rect.right - metrics.margin, rect.top, rect.right, rect.bottom};
    if (item.flags & MF_POPUP) DrawTextW(dc, u"\u25B8", -1, &arrow, DT_CENTER | format);
}

}  // namespace

int MeasureMenuText(const std::u16string& text) {
    HDC screen = GetDC(nullptr);
    HFONT font = CreateMenuFont();
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return size.cx;
}

void PaintPopupMenu(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    Fill(dc, client, kBackground);
    const PopupLevel* level = PopupLevelOf(window);
    const Menu* menu = level != nullptr ? FindMenu(level->menu) : nullptr;
    if (menu != nullptr) {
        HFONT font = CreateMenuFont();
        HGDIOBJ previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t i = 0; i < menu->items.size() && i < level->itemRects.size(); ++i) {
            PaintItem(dc, menu->items[i], level->itemRects[i],
                      static_cast<int>(i) == level->selected);
        }
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    EndPaint(window, &paint);
}

}  // namespace user
