// The usage bar's painting: every paint composes the bar off screen (white ground, green fill of
// the position's share of the range, the share as "12.3%" on top) and copies it in one BitBlt,
// so that the bar never flickers. Nothing survives from one paint to the next.
#include "screens/usage_bar.h"

#include <cstdio>

#include "commctrl.h"

namespace {

constexpr COLORREF kFillColour = RGB(0, 255, 0);
constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr int kTextPoints = -8;
constexpr int kTextCapacity = 20;

WNDPROC barProcedure;  // the control's own procedure, while the bar is subclassed

// The position's share of the range's upper limit. A limit of 0 holds no share at all: the
// bar is drawn empty rather than dividing by zero.
double Fraction(HWND bar) {
    const auto maximum = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    const auto position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    if (maximum == 0) return 0.0;
    return static_cast<double>(position) / static_cast<double>(maximum);
}

// The right edge of the green fill for a bar `width` pixels wide.
LONG FillRight(double fraction, int width) {
    if (fraction < 0.0) return 0;
    if (fraction >= 1.0) return width - 1;
    return static_cast<LONG>(width * fraction - 1.0);
}

// "%.1f%%" of fraction x 100, as UTF-16.
void FormatPercentage(double fraction, WCHAR (&text)[kTextCapacity]) {
    char narrow[kTextCapacity] = {};
    std::snprintf(narrow, sizeof narrow, "%.1f%%", fraction * 100.0);
    int i = 0;
    for (; narrow[i] != '\0' && i < kTextCapacity - 1; ++i) text[i] = narrow[i];
    text[i] = 0;
}

void DrawBar(HWND bar, HDC dc, const RECT& client) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const double fraction = Fraction(bar);
    RECT fill{0, 1, FillRight(fraction, client.right), client.bottom - 1};
    HBRUSH green = CreateSolidBrush(kFillColour);
    FillRect(dc, &fill, green);
    DeleteObject(green);
    WCHAR text[kTextCapacity];
    FormatPercentage(fraction, text);
    RECT textRect{0, -1, client.right, client.bottom + 1};
    DrawPointText(dc, text, &textRect, kTextPoints, FW_NORMAL, kTextColour,
                  DT_CENTER | DT_SINGLELINE);
}

void Paint(HWND bar) {
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(bar, &paint);
    RECT client;
    GetClientRect(bar, &client);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ replaced = SelectObject(memory, picture);
    DrawBar(bar, memory, client);
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, replaced);
    DeleteObject(picture);
    DeleteDC(memory);
    EndPaint(bar, &paint);
}

LRESULT Destroy(HWND bar, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = barProcedure;
    if (previous == nullptr) return DefWindowProcW(bar, WM_DESTROY, wParam, lParam);
    SetWindowLongPtrW(bar, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    barProcedure = nullptr;
    return CallWindowProcW(previous, bar, WM_DESTROY, wParam, lParam);
}

}  // namespace

void SubclassUsageBar(HWND bar) {
    barProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(bar, GWL_WNDPROC));
    SetWindowLongPtrW(bar, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(UsageBarProc));
}

LRESULT CALLBACK UsageBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(bar);
            return 0;
        case WM_DESTROY:
            return Destroy(bar, wParam, lParam);
        default:
            if (barProcedure == nullptr) return DefWindowProcW(bar, message, wParam, lParam);
            return CallWindowProcW(barProcedure, bar, message, wParam, lParam);
    }
}

HFONT CreatePointFont(HDC dc, int points, int weight) {
    LOGFONTW font = {};
    font.lfHeight = (points * GetDeviceCaps(dc, LOGPIXELSY)) / 72;
    font.lfWeight = weight;
    lstrcpyW(font.lfFaceName, u"Nina");
    return CreateFontIndirectW(&font);
}

int DrawPointText(HDC dc, LPCWSTR text, RECT* rect, int points, int weight, COLORREF colour,
                  UINT format) {
    HFONT font = CreatePointFont(dc, points, weight);
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, colour);
    const int answer = DrawTextW(dc, text, -1, rect, format);
    SetTextColor(dc, 0);
    SelectObject(dc, previous);
    DeleteObject(font);
    return answer;
}
