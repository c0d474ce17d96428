// The edit control ("Edit"), one line: typed characters (WM_CHAR) replace the selection at the
// caret, Backspace takes the selection or the character before the caret, Delete the one after
// it, left, right, Home and End move the caret. ES_NUMBER refuses anything but digits typed,
// ES_UPPERCASE / ES_LOWERCASE convert them, ES_READONLY refuses all. EM_LIMITTEXT bounds what
// the user types (default 32767 characters, 0 meaning 0x7FFFFFFE); a refused addition reports
// EN_MAXTEXT. Without ES_AUTOHSCROLL text that would not fit the width is refused (EN_MAXTEXT);
// with it the text scrolls to keep the caret in view. Every change of the text, WM_SETTEXT
// included, reports EN_CHANGE. The caret is drawn while the control has the focus.
#include <algorithm>
#include <optional>
#include <string>

#include "control_support.h"
#include "controls.h"
#include "wingdi.h"

namespace user::controls {
namespace {

constexpr DWORD kDefaultLimit = 32767;
constexpr DWORD kLargestLimit = 0x7FFFFFFE;

// The text itself is kept by DefWindowProcW, not here. Anchor and caret are indexes in UTF-16
// units from 0 to the text's length, and must be brought back into that range whenever the text
// changes, since substr throws on a start past the end. The anchor may lie after the caret: anchor
// 5 and caret 2 select characters 2, 3 and 4.
struct Edit {
    HFONT font = nullptr;
    DWORD anchor = 0;  // the selection runs from the anchor to the caret
    DWORD caret = 0;
    DWORD limit = kDefaultLimit;
    int scrollX = 0;  // pixels of text left of the visible area
    bool modified = false;
};

Edit& Of(HWND window) {
    return *StateOf<Edit>(window);
}

DWORD SelectionStart(const Edit& edit) {
    return std::min(edit.anchor, edit.caret);
}
DWORD SelectionEnd(const Edit& edit) {
    return std::max(edit.anchor, edit.caret);
}

// Measures in the font Draw uses, on a DC of its own, so calling it during painting leaves the
// painting DC's state alone. Caret, selection and scrolling all rest on these widths.
int TextWidth(HWND window, const std::u16string& text) {
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, DrawingFont(Of(window).font));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return extent.cx;
}

int ClientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return std::max(0, static_cast<int>(client.right) - 2);  // a pixel of margin each side
}

// Scrolls by the least amount that shows the caret, so set the caret before calling it. With a
// width of 98, a caret at pixel 120 and no scrolling yet, scrollX becomes 120 - 98 + 1 = 23 and
// the caret lands on the last visible pixel, 97. Moving it back to pixel 10 then sets scrollX to
// 10.
void KeepCaretInView(HWND window) {
    Edit& edit = Of(window);
    if (!(StyleOf(window) & ES_AUTOHSCROLL)) {
        edit.scrollX = 0;
        return;
    }
    std::u16string text = TextOf(window);
    int caretX = TextWidth(window, text.substr(0, edit.caret));
    int width = std::max(1, ClientWidth(window));
    if (caretX - edit.scrollX >= width) edit.scrollX = caretX - width + 1;
    if (caretX < edit.scrollX) edit.scrollX = caretX;
}

