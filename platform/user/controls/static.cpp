// The static control ("Static"): text left-aligned, centred or right-aligned (SS_LEFT,
// SS_CENTER, SS_RIGHT; word-wrapped; SS_LEFTNOWORDWRAP keeps one line, SS_CENTERIMAGE one line
// centred vertically), an icon (SS_ICON) or a bitmap (SS_BITMAP) loaded from the template's
// resource ordinal (and released with the control) or set with STM_SETIMAGE. Before
// each paint the parent gets WM_CTLCOLORSTATIC: the text colour it sets is used, and an answer
// that is no brush leaves the default white background. SS_NOTIFY reports clicks. A static takes
// the focus like any other window (a WS_TABSTOP static is reached by dialog navigation); the
// focus coming or going repaints it, since its parent may colour it by the focus.
#include <optional>
#include <string>

#include "control_support.h"
#include "controls.h"
#include "wingdi.h"

namespace user::controls {
namespace {

struct Static {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
    bool ownsImage = false;  // loaded from the template's ordinal; STM_SETIMAGE hands it over
};

Static& Of(HWND window) {
    return *StateOf<Static>(window);
}

DWORD TypeOf(HWND window) {
    return StyleOf(window) & SS_TYPEMASK;
}

// A title of 0xFFFF and an ordinal names the image resource of an icon or bitmap static.
LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    LPCWSTR name = create == nullptr ? nullptr : create->lpszName;
    if (name != nullptr && !IS_INTRESOURCE(name) && name[0] == 0xFFFF) {
        Static& state = Of(window);
        LPCWSTR resource = MAKEINTRESOURCEW(name[1]);
        if (TypeOf(window) == SS_ICON) {
            state.image = LoadIconW(create->hInstance, resource);
            state.imageType = IMAGE_ICON;
        } else {
            state.image = LoadBitmapW(create->hInstance, resource);
            state.imageType = IMAGE_BITMAP;
        }
        state.ownsImage = state.image != nullptr;
        return TRUE;
    }
    return DefWindowProcW(window, WM_NCCREATE, wParam, lParam);
}

void ReleaseOwnImage(HWND window) {
    Static& state = Of(window);
    if (!state.ownsImage) return;
    if (state.imageType == IMAGE_ICON) {
        DestroyIcon(static_cast<HICON>(state.image));
    } else {
        DeleteObject(state.image);
    }
    state.image = nullptr;
}

LRESULT OnSetImage(HWND window, WPARAM type, LPARAM image) {
    Static& state = Of(window);
    HANDLE previous = state.imageType == type ? state.image : nullptr;
    state.image = reinterpret_cast<HANDLE>(image);
    state.imageType = static_cast<UINT>(type);
    state.ownsImage = false;
    Redraw(window);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT OnGetImage(HWND window, WPARAM type) {
    Static& state = Of(window);
    return state.imageType == type ? reinterpret_cast<LRESULT>(state.image) : 0;
}

void Notify(HWND window, WORD code) {
    if (StyleOf(window) & SS_NOTIFY) NotifyParent(window, code);
}

UINT TextFormat(HWND window) {
    DWORD style = StyleOf(window);
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    if (style & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;  // one line, centred
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            return format | DT_CENTER | DT_WORDBREAK;
        case SS_RIGHT:
            return format | DT_RIGHT | DT_WORDBREAK;
        case SS_LEFTNOWORDWRAP:
            return format | DT_LEFT | DT_SINGLELINE;
        default:
            return format | DT_LEFT | DT_WORDBREAK;
    }
}

void PaintText(HWND window, HDC dc, RECT client) {
    const std::u16string text = TextOf(window);
    HGDIOBJ previous = SelectObject(dc, DrawingFont(Of(window).font));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, TextFormat(window));
    SelectObject(dc, previous);
}

void PaintImage(HWND window, HDC dc, RECT client) {
    Static& state = Of(window);
    if (state.image == nullptr) return;
    bool centre = (StyleOf(window) & SS_CENTERIMAGE) != 0;
    if (state.imageType == IMAGE_ICON) {
        int size = client.right < client.bottom ? client.right : client.bottom;
        int x = centre ? (client.right - size) / 2 : 0, y = centre ? (client.bottom - size) / 2 : 0;
        DrawIconEx(dc, x, y, static_cast<HICON>(state.image), size, size, 0, nullptr, DI_NORMAL);
        return;
    }
    BITMAP info{};
    if (GetObjectW(state.image, sizeof info, &info) == 0) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, state.image);
    int x = centre ? (client.right - info.bmWidth) / 2 : 0;
    int y = centre ? (client.bottom - info.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

void Draw(HWND window, HDC dc, const RECT& client) {
    DWORD type = TypeOf(window);
    if (type == SS_ICON || type == SS_BITMAP) {
        PaintImage(window, dc, client);
    } else {
        PaintText(window, dc, client);
    }
}

std::optional<LRESULT> StaticMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            return OnNcCreate(window, wParam, lParam);
        case WM_SETTEXT:
            return SetTextAndRedraw(window, lParam);
        case STM_SETIMAGE:
            return OnSetImage(window, wParam, lParam);
        case STM_GETIMAGE:
            return OnGetImage(window, wParam);
        case STM_SETICON:
            return OnSetImage(window, IMAGE_ICON, static_cast<LPARAM>(wParam));
        case STM_GETICON:
            return OnGetImage(window, IMAGE_ICON);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            Notify(window, STN_CLICKED);
            return 0;
        case WM_ENABLE:
            Notify(window, wParam ? STN_ENABLE : STN_DISABLE);
            Redraw(window);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Redraw(window);
            return 0;
        case WM_NCDESTROY:
            ReleaseOwnImage(window);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

void RegisterStatic() {
    RegisterControlClass(u"Static", ControlProc<Static, StaticMessage, WM_CTLCOLORSTATIC, Draw>);
}

}  // namespace user::controls
