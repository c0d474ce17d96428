// The dialog class "#32770" and DefDlgProcW. The dialog procedure kept in DWL_DLGPROC sees each
// message first; when it answers TRUE the message is done and the result is DWL_MSGRESULT
// (reset to 0 before each call), except for the messages whose answer is the result itself
// (WM_INITDIALOG, the WM_CTLCOLOR* messages). When it answers FALSE the dialog's own handling
// follows: the focus kept on the control that had it while the dialog is inactive, WM_CLOSE as
// IDCANCEL, the default button id, the dialog font, default colours, and scrolling with its
// indicator.
#include <algorithm>

#include "dialog_info.h"
#include "dialog_scroll.h"
#include "dialog_support.h"
#include "user_state.h"
#include "window_class.h"
#include "wingdi.h"

using namespace user;

namespace {

// The brush handle for a WM_CTLCOLOR* message, or the focus choice for WM_INITDIALOG, comes back
// as the dialog procedure's own return value. DefDlgProcW must pass it on as it is, since
// DWL_MSGRESULT would usually still hold 0 for these.
bool AnswersDirectly(UINT message) {
    switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
    }
}

// The control to give the focus to: the one that had it, else the first tab stop.
HWND FocusTarget(HWND dialog) {
    DialogInfo* info = FindDialog(dialog);
    // The remembered control may have been destroyed, hidden or disabled since it was saved, so it
    // is checked again at each use rather than cleared when it changes.
    if (info != nullptr && info->savedFocus != nullptr && IsChild(dialog, info->savedFocus) &&
        IsWindowVisible(info->savedFocus) && IsWindowEnabled(info->savedFocus)) {
        return info->savedFocus;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // With no tab stop the answer is the dialog itself, so callers get null only if `dialog` is
    // null.
    return first != nullptr ? first : dialog;
}

// Keeps the old value when the focus is outside the dialog or nowhere, so a deactivation that
// arrives after the focus has left doesn't lose the control.
void RememberFocus(HWND dialog) {
    DialogInfo* info = FindDialog(dialog);
    HWND focus = GetFocus();
    if (info != nullptr && focus != nullptr && IsChild(dialog, focus)) info->savedFocus = focus;
}

// Deactivation saves the focus and activation restores it. A focus already inside the dialog is
// left alone, so a control chosen while the activation was under way is kept. DefWindowProcW isn't
// called, as it would put the focus on the dialog window itself.
LRESULT OnActivate(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        RememberFocus(dialog);
    } else {
        HWND focus = GetFocus();
        if (focus == nullptr || !IsChild(dialog, focus)) {
            SetDialogFocus(dialog, FocusTarget(dialog));
        }
    }
    return 0;
}

LRESULT OnSetFocus(HWND dialog) {
    HWND target = FocusTarget(dialog);
    // The dialog already has the focus here. Setting it again when no control can take it would
    // gain nothing.
    if (target != dialog) SetDialogFocus(dialog, target);
    return 0;
}

// A disabled Cancel button blocks closing. Without any Cancel button the command is still posted,
// with an lParam of 0. The dialog isn't destroyed here: that is left to whoever handles IDCANCEL.
LRESULT OnClose(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel != nullptr && !IsWindowEnabled(cancel)) return 0;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(cancel));
    return 0;
}

// A nonzero low word of lParam means wParam is the handle of the control to focus. Otherwise
// wParam is a direction: 0 moves to the next tab stop after the focus, anything else to the
// previous one. A target outside the dialog is ignored.
LRESULT OnNextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
    if (target != nullptr && IsChild(dialog, target)) SetDialogFocus(dialog, target);
    return 0;
}

LRESULT OnDefaultId(HWND dialog, UINT message, WPARAM wParam) {
    DialogInfo* info = FindDialog(dialog);
    if (info == nullptr) return 0;
    if (message == DM_SETDEFID) {
        info->defaultId = static_cast<WORD>(wParam);
        return TRUE;
    }
    // The id is in the low word and the marker DC_HASDEFID (0x534B) in the high word, so id 1
    // gives 0x534B0001. Without a dialog record the answer is a plain 0, which has no marker.
    return MAKELRESULT(info->defaultId, DC_HASDEFID);
}

