// The up-down control, "msctls_updown32": a position inside a range (0 to 100 and position 0
// when created; the range may run downwards), stepped by its arrows and, with UDS_ARROWKEYS, by
// the arrow keys pressed on its buddy (up / down, or left / right with UDS_HORZ), wrapping at the
// ends with UDS_WRAP; a horizontal one passes up and down on to the dialog's focus. With a list box
// as buddy it is a spinner: the position is the list's selection, one row per step, and with
// UDS_EXPANDABLE the action key on the list opens it full screen to pick from. With another buddy
// and UDS_SETBUDDYINT the buddy's text shows the position. Created with no size it takes its
// buddy's height and, with UDS_ALIGNRIGHT or UDS_ALIGNLEFT, sits at the buddy's edge, the buddy
// made narrower by its width. Its arrows step it by touch too (Pocket PC).
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "commctrl.h"
#include "common_controls.h"

namespace {

struct UpDown {
    int low = 0;
    int high = 100;
    int position = 0;
    HWND buddy = nullptr;
    WNDPROC buddyProcedure = nullptr;
};

// The up-down control each subclassed buddy belongs to.
std::unordered_map<HWND, HWND>& Owners() {
    static auto* owners = new std::unordered_map<HWND, HWND>;
    return *owners;
}

HWND OwnerOf(HWND buddy) {
    auto found = Owners().find(buddy);
    return found == Owners().end() ? nullptr : found->second;
}

UpDown* StateOf(HWND window) {
    return reinterpret_cast<UpDown*>(GetWindowLongPtrW(window, 0));
}

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

bool BuddyIsList(const UpDown& state) {
    if (state.buddy == nullptr) return false;
    WCHAR name[16] = {};
    GetClassNameW(state.buddy, name, 16);
    return _wcsicmp(name, u"listbox") == 0;
}

int ListCount(const UpDown& state) {
    return static_cast<int>(SendMessageW(state.buddy, LB_GETCOUNT, 0, 0));
}

// The position as the buddy shows it: a list's selection, else the control's own.
int CurrentPosition(const UpDown& state) {
    if (BuddyIsList(state)) {
        const auto selection = static_cast<int>(SendMessageW(state.buddy, LB_GETCURSEL, 0, 0));
        return selection == LB_ERR ? 0 : selection;
    }
    return state.position;
}

void ShowInBuddy(HWND window, const UpDown& state) {
    if (state.buddy == nullptr) return;
    if (BuddyIsList(state)) {
        SendMessageW(state.buddy, LB_SETCURSEL, static_cast<WPARAM>(state.position), 0);
        const auto id = GetWindowLongW(state.buddy, GWL_ID);
        SendMessageW(GetParent(state.buddy), WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(id), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(state.buddy));
    } else if (StyleOf(window) & UDS_SETBUDDYINT) {
        WCHAR text[16];
        _itow(state.position, text, 10);
        SetWindowTextW(state.buddy, text);
    }
}

// Asks the parent first (UDN_DELTAPOS); moves by `delta`, wrapping or stopping at the ends.
void StepBy(HWND window, UpDown& state, int delta) {
    int low = state.low;
    int high = state.high;
    if (BuddyIsList(state)) {
        low = 0;
        high = ListCount(state) - 1;
        if (high < 0) return;
    }
    state.position = CurrentPosition(state);
    if (low > high) {
        std::swap(low, high);
        delta = -delta;
    }
    NMUPDOWN notice{};
    notice.hdr.hwndFrom = window;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID));
    notice.hdr.code = UDN_DELTAPOS;
    notice.iPos = state.position;
    notice.iDelta = delta;
    if (SendMessageW(GetParent(window), WM_NOTIFY, notice.hdr.idFrom,
                     reinterpret_cast<LPARAM>(&notice)) != 0) {
        return;
    }
    std::int64_t next = std::int64_t{state.position} + notice.iDelta;
    if (next > high) next = (StyleOf(window) & UDS_WRAP) ? low : high;
    if (next < low) next = (StyleOf(window) & UDS_WRAP) ? high : low;
    state.position = static_cast<int>(next);
    ShowInBuddy(window, state);
    const UINT scroll = (StyleOf(window) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageW(GetParent(window), scroll, MAKEWPARAM(SB_THUMBPOSITION, state.position),
                 reinterpret_cast<LPARAM>(window));
    InvalidateRect(window, nullptr, TRUE);
}