// Goes to DefWindowProcW directly. Sending WM_SETTEXT to the window would run OnSetText, which
// resets the caret and the modified flag and sends notifications of its own.
void StoreText(HWND window, const std::u16string& text) {
    DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Replaces the selection by `insert` as the user does; false when the limit or the width
// refuses it.
bool ReplaceSelection(HWND window, const std::u16string& insert, bool byUser) {
    Edit& edit = Of(window);
    std::u16string text = TextOf(window);
    DWORD start = SelectionStart(edit), end = SelectionEnd(edit);
    std::u16string changed = text.substr(0, start) + insert + text.substr(end);
    // Only growth can be refused, so deleting and overtyping still work on a text the program has
    // set longer than the limit. With limit 3 and "abcd", typing over one selected character is
    // accepted, while inserting a fifth is refused.
    bool grows = changed.size() > text.size();
    bool tooLong = byUser && grows && changed.size() > edit.limit;
    bool tooWide = byUser && grows && !(StyleOf(window) & ES_AUTOHSCROLL) &&
                   TextWidth(window, changed) > ClientWidth(window);
    // Refusal comes before anything is stored, so the text, selection and modified flag stay as
    // they were.
    if (tooLong || tooWide) {
        NotifyParent(window, EN_MAXTEXT);
        return false;
    }
    StoreText(window, changed);
    // The caret ends up behind the inserted text with nothing selected: in "hello" with characters
    // 1 to 3 selected, inserting "X" gives "hXo" and caret 2. This must precede KeepCaretInView,
    // which measures up to the caret.
    edit.caret = edit.anchor = start + static_cast<DWORD>(insert.size());
    edit.modified = true;
    KeepCaretInView(window);
    Redraw(window);
    // Notifications come last because the parent may read or set the text from its handler; by
    // then the record agrees with the stored text.
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
    return true;
}

// Only the ASCII letters are converted, by the fixed distance of 32 between the cases; other
// characters pass unchanged. OnChar is the only caller, so text set by the program keeps its case.
char16_t Converted(HWND window, char16_t c) {
    DWORD style = StyleOf(window);
    if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    return c;
}

// Without a selection it selects the character before the caret and lets ReplaceSelection remove
// it: "abc" with caret 2 gets anchor 1 and becomes "ac" with caret 1. At the start of the text it
// returns without any notification.
void Backspace(HWND window) {
    Edit& edit = Of(window);
    if (edit.anchor == edit.caret) {
        if (edit.caret == 0) return;
        edit.anchor = edit.caret - 1;
    }
    ReplaceSelection(window, u"", true);
}

void DeleteForward(HWND window) {
    Edit& edit = Of(window);
    if (edit.anchor == edit.caret) {
        // At the end there is nothing to delete, and moving the anchor one further would put it
        // outside the text.
        if (edit.caret >= TextOf(window).size()) return;
        edit.anchor = edit.caret + 1;
    }
    ReplaceSelection(window, u"", true);
}

LRESULT OnChar(HWND window, WPARAM wParam) {
    auto c = static_cast<char16_t>(wParam);
    if (StyleOf(window) & ES_READONLY) return 0;
    // Backspace is itself a control character, so it has to be caught before the test that
    // discards those below 0x20.
    if (c == u'\b') {
        Backspace(window);
        return 0;
    }
    if (c < 0x20) return 0;  // Return, Escape, Tab and the other controls are not text
    if ((StyleOf(window) & ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
    ReplaceSelection(window, std::u16string(1, Converted(window, c)), true);
    return 0;
}

// Moves the caret and drops the selection. Positions past the end are clamped here, which lets
// VK_RIGHT pass caret + 1 unchecked.
void MoveCaret(HWND window, DWORD to) {
    Edit& edit = Of(window);
    edit.caret = edit.anchor = std::min<DWORD>(to, static_cast<DWORD>(TextOf(window).size()));
    KeepCaretInView(window);
    Redraw(window);
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    Edit& edit = Of(window);
    switch (key) {
        case VK_LEFT:
            // With a selection the caret goes to its near edge instead of moving one character.
            // The test for 0 matters because the caret is unsigned: 0 - 1 would wrap to a huge
            // value, which MoveCaret would clamp to the end of the text.
            MoveCaret(window, edit.anchor != edit.caret ? SelectionStart(edit)
                                                        : (edit.caret == 0 ? 0 : edit.caret - 1));
            break;
        case VK_RIGHT:
            MoveCaret(window, edit.anchor != edit.caret ? SelectionEnd(edit) : edit.caret + 1);
            break;
        case VK_HOME:
            MoveCaret(window, 0);
            break;
        case VK_END:
            MoveCaret(window, static_cast<DWORD>(TextOf(window).size()));
            break;
        case VK_DELETE:
            // DeleteForward and ReplaceSelection don't look at ES_READONLY, so it has to be
            // checked here.
            if (!(StyleOf(window) & ES_READONLY)) DeleteForward(window);
            break;
        default:
            break;
    }
    return 0;
}

// EM_SETSEL: a start of -1 removes the selection; an end of -1 means the end of the text.
LRESULT OnSetSel(HWND window, WPARAM wParam, LPARAM lParam) {
    Edit& edit = Of(window);
    auto length = static_cast<LONG_PTR>(TextOf(window).size());
    // The cast through int turns a 32-bit 0xFFFFFFFF into -1 even where WPARAM is 64 bits wide.
    auto start = static_cast<LONG_PTR>(static_cast<int>(wParam));
    auto end = static_cast<LONG_PTR>(static_cast<int>(lParam));
    if (start == -1) {
        edit.anchor = edit.caret;
    } else {
        // Both ends are clamped to the text. For "hello", 0 and -1 give anchor 0 and caret 5, the
        // whole text; a start beyond the end is kept as given, with the caret in front of the
        // anchor.
        if (end < 0 || end > length) end = length;
        if (start < 0 || start > length) start = length;
        edit.anchor = static_cast<DWORD>(start);
        edit.caret = static_cast<DWORD>(end);
    }
    KeepCaretInView(window);
    Redraw(window);
    return 0;
}

LRESULT OnGetSel(HWND window, WPARAM wParam, LPARAM lParam) {
    Edit& edit = Of(window);
    DWORD start = SelectionStart(edit), end = SelectionEnd(edit);
    if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = start;
    if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = end;
    // The pointers receive the full positions, but the result has 16 bits for each. Position 70000
    // is reported as 65535; unclamped it would wrap to 4464.
    return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
}

LRESULT OnSetText(HWND window, LPARAM lParam) {
    LRESULT stored = DefWindowProcW(window, WM_SETTEXT, 0, lParam);
    Edit& edit = Of(window);
    // The old positions may lie beyond the new text, so they are reset before the parent is
    // notified.
    edit.anchor = edit.caret = 0;
    edit.scrollX = 0;
    edit.modified = false;
    Redraw(window);
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
    return stored;
}

// The program's own insertion: passing false skips the limit and width checks, and ES_READONLY
// isn't consulted either. A null text just deletes the selection.
LRESULT OnReplaceSel(HWND window, LPARAM lParam) {
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    ReplaceSelection(window, text == nullptr ? std::u16string() : std::u16string(text), false);
    return 0;
}

// The style bit is the only record of this state; the key handlers read it at each message, so the
// change holds from the next key.
LRESULT OnSetReadOnly(HWND window, WPARAM wParam) {
    DWORD style = StyleOf(window);
    style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style));
    return TRUE;
}

LRESULT OnGetDlgCode(HWND window, LPARAM lParam) {
    UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL;
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    // Without a message, or for one other than WM_KEYDOWN, the general answer claims the arrows.
    // For a key press the answer is about that key, so up and down are not claimed and stay with
    // the dialog.
    if (message == nullptr || message->message != WM_KEYDOWN) return code | DLGC_WANTARROWS;
    if (message->wParam == VK_LEFT || message->wParam == VK_RIGHT) code |= DLGC_WANTARROWS;
    if (message->wParam == VK_RETURN && (StyleOf(window) & ES_MULTILINE) &&
        (StyleOf(window) & ES_WANTRETURN)) {
        code |= DLGC_WANTALLKEYS;
    }
    return code;
}

void OnFocus(HWND window, WORD code) {
    Redraw(window);
    NotifyParent(window, code);
}

void PaintSelection(HWND window, HDC dc, const std::u16string& text, int height) {
    Edit& edit = Of(window);
    if (edit.anchor == edit.caret || GetFocus() != window) return;
    // The 1 is the left margin. If the text before the selection is 30 pixels wide and scrollX is
    // 10, the band starts at 1 + 30 - 10 = 21.
    int left = 1 + TextWidth(window, text.substr(0, SelectionStart(edit))) - edit.scrollX;
    int right = 1 + TextWidth(window, text.substr(0, SelectionEnd(edit))) - edit.scrollX;
    RECT band{left, 0, right, height};
    HBRUSH highlight = CreateSolidBrush(kHighlight);
    FillRect(dc, &band, highlight);
    DeleteObject(highlight);
}

void PaintCaret(HWND window, HDC dc, const std::u16string& text, int height) {
    Edit& edit = Of(window);
    if (GetFocus() != window) return;
    int x = 1 + TextWidth(window, text.substr(0, edit.caret)) - edit.scrollX;
    RECT caret{x, 1, x + 1, std::max(2, height - 1)};
    FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void Draw(HWND window, HDC dc, const RECT& client) {
    std::u16string text = TextOf(window);
    // The band is painted before the text, which would otherwise be covered; the caret follows
    // last, on top of both.
    PaintSelection(window, dc, text, client.bottom);
    HGDIOBJ previous = SelectObject(dc, DrawingFont(Of(window).font));
    SetBkMode(dc, TRANSPARENT);
    // The line starts scrollX pixels further left and its right edge lies far beyond the client
    // area, so long text isn't cut at the rectangle. DT_NOPREFIX draws "&" as a character, in
    // keeping with the widths TextWidth measures.
    RECT line{1 - Of(window).scrollX, 0, 0x3FFFFFFF, client.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, previous);
    PaintCaret(window, dc, text, client.bottom);
}

std::optional<LRESULT> EditMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CHAR:
            return OnChar(window, wParam);
        case WM_KEYDOWN:
            return OnKeyDown(window, wParam);
        case WM_SETTEXT:
            return OnSetText(window, lParam);
        case EM_SETSEL:
            return OnSetSel(window, wParam, lParam);
        case EM_GETSEL:
            return OnGetSel(window, wParam, lParam);
        case EM_REPLACESEL:
            return OnReplaceSel(window, lParam);
        case EM_LIMITTEXT:
            // A limit below the present length cuts nothing; it is applied when the user next adds
            // text.
            Of(window).limit = wParam == 0 ? kLargestLimit : static_cast<DWORD>(wParam);
            return 0;
        case EM_GETLIMITTEXT:
            return Of(window).limit;
        case EM_GETMODIFY:
            return Of(window).modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            Of(window).modified = wParam != 0;
            return 0;
        case EM_SETREADONLY:
            return OnSetReadOnly(window, wParam);
        case EM_SCROLLCARET:
            KeepCaretInView(window);
            Redraw(window);
            return TRUE;
        case WM_GETDLGCODE:
            return OnGetDlgCode(window, lParam);
        case WM_SETFONT:  // the font kept: the caret moves with the text's new width
            KeepCaretInView(window);
            return std::nullopt;
        case WM_SETFOCUS:
            OnFocus(window, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            OnFocus(window, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            if (GetFocus() != window) SetFocus(window);
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace

void RegisterEdit() {
    RegisterControlClass(u"Edit", ControlProc<Edit, EditMessage, WM_CTLCOLOREDIT, Draw>);
}

}  // namespace user::controls
