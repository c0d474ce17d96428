// A device program for the screen tests: one top-level window with a small tree of children,
// painted by the window manager's default handling. Command line:
//   OUTPUT LEFT TOP RIGHT BOTTOM RRGGBB TITLE
// The frame (class "ScreenFrame", background RRGGBB) holds "Panel" (a "ScreenPanel" with a
// border, id 101, white) that holds "Field" (a "ScreenPanel", id 102, 12-pixel bold underlined
// "Nina", which takes the focus); sizes are given at 96 dpi and scale with the device's. Each
// panel shows its text along its bottom left. Once everything is painted it writes
//   ready <frame> <panel> <field>      (handles in hex)
// to OUTPUT, then one line per key or mouse message a panel receives:
//   input <message> <wParam> <lParam>  (hex)
// and "raised" after a posted WM_APP made the frame the foreground window. A posted WM_APP + 1
// makes the frame paint its background black from then on; a posted WM_APP + 2 makes a hidden
// popup "Owned" (class "ScreenPanel") owned by the frame and writes
//   owned <popup>                      (in hex)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "device/command_line.h"
#include "device/utf16.h"
#include "windows.h"
#include "wingdi.h"
#include "winmain.h"

namespace {

std::ofstream* output = nullptr;
bool blackFrame = false;

std::string Hex(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

void Write(const std::string& line) {
    *output << line << std::endl;
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        SetForegroundWindow(window);
        Write("raised");
        return 0;
    }
    if (message == WM_APP + 2) {
        HWND owned = CreateWindowExW(0, u"ScreenPanel", u"Owned", WS_POPUP, 20, 60, 100, 40, window,
                                     nullptr, nullptr, nullptr);
        Write("owned " + Hex(reinterpret_cast<std::uintptr_t>(owned)));
        return 0;
    }
    if (message == WM_APP + 1) {
        blackFrame = true;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    if (message == WM_ERASEBKGND && blackFrame) {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client,
                 static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The panel's text along its bottom left, in its font (the system font when it has none).
LRESULT PaintText(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(window, GWLP_USERDATA));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    RECT client{};
    GetClientRect(window, &client);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &client, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    if (old != nullptr) SelectObject(dc, old);
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            Write("input " + Hex(message) + " " + Hex(wParam) + " " +
                  Hex(static_cast<std::uint32_t>(lParam)));
            return 0;
        case WM_SETFONT:
            SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(window, GWLP_USERDATA);
        case WM_PAINT:
            return PaintText(window);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool Register(LPCWSTR name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

void PumpUntilIdle() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const std::vector<std::u16string> args = device::SplitArguments(commandLine);
    if (args.size() != 7) return 2;
    std::ofstream out(device::ToUtf8(args[0]));
    output = &out;
    int r[4];
    for (int i = 0; i < 4; ++i) r[i] = std::stoi(device::ToUtf8(args[1 + i]));
    unsigned long rgb = std::stoul(device::ToUtf8(args[5]), nullptr, 16);
    COLORREF color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    if (!Register(u"ScreenFrame", FrameProc, CreateSolidBrush(color)) ||
        !Register(u"ScreenPanel", PanelProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)))) {
        return 3;
    }
    HWND frame =
        CreateWindowExW(0, u"ScreenFrame", args[6].c_str(), WS_POPUP | WS_VISIBLE, r[0], r[1],
                        r[2] - r[0], r[3] - r[1], nullptr, nullptr, instance, nullptr);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    auto px = [dpi](int at96) { return at96 * dpi / 96; };
    HWND panel = CreateWindowExW(0, u"ScreenPanel", u"Panel", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                 px(10), px(10), px(100), px(60), frame,
                                 reinterpret_cast<HMENU>(101), instance, nullptr);
    HWND field =
        CreateWindowExW(0, u"ScreenPanel", u"Field", WS_CHILD | WS_VISIBLE, px(5), px(5), px(50),
                        px(20), panel, reinterpret_cast<HMENU>(102), instance, nullptr);
    if (frame == nullptr || panel == nullptr || field == nullptr) return 4;
    LOGFONTW face{};
    face.lfHeight = -px(12);
    face.lfWeight = FW_BOLD;
    face.lfUnderline = TRUE;
    const char16_t nina[] = u"Nina";
    std::copy(std::begin(nina), std::end(nina), face.lfFaceName);
    HFONT font = CreateFontIndirectW(&face);
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetFocus(field);
    PumpUntilIdle();
    Write("ready " + Hex(reinterpret_cast<std::uintptr_t>(frame)) + " " +
          Hex(reinterpret_cast<std::uintptr_t>(panel)) + " " +
          Hex(reinterpret_cast<std::uintptr_t>(field)));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(font);
    return 0;
}
