// The scroll bars of a window (SB_HORZ, SB_VERT): SetScrollInfo, GetScrollInfo, SetScrollPos,
// GetScrollPos, SetScrollRange, GetScrollRange. The position always stays within the range
// less the page: nMin <= nPos <= nMax - max(nPage - 1, 0).
#include <algorithm>

#include "errhandlingapi.h"
#include "user_state.h"
#include "winerror.h"

using namespace user;

namespace {

SCROLLINFO* BarOf(HWND window, int bar) {
    Window* record = FindLocal(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return &record->scrollBars[bar];
}

void Clamp(SCROLLINFO& info) {
    if (info.nMax < info.nMin) info.nMax = info.nMin;
    long long span = static_cast<long long>(info.nMax) - info.nMin + 1;
    if (info.nPage > span) info.nPage = static_cast<UINT>(span);
    long long highest = static_cast<long long>(info.nMax) - std::max<long long>(info.nPage, 1) + 1;
    info.nPos = static_cast<int>(std::clamp<long long>(info.nPos, info.nMin, highest));
}

}  // namespace

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL) {
    SCROLLINFO* current = BarOf(window, bar);
    if (current == nullptr || info == nullptr) return 0;
    if (info->fMask & SIF_RANGE) {
        current->nMin = info->nMin;
        current->nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) current->nPage = info->nPage;
    if (info->fMask & SIF_POS) current->nPos = info->nPos;
    Clamp(*current);
    return current->nPos;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
    SCROLLINFO* current = BarOf(window, bar);
    if (current == nullptr || info == nullptr) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = current->nMin;
        info->nMax = current->nMax;
    }
    if (info->fMask & SIF_PAGE) info->nPage = current->nPage;
    if (info->fMask & SIF_POS) info->nPos = current->nPos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = current->nPos;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
    SCROLLINFO* current = BarOf(window, bar);
    if (current == nullptr) return 0;
    int previous = current->nPos;
    SCROLLINFO change{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &change, redraw);
    return previous;
}

int GetScrollPos(HWND window, int bar) {
    SCROLLINFO* current = BarOf(window, bar);
    return current == nullptr ? 0 : current->nPos;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
    if (BarOf(window, bar) == nullptr) return FALSE;
    SCROLLINFO change{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    SetScrollInfo(window, bar, &change, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    SCROLLINFO* current = BarOf(window, bar);
    if (current == nullptr || minimum == nullptr || maximum == nullptr) return FALSE;
    *minimum = current->nMin;
    *maximum = current->nMax;
    return TRUE;
}