// The buddy's key handling: the arrows of the control's direction step it; the action key
// expands a spinner's list.
LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = OwnerOf(buddy);
    UpDown* state = window ? StateOf(window) : nullptr;
    if (state == nullptr) return DefWindowProcW(buddy, message, wParam, lParam);
    const WNDPROC next = state->buddyProcedure;
    const DWORD style = StyleOf(window);
    if (message == WM_KEYDOWN && (style & UDS_ARROWKEYS)) {
        const bool horizontal = style & UDS_HORZ;
        const WPARAM forward = horizontal ? VK_RIGHT : VK_UP;
        const WPARAM backward = horizontal ? VK_LEFT : VK_DOWN;
        if (wParam == forward || wParam == backward) {
            StepBy(window, *state, wParam == forward ? 1 : -1);
            return 0;
        }
        if (horizontal && (wParam == VK_UP || wParam == VK_DOWN)) {
            // A spinner's row takes only left and right: up and down leave it for the dialog's
            // previous or next control.
            SendMessageW(GetParent(buddy), WM_NEXTDLGCTL, wParam == VK_UP ? 1 : 0, FALSE);
            return 0;
        }
        if (wParam == VK_RETURN && (style & UDS_EXPANDABLE) && BuddyIsList(*state)) {
            commctrl::ExpandList(buddy);
            return 0;
        }
    }
    if (message == WM_GETDLGCODE && (style & UDS_ARROWKEYS)) {
        LRESULT code = CallWindowProcW(next, buddy, message, wParam, lParam) | DLGC_WANTARROWS;
        // The action key on an expandable spinner is the spinner's, not the dialog's default.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN &&
            (style & UDS_EXPANDABLE) && BuddyIsList(*state)) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    return CallWindowProcW(next, buddy, message, wParam, lParam);
}

void ReleaseBuddy(UpDown& state) {
    if (state.buddy == nullptr) return;
    if (IsWindow(state.buddy) && state.buddyProcedure != nullptr) {
        SetWindowLongPtrW(state.buddy, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(state.buddyProcedure));
    }
    Owners().erase(state.buddy);
    state.buddy = nullptr;
    state.buddyProcedure = nullptr;
}

// Without a size of its own the control takes the buddy's height and, when aligned, the
// buddy's edge.
void PlaceBeside(HWND window, const UpDown& state) {
    RECT own{};
    GetWindowRect(window, &own);
    const DWORD style = StyleOf(window);
    const bool sized = own.right > own.left && own.bottom > own.top;
    if (sized && !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    RECT buddy{};
    GetWindowRect(state.buddy, &buddy);
    MapWindowPoints(nullptr, GetParent(state.buddy), reinterpret_cast<POINT*>(&buddy), 2);
    const int height = buddy.bottom - buddy.top;
    const int width = sized ? own.right - own.left : std::max(height, 1);
    int x = buddy.right;
    if (style & UDS_ALIGNRIGHT) {
        x = buddy.right - width;
        MoveWindow(state.buddy, buddy.left, buddy.top, buddy.right - buddy.left - width, height,
                   TRUE);
    } else if (style & UDS_ALIGNLEFT) {
        x = buddy.left;
        MoveWindow(state.buddy, buddy.left + width, buddy.top, buddy.right - buddy.left - width,
                   height, TRUE);
    }
    MoveWindow(window, x, buddy.top, width, height, TRUE);
}

LRESULT SetBuddy(HWND window, UpDown& state, HWND buddy) {
    HWND previous = state.buddy;
    ReleaseBuddy(state);
    if (buddy == nullptr || !IsWindow(buddy)) return reinterpret_cast<LRESULT>(previous);
    state.buddy = buddy;
    Owners()[buddy] = window;
    state.buddyProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc)));
    PlaceBeside(window, state);
    if (!BuddyIsList(state)) ShowInBuddy(window, state);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT SetPosition(HWND window, UpDown& state, int position) {
    const int previous = CurrentPosition(state);
    const int low = std::min(state.low, state.high);
    const int high = std::max(state.low, state.high);
    state.position = std::clamp(position, low, high);
    ShowInBuddy(window, state);
    return previous;
}

