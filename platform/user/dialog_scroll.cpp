// Scrolling dialogs. The dialog record keeps the offset by which the controls have been moved
// up; the range runs over the unscrolled extent of the visible controls, the page is the client
// height. A dialog whose controls fit has an empty range and offset 0.
#include "dialog_scroll.h"

#include <algorithm>

#include "dialog_info.h"
#include "dialog_support.h"
#include "user_state.h"
#include "wingdi.h"

namespace user {
namespace {

bool Scrolls(HWND dialog) {
    return FindDialog(dialog) != nullptr && (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL);
}

int ClientHeight(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    return client.bottom;
}

// The lowest edge of the visible controls, unscrolled.
int ContentBottom(HWND dialog, const DialogInfo& info) {
    int bottom = 0;
    Window* window = FindLocal(dialog);
    if (window == nullptr) return 0;
    for (HWND child : window->children) {
        Window* control = FindLocal(child);
        if (control != nullptr && (control->style & WS_VISIBLE)) {
            bottom = std::max<int>(bottom, control->rect.bottom + info.scrollOffset);
        }
    }
    return bottom;
}

int HighestOffset(const DialogInfo& info, int page) {
    return std::max(0, info.contentBottom - page);
}

// The strip along the right edge where the indicator goes: a third of the scroll bar width.
RECT IndicatorStrip(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    int width = std::max(2, GetSystemMetrics(SM_CXVSCROLL) / 3);
    return RECT{client.right - width, 0, client.right, client.bottom};
}

void MoveControls(HWND dialog, int dy) {
    Window* window = FindLocal(dialog);
    if (window == nullptr || dy == 0) return;
    for (HWND child : std::vector<HWND>(window->children)) {
        Window* control = FindLocal(child);
        if (control == nullptr) continue;
        RECT r = control->rect;
        MoveWindow(child, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void ScrollTo(HWND dialog, int offset) {
    DialogInfo* info = FindDialog(dialog);
    if (info == nullptr) return;
    int page = ClientHeight(dialog);
    offset = std::clamp(offset, 0, HighestOffset(*info, page));
    int dy = info->scrollOffset - offset;
    info->scrollOffset = offset;
    MoveControls(dialog, dy);
    SetScrollPos(dialog, SB_VERT, offset, TRUE);
    RECT strip = IndicatorStrip(dialog);
    InvalidateRect(dialog, &strip, TRUE);
}

// The child of `dialog` that holds `window` (itself when it is one).
HWND DirectChild(HWND dialog, HWND window) {
    while (window != nullptr && GetParent(window) != dialog) window = GetParent(window);
    return window;
}

// After the range changed: the focused control is brought wholly into view when it fits the
// client area; one taller than that is left where it is while any of it shows.
void KeepFocusInSight(HWND dialog) {
    HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(dialog, focus)) return;
    HWND control = DirectChild(dialog, focus);
    Window* window = FindLocal(control);
    if (window == nullptr) return;
    const RECT r = window->rect;
    const int page = ClientHeight(dialog);
    const bool fits = r.bottom - r.top <= page;
    const bool outOfSight = r.bottom <= 0 || r.top >= page;
    if (fits || outOfSight) KeepControlInView(dialog, control);
}

void OnFocusChanged(HWND focus) {
    HWND dialog = DialogOf(GetParent(focus));
    if (dialog != nullptr && IsChild(dialog, focus)) KeepControlInView(dialog, focus);
}

}  // namespace

void ResetDialogScroll(HWND dialog) {
    if (!Scrolls(dialog)) return;
    DialogInfo* info = FindDialog(dialog);
    info->contentBottom = ContentBottom(dialog, *info);
    int page = ClientHeight(dialog);
    bool needed = info->contentBottom > page;
    SCROLLINFO range{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE,
                     0,
                     needed ? info->contentBottom - 1 : 0,
                     needed ? static_cast<UINT>(page) : 0,
                     0,
                     0};
    SetScrollInfo(dialog, SB_VERT, &range, TRUE);
    ScrollTo(dialog, info->scrollOffset);
    KeepFocusInSight(dialog);
}

void ScrollDialogBy(HWND dialog, WORD request) {
    if (!Scrolls(dialog)) return;
    DialogInfo* info = FindDialog(dialog);
    int page = ClientHeight(dialog);
    int line = std::max(1, info->baseY);
    int offset = info->scrollOffset;
    switch (request) {
        case SB_LINEUP:
            offset -= line;
            break;
        case SB_LINEDOWN:
            offset += line;
            break;
        case SB_PAGEUP:
            offset -= page;
            break;
        case SB_PAGEDOWN:
            offset += page;
            break;
        case SB_TOP:
            offset = 0;
            break;
        case SB_BOTTOM:
            offset = HighestOffset(*info, page);
            break;
        default:
            return;
    }
    ScrollTo(dialog, offset);
}

void KeepControlInView(HWND dialog, HWND control) {
    if (!Scrolls(dialog)) return;
    DialogInfo* info = FindDialog(dialog);
    Window* window = FindLocal(control);
    if (window == nullptr) return;
    info->contentBottom = std::max(info->contentBottom, ContentBottom(dialog, *info));
    int page = ClientHeight(dialog);
    RECT r = window->rect;  // client coordinates of the dialog, scrolled
    int offset = info->scrollOffset;
    if (r.bottom > page) offset += r.bottom - page;
    if (r.top - (offset - info->scrollOffset) < 0) offset = info->scrollOffset + r.top;
    if (offset != info->scrollOffset) {
        SCROLLINFO range{sizeof(SCROLLINFO),
                         SIF_RANGE | SIF_PAGE,
                         0,
                         std::max(0, info->contentBottom - 1),
                         static_cast<UINT>(page),
                         0,
                         0};
        SetScrollInfo(dialog, SB_VERT, &range, TRUE);
        ScrollTo(dialog, offset);
    }
}

void PaintDialogScrollBar(HWND dialog, HDC dc) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    if (!Scrolls(dialog) || !GetScrollInfo(dialog, SB_VERT, &info) || info.nPage == 0) return;
    RECT strip = IndicatorStrip(dialog);
    long long span = static_cast<long long>(info.nMax) - info.nMin + 1;
    long long height = strip.bottom - strip.top;
    if (span <= 0 || height <= 0) return;
    HBRUSH track = CreateSolidBrush(RGB(224, 224, 224));
    FillRect(dc, &strip, track);
    DeleteObject(track);
    RECT thumb = strip;
    thumb.top = static_cast<LONG>(height * (info.nPos - info.nMin) / span);
    thumb.bottom = static_cast<LONG>(height * (info.nPos - info.nMin + info.nPage) / span);
    HBRUSH bar = CreateSolidBrush(RGB(96, 96, 96));
    FillRect(dc, &thumb, bar);
    DeleteObject(bar);
}

void WatchDialogFocus() {
    State().focusObserver = OnFocusChanged;
}

}  // namespace user