// Replaces the font and deletes the old one only if the dialog owns it; the new one stays the
// sender's. Setting the font already in use changes nothing. CreateDialogFromTemplate depends on
// that: it sends the font MakeWindow has just recorded, and ownsFont must stay true.
LRESULT OnSetFont(HWND dialog, WPARAM wParam) {
    DialogInfo* info = FindDialog(dialog);
    if (info != nullptr && info->font != reinterpret_cast<HFONT>(wParam)) {
        if (info->ownsFont && info->font != nullptr) DeleteObject(info->font);
        info->font = reinterpret_cast<HFONT>(wParam);
        info->ownsFont = false;
    }
    return 0;
}

LRESULT OnGetFont(HWND dialog) {
    DialogInfo* info = FindDialog(dialog);
    return info == nullptr ? 0 : reinterpret_cast<LRESULT>(info->font);
}

// The device's default look: black text on white.
LRESULT OnControlColour(WPARAM wParam) {
    auto dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// Asks for the brush by sending WM_CTLCOLORDLG to the dialog itself, so the dialog procedure can
// choose the background. If it declines, the message ends in OnControlColour, which answers the
// white brush.
LRESULT OnEraseBackground(HWND dialog, WPARAM wParam) {
    auto dc = reinterpret_cast<HDC>(wParam);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
    // The answer may come from the program's procedure, so anything that is not a brush is
    // replaced by white before FillRect uses it.
    if (GetObjectType(brush) != OBJ_BRUSH) brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT client{};
    GetClientRect(dialog, &client);
    FillRect(dc, &client, brush);
    return TRUE;
}

LRESULT OnPaint(HWND dialog) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    if (dc != nullptr) PaintDialogScrollBar(dialog, dc);
    EndPaint(dialog, &paint);
    return 0;
}

LRESULT DefaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            return OnActivate(dialog, wParam);
        case WM_SETFOCUS:
            return OnSetFocus(dialog);
        case WM_CLOSE:
            return OnClose(dialog);
        case WM_NEXTDLGCTL:
            return OnNextControl(dialog, wParam, lParam);
        case DM_GETDEFID:
        case DM_SETDEFID:
            return OnDefaultId(dialog, message, wParam);
        case DM_RESETSCROLL:
        case WM_SIZE:
            ResetDialogScroll(dialog);
            return 0;
        case WM_VSCROLL:
            ScrollDialogBy(dialog, LOWORD(wParam));
            return 0;
        case WM_SETFONT:
            return OnSetFont(dialog, wParam);
        case WM_GETFONT:
            return OnGetFont(dialog);
        case WM_ERASEBKGND:
            return OnEraseBackground(dialog, wParam);
        case WM_PAINT:
            return OnPaint(dialog);
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
            return OnControlColour(wParam);
        // The record goes first, so from here on FindDialog finds nothing for this handle and the
        // handlers above take their null branches.
        case WM_NCDESTROY:
            RemoveDialog(dialog);
            return DefWindowProcW(dialog, message, wParam, lParam);
        case WM_NULL:
            return 0;
        default:
            return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

LRESULT CALLBACK DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(dialog, message, wParam, lParam);
}

}  // namespace

namespace user {

// Can be called before each dialog is made: the class is registered only if FindClass doesn't know
// it. The extra bytes hold the DWL_* slots that DefDlgProcW reads and writes, so they must stay at
// least DLGWINDOWEXTRA.
void EnsureDialogClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DialogClassProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kDialogClass;
    if (FindClass(kDialogClass) == nullptr) RegisterClassW(&wc);
    WatchDialogFocus();
}

}  // namespace user

// While CreateWindowExW runs, DWL_DLGPROC is still 0 and messages go straight to the default
// handling. The program's procedure sees none until CreateDialogFromTemplate has stored it.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWL_DLGPROC));
    if (procedure != nullptr) {
        // The reset keeps the result of an earlier message from leaking into this one. A message
        // sent to the same dialog from inside the procedure resets the slot too, so a result set
        // before such a call is lost.
        SetWindowLongPtrW(dialog, DWL_MSGRESULT, 0);
        INT_PTR answer = procedure(dialog, message, wParam, lParam);
        if (answer != FALSE) {
            if (AnswersDirectly(message)) return answer;
            // The procedure may have destroyed the dialog, and its extra bytes with it, so the
            // slot is read only if the window still exists.
            return FindLocal(dialog) != nullptr ? GetWindowLongPtrW(dialog, DWL_MSGRESULT) : 0;
        }
        if (FindLocal(dialog) == nullptr) return 0;
    }
    return DefaultHandling(dialog, message, wParam, lParam);
}