LRESULT OnCreate(HWND window, const CREATESTRUCTW* create) {
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new UpDown));
    if ((create->style & UDS_AUTOBUDDY) != 0) {
        SetBuddy(window, *StateOf(window), GetWindow(window, GW_HWNDPREV));
    }
    return 0;
}

// A tap on an arrow (Pocket PC): the buddy takes the focus and steps, up or right forward, down
// or left back.
LRESULT OnTap(HWND window, UpDown& state, LPARAM where) {
    RECT client{};
    GetClientRect(window, &client);
    const int x = static_cast<SHORT>(LOWORD(where));
    const int y = static_cast<SHORT>(HIWORD(where));
    const bool forward =
        (StyleOf(window) & UDS_HORZ) ? x >= client.right / 2 : y < client.bottom / 2;
    if (state.buddy != nullptr && GetFocus() != state.buddy) SetFocus(state.buddy);
    StepBy(window, state, forward ? 1 : -1);
    return 0;
}

// Two arrows, side by side or one above the other, on the face colour.
void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    commctrl::FillColour(dc, client, commctrl::kFaceColour);
    RECT first = client;
    RECT second = client;
    const bool horizontal = StyleOf(window) & UDS_HORZ;
    if (horizontal) {
        first.right = second.left = client.right / 2;
    } else {
        first.bottom = second.top = client.bottom / 2;
    }
    using commctrl::Arrow;
    commctrl::DrawArrow(dc, first, horizontal ? Arrow::Left : Arrow::Up, commctrl::kTextColour);
    commctrl::DrawArrow(dc, second, horizontal ? Arrow::Right : Arrow::Down, commctrl::kTextColour);
    EndPaint(window, &paint);
}

LRESULT CALLBACK UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(window, reinterpret_cast<CREATESTRUCTW*>(lParam));
    UpDown* state = StateOf(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case UDM_SETBUDDY:
            return SetBuddy(window, *state, reinterpret_cast<HWND>(wParam));
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(state->buddy);
        case UDM_SETRANGE:
            state->low = static_cast<short>(HIWORD(lParam));
            state->high = static_cast<short>(LOWORD(lParam));
            return 0;
        case UDM_GETRANGE:
            return MAKELONG(static_cast<WORD>(state->high), static_cast<WORD>(state->low));
        case UDM_SETRANGE32:
            state->low = static_cast<int>(wParam);
            state->high = static_cast<int>(lParam);
            return 0;
        case UDM_GETRANGE32:
            if (auto* low = reinterpret_cast<int*>(wParam)) *low = state->low;
            if (auto* high = reinterpret_cast<int*>(lParam)) *high = state->high;
            return 0;
        case UDM_SETPOS:
            return SetPosition(window, *state, static_cast<short>(LOWORD(lParam)));
        case UDM_SETPOS32:
            return SetPosition(window, *state, static_cast<int>(lParam));
        case UDM_GETPOS:
            return MAKELONG(static_cast<WORD>(CurrentPosition(*state)), 0);
        case UDM_GETPOS32:
            if (auto* failed = reinterpret_cast<BOOL*>(lParam)) *failed = FALSE;
            return CurrentPosition(*state);
        case WM_LBUTTONDOWN:
            return OnTap(window, *state, lParam);
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_DESTROY:
            ReleaseBuddy(*state);
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, 0, 0);
            delete state;
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

namespace commctrl {

bool RegisterUpDown() {
    return RegisterControlClass(UPDOWN_CLASSW, UpDownProc, sizeof(LONG_PTR));
}

}  // namespace commctrl
