// Keyboard navigation of dialogs: IsDialogMessageW, GetNextDlgTabItem, GetNextDlgGroupItem.
// As on the phone, up and down move the focus through the WS_TABSTOP controls in template
// order (wrapping around), unless the focused control asks for the arrows (WM_GETDLGCODE with
// the key's MSG); the action key sends WM_COMMAND with the default id (IDOK unless DM_SETDEFID
// changed it), or clicks the push button that has the focus; Escape sends IDCANCEL. Any other
// message of the dialog's windows is translated and dispatched as the message loop would.
#include <algorithm>
#include <vector>

#include "dialog_info.h"
#include "dialog_scroll.h"
#include "dialog_support.h"
#include "user_state.h"

using namespace user;

namespace {

// The control's own WS_VISIBLE and WS_DISABLED decide, as in the platform's dialog manager: a
// dialog still hidden while it initialises (or activated then) finds its first tab stop too.
bool CanTakeFocus(HWND control) {
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

std::vector<HWND> Controls(HWND dialog) {
    Window* window = FindLocal(dialog);
    return window == nullptr ? std::vector<HWND>{} : window->children;
}

// The dialog's direct child that holds `window` (a control of a control counts as the control).
HWND ControlOf(HWND dialog, HWND window) {
    Window* current = FindLocal(window);
    while (current != nullptr && current->IsChild() && current->parent != dialog) {
        current = FindLocal(current->parent);
    }
    return current != nullptr && current->IsChild() ? current->handle : nullptr;
}

// Steps through the controls from `start` (exclusive; null: from the end) in one direction,
// wrapping, and answers the first one `accept` takes; `start` itself when none.
template <class Accept>
HWND Step(HWND dialog, HWND start, bool previous, Accept accept) {
    std::vector<HWND> controls = Controls(dialog);
    if (controls.empty()) return nullptr;
    if (previous) std::reverse(controls.begin(), controls.end());
    auto at = std::find(controls.begin(), controls.end(), ControlOf(dialog, start));
    std::size_t first =
        at == controls.end() ? 0 : static_cast<std::size_t>(at - controls.begin()) + 1;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        HWND candidate = controls[(first + i) % controls.size()];
        if (accept(candidate)) return candidate;
    }
    return start;
}

LONG StyleOf(HWND control) {
    return GetWindowLongW(control, GWL_STYLE);
}

UINT CodeOf(HWND control, MSG* message) {
    return static_cast<UINT>(
        SendMessageW(control, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message)));
}

void Deliver(MSG* message) {
    TranslateMessage(message);
    DispatchMessageW(message);
}

void SendCommand(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void MoveFocus(HWND dialog, HWND from, bool previous) {
    HWND next = GetNextDlgTabItem(dialog, from, previous ? TRUE : FALSE);
    if (next != nullptr && next != GetFocus()) SetDialogFocus(dialog, next);
}

void OnAction(HWND dialog, HWND target, UINT code) {
    if (target != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        SendMessageW(target, BM_CLICK, 0, 0);
        return;
    }
    LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    SendCommand(dialog, HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK);
}

// Navigation starts from the control with the focus; the window the key is for answers
// whether it wants the key.
HWND FocusIn(HWND dialog) {
    HWND focus = GetFocus();
    return focus != nullptr && IsChild(dialog, focus) ? focus : nullptr;
}

BOOL OnKeyDown(HWND dialog, MSG* message) {
    HWND focus = FocusIn(dialog);
    UINT code = message->hwnd == dialog ? 0 : CodeOf(message->hwnd, message);
    if (code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) {
        Deliver(message);
        return TRUE;
    }
    switch (message->wParam) {
        case VK_UP:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            MoveFocus(dialog, focus, message->wParam == VK_UP);
            return TRUE;
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            MoveFocus(dialog, focus, false);
            return TRUE;
        case VK_RETURN:
            OnAction(dialog, message->hwnd, code);
            return TRUE;
        case VK_ESCAPE:
            SendCommand(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
    }
    Deliver(message);
    return TRUE;
}

// Characters of the keys the dialog took itself are swallowed.
BOOL OnChar(HWND dialog, MSG* message) {
    UINT code = message->hwnd == dialog ? 0 : CodeOf(message->hwnd, message);
    bool navigation =
        message->wParam == u'\r' || message->wParam == 0x1B || message->wParam == u'\t';
    if (navigation && !(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS | DLGC_WANTTAB))) return TRUE;
    DispatchMessageW(message);
    return TRUE;
}

}  // namespace

BOOL IsDialogMessageW(HWND dialog, LPMSG message) {
    if (message == nullptr || FindLocal(dialog) == nullptr ||
        !IsSelfOrDescendant(dialog, message->hwnd)) {
        return FALSE;
    }
    switch (message->message) {
        case WM_KEYDOWN:
            return OnKeyDown(dialog, message);
        case WM_CHAR:
            return OnChar(dialog, message);
        default:
            DispatchMessageW(message);
            return TRUE;
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (FindLocal(dialog) == nullptr) return nullptr;
    return Step(dialog, control, previous != FALSE, [](HWND candidate) {
        return (StyleOf(candidate) & WS_TABSTOP) && CanTakeFocus(candidate);
    });
}

// The group of `control` runs from the WS_GROUP control at or before it to the control before
// the next WS_GROUP control.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = Controls(dialog);
    HWND self = ControlOf(dialog, control);
    auto at = std::find(controls.begin(), controls.end(), self);
    if (at == controls.end()) return nullptr;
    auto begin = at;
    while (begin != controls.begin() && !(StyleOf(*begin) & WS_GROUP)) --begin;
    auto end = at + 1;
    while (end != controls.end() && !(StyleOf(*end) & WS_GROUP)) ++end;
    std::vector<HWND> group(begin, end);
    if (previous) std::reverse(group.begin(), group.end());
    auto from = std::find(group.begin(), group.end(), self);
    for (std::size_t i = 1; i < group.size(); ++i) {
        HWND candidate = group[(static_cast<std::size_t>(from - group.begin()) + i) % group.size()];
        if (CanTakeFocus(candidate)) return candidate;
    }
    return self;
}
