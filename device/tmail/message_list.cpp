// The message list control and its rows.
#include "message_list.h"

#include <algorithm>
#include <memory>

#include "tmail_ids.h"
#include "wingdi.h"

namespace {

// Draws the message list with one list window, which holds the rows as data, and as many child row
// windows as fit its height. Changes of rows or selection go through Layout, which scrolls and
// gives the row windows their font, selected bit and text to paint from. Keys and taps change the
// selection or reach the list's parent as WM_COMMAND. The List state hangs on the list window from
// WM_CREATE to WM_DESTROY, and RegisterMessageList must have run before a list is created.
constexpr LPCWSTR kRowClass = u"TMailRow";
constexpr COLORREF kHighlight = RGB(31, 78, 140);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kDim = RGB(96, 96, 96);
constexpr COLORREF kSelectedText = RGB(255, 255, 255);
constexpr COLORREF kSelectedDim = RGB(210, 220, 235);
constexpr COLORREF kRule = RGB(220, 220, 220);

struct List {
    std::vector<ListRow> rows;
    // The window at i shows rows[top + i].
    std::vector<HWND> rowWindows;
    // -1 exactly while there are no rows, otherwise a valid index into them.
    int selected = -1;
    int top = 0;
    HFONT normal = nullptr;
    HFONT bold = nullptr;
    // Height of the normal font, used for both lines of a row.
    int lineHeight = 0;
    std::u16string emptyText = u"No messages";
};

// Null before OnCreate has run and again after OnDestroy, so the functions open to callers check
// for it.
List* Of(HWND list) {
    return reinterpret_cast<List*>(GetWindowLongPtrW(list, GWLP_USERDATA));
}

// Converts a length given for 96 dpi, rounding down: 6 stays 6 at 96 dpi and becomes 9 at 144.
int Scaled(HWND window, int at96) {
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return at96 * dpi / 96;
}

HFONT MakeFont(HWND window, int weight) {
    LOGFONTW face{};
    // A negative height asks for the height of the characters, not of the whole cell.
    face.lfHeight = -Scaled(window, 12);
    face.lfWeight = weight;
    static constexpr char16_t kFace[] = u"Tahoma";
    // The copy includes the terminating null of kFace.
    std::copy(std::begin(kFace), std::end(kFace), face.lfFaceName);
    return CreateFontIndirectW(&face);
}

int LineHeight(HWND window, HFONT font) {
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    // At least 1, which keeps RowHeight above zero; VisibleRows divides by it.
    return std::max<int>(1, metrics.tmHeight);
}

int RowHeight(HWND list) {
    // Two text lines and some padding: with a line height of 16 at 96 dpi a row is 38 high.
    return 2 * Of(list)->lineHeight + Scaled(list, 6);
}

int VisibleRows(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    // A row that would be cut off is not counted: 200 pixels at 38 each give 5. The minimum of 1
    // covers a list that has no height yet.
    return std::max(1, static_cast<int>(client.bottom) / RowHeight(list));
}

// ---- Rows -------------------------------------------------------------------------------

// Row state in GWLP_USERDATA: bit 0 selected.
bool RowSelected(HWND row) {
    return (GetWindowLongPtrW(row, GWLP_USERDATA) & 1) != 0;
}

std::u16string WindowText(HWND window) {
    // One more than the length for the terminating null, which GetWindowTextW writes but leaves
    // out of its count; the resize then drops it.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The three fields of a row's text.
std::vector<std::u16string> Fields(const std::u16string& text) {
    std::vector<std::u16string> fields;
    std::size_t start = 0;
    // Splits at the first two tabs, so a further tab stays in the third field.
    for (int i = 0; i < 2; ++i) {
        const std::size_t tab = text.find(u'\t', start);
        if (tab == std::u16string::npos) break;
        fields.push_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(text.substr(start));
    // Missing fields come back empty, so callers can use indexes 0 to 2 without a check.
    fields.resize(3);
    return fields;
}

void PaintRow(HWND row) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(row, &paint);
    RECT client{};
    GetClientRect(row, &client);
    const bool selected = RowSelected(row);
    HBRUSH background = CreateSolidBrush(selected ? kHighlight : RGB(255, 255, 255));
    FillRect(dc, &client, background);
    DeleteObject(background);
    // The separator takes the lowest pixel line of the row, over the background.
    RECT rule{client.left, client.bottom - 1, client.right, client.bottom};
    HBRUSH ruleBrush = CreateSolidBrush(kRule);
    FillRect(dc, &rule, ruleBrush);
    DeleteObject(ruleBrush);
    const List* list = Of(GetParent(row));
    const std::vector<std::u16string> fields = Fields(WindowText(row));
    // A row without a party, such as one with no text set yet, shows just its background and rule.
    // The list is null when its state is already gone.
    if (list != nullptr && !fields[0].empty()) {
        const int pad = Scaled(row, 4);
        const int line = list->lineHeight;
        SetBkMode(dc, TRANSPARENT);
        // The font Layout chose, bold for unread, applies to the first line; the second is drawn
        // in the normal font.
        auto font = reinterpret_cast<HFONT>(SendMessageW(row, WM_GETFONT, 0, 0));
        HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : list->normal);
        RECT first{client.left + pad, client.top + pad / 2, client.right - pad,
                   client.top + pad / 2 + line};
        SetTextColor(dc, selected ? kSelectedText : kText);
        SIZE timeSize{};
        GetTextExtentPoint32W(dc, fields[1].c_str(), static_cast<int>(fields[1].size()), &timeSize);
        DrawTextW(dc, fields[1].c_str(), -1, &first, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        RECT party = first;
        // The time is measured first and the party gets the rest: from 4 to 236 with a time 30
        // wide and a pad of 4, the party ends at 202. The maximum keeps a very narrow row from
        // turning the rectangle inside out.
        party.right = std::max<LONG>(party.left, first.right - timeSize.cx - pad);
        DrawTextW(dc, fields[0].c_str(), -1, &party,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, list->normal);
        RECT second{first.left, first.bottom, first.right, first.bottom + line};
        SetTextColor(dc, selected ? kSelectedDim : kDim);
        DrawTextW(dc, fields[2].c_str(), -1, &second,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The list owns its fonts and deletes them, so none may stay selected in the device
        // context.
        SelectObject(dc, previous);
    }
    EndPaint(row, &paint);
}

LRESULT CALLBACK RowProc(HWND row, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintRow(row);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased; PaintRow fills the whole row itself, which avoids
            // flicker.
            return 1;
        case WM_SETFONT:
            // Kept in the extra window bytes because GWLP_USERDATA holds the selected bit.
            SetWindowLongPtrW(row, 0, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam)) InvalidateRect(row, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(row, 0);
        case WM_LBUTTONDOWN: {  // a tap selects a row; a tap on the selected row opens it
            HWND list = GetParent(row);
            // Keys are handled by the list window, so the focus goes there and not to the row.
            SetFocus(list);
            // The control id is the row window's place from the top: with top 3, a tap on window 2
            // means row 5.
            const int index = Of(list)->top + GetDlgCtrlID(row);
            if (index == Of(list)->selected) {
                // Goes to the list's parent as IDOK, so opening by tap and by the action key can
                // share one path.
                SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            } else {
                SelectMessageListRow(list, index);
            }
            return 0;
        }
        default:
            return DefWindowProcW(row, message, wParam, lParam);
    }
}

// ---- The list ---------------------------------------------------------------------------

std::u16string RowText(const ListRow& row) {
    // Fields takes this apart again, so party and time must not hold a tab.
    return row.party + u"\t" + row.time + u"\t" + row.preview;
}

void SetRowText(HWND row, const std::u16string& text) {
    if (WindowText(row) != text) SetWindowTextW(row, text.c_str());
}

// Shows rows top.. in the row windows.
void Layout(HWND list) {
    List* state = Of(list);
    const int visible = static_cast<int>(state->rowWindows.size());
    const int count = static_cast<int>(state->rows.size());
    // Scrolls just far enough to show the selection: with 5 windows, top 0 and row 7 selected, top
    // becomes 3 and rows 3 to 7 show.
    if (state->selected >= 0) {
        state->top = std::min(state->top, state->selected);
        state->top = std::max(state->top, state->selected - visible + 1);
    }
    // After rows have gone away this closes the gap at the end: top 6 with 8 rows and 5 windows
    // becomes 3. With fewer rows than windows top is 0.
    state->top = std::clamp(state->top, 0, std::max(0, count - visible));
    for (int i = 0; i < visible; ++i) {
        HWND row = state->rowWindows[static_cast<std::size_t>(i)];
        const int index = state->top + i;
        if (index >= count) {
            ShowWindow(row, SW_HIDE);
            continue;
        }
        const ListRow& shown = state->rows[static_cast<std::size_t>(index)];
        SendMessageW(row, WM_SETFONT,
                     reinterpret_cast<WPARAM>(shown.unread ? state->bold : state->normal), FALSE);
        SetWindowLongPtrW(row, GWLP_USERDATA, index == state->selected ? 1 : 0);
        SetRowText(row, RowText(shown));
        // Needed even when the text is unchanged, since a new font or selected bit does not
        // repaint the row by itself.
        InvalidateRect(row, nullptr, FALSE);
        ShowWindow(row, SW_SHOW);
    }
    // Repaints the list's own area, where hidden rows or the empty text leave traces.
    InvalidateRect(list, nullptr, TRUE);
}

// As many row windows as fit the list's height.
void MakeRows(HWND list) {
    List* state = Of(list);
    // The windows are made anew for the new width and number of rows; the data and the selection
    // in List stay.
    for (HWND row : state->rowWindows) DestroyWindow(row);
    state->rowWindows.clear();
    RECT client{};
    GetClientRect(list, &client);
    const int height = RowHeight(list);
    const int rows = VisibleRows(list);
    for (int i = 0; i < rows; ++i) {
        // Created hidden and without text. The menu argument is the control id of a child window,
        // which RowProc uses to find the row tapped; Layout below shows the windows that have
        // data.
        HWND row =
            CreateWindowExW(0, kRowClass, u"", WS_CHILD, 0, i * height, client.right, height, list,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(i)), nullptr, nullptr);
        if (row != nullptr) state->rowWindows.push_back(row);
    }
    Layout(list);
}

void PaintList(HWND list) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(list, &paint);
    RECT client{};
    GetClientRect(list, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const List* state = Of(list);
    if (state->rows.empty()) {
        HGDIOBJ previous = SelectObject(dc, state->normal);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kDim);
        RECT text = client;
        text.top += Scaled(list, 12);
        DrawTextW(dc, state->emptyText.c_str(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, previous);
    }
    EndPaint(list, &paint);
}

void Notify(HWND list, WORD code) {
    // Sent, not posted, so the parent has dealt with it, perhaps by setting other rows, before
    // this returns.
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), code),
                 reinterpret_cast<LPARAM>(list));
}

LRESULT OnKeyDown(HWND list, WPARAM key) {
    const List* state = Of(list);
    const int page = std::max<int>(1, static_cast<int>(state->rowWindows.size()));
    switch (key) {
        case VK_UP:
            SelectMessageListRow(list, std::max(0, state->selected - 1));
            break;
        case VK_DOWN:
            // No upper limit is needed here, as SelectMessageListRow clamps to the last row.
            SelectMessageListRow(list, state->selected + 1);
            break;
        case VK_PRIOR:
            SelectMessageListRow(list, std::max(0, state->selected - page));
            break;
        case VK_NEXT:
            SelectMessageListRow(list, state->selected + page);
            break;
        case VK_LEFT:
            // The control knows nothing of folders; its parent switches them and sets the new
            // rows.
            Notify(list, LIST_PREVIOUS_FOLDER);
            break;
        case VK_RIGHT:
            Notify(list, LIST_NEXT_FOLDER);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT OnCreate(HWND list) {
    auto* state = new List;
    // Owned by the window from here on; OnDestroy frees it.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    state->normal = MakeFont(list, FW_NORMAL);
    state->bold = MakeFont(list, FW_BOLD);
    state->lineHeight = LineHeight(list, state->normal);
    return 0;
}

void OnDestroy(HWND list) {
    std::unique_ptr<List> state(Of(list));
    // Cleared so that later messages find no state. The child rows are destroyed after their
    // parent gets WM_DESTROY, which is why PaintRow checks for null.
    SetWindowLongPtrW(list, GWLP_USERDATA, 0);
    if (state == nullptr) return;
    if (state->normal != nullptr) DeleteObject(state->normal);
    if (state->bold != nullptr) DeleteObject(state->bold);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(list);
    // Some messages arrive before WM_CREATE or after WM_DESTROY, when there is no state to work
    // on.
    if (Of(list) == nullptr) return DefWindowProcW(list, message, wParam, lParam);
    switch (message) {
        case WM_SIZE:
            MakeRows(list);
            return 0;
        case WM_PAINT:  // the list has no class brush: it paints its background here
            PaintList(list);
            return 0;
        case WM_GETDLGCODE:
            // Without this a dialog would use the arrow keys to move the focus between controls.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            return OnKeyDown(list, wParam);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(Of(list)->normal);
        case WM_SETFONT:
            return 0;  // the list keeps its own fonts
        case WM_LBUTTONDOWN:
            SetFocus(list);
            return 0;
        case WM_DESTROY:
            OnDestroy(list);
            return 0;
        default:
            return DefWindowProcW(list, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterMessageList(HINSTANCE instance) {
    WNDCLASSW list{};
    list.lpfnWndProc = ListProc;
    list.hInstance = instance;
    list.lpszClassName = TMAIL_LIST_CLASSW;
    WNDCLASSW row{};
    row.lpfnWndProc = RowProc;
    // Room for the font handle that RowProc keeps at offset 0.
    row.cbWndExtra = sizeof(LONG_PTR);
    row.hInstance = instance;
    row.lpszClassName = kRowClass;
    return RegisterClassW(&list) != 0 && RegisterClassW(&row) != 0;
}

void SetMessageListRows(HWND list, std::vector<ListRow> rows) {
    List* state = Of(list);
    if (state == nullptr) return;
    state->rows = std::move(rows);
    const int count = static_cast<int>(state->rows.size());
    // The selection keeps its row number, not its message: 4 becomes 2 when three rows are left,
    // and -1 becomes 0 when the first rows arrive. A caller that wants to follow a message selects
    // its row afterwards.
    state->selected = count == 0 ? -1 : std::clamp(state->selected, 0, count - 1);
    Layout(list);
}

int MessageListSelection(HWND list) {
    const List* state = Of(list);
    return state == nullptr ? -1 : state->selected;
}

void SelectMessageListRow(HWND list, int index) {
    List* state = Of(list);
    if (state == nullptr || state->rows.empty()) return;
    // An index outside the rows is moved to the nearest one, which callers use for page steps and
    // lost selections. An empty list returned above, so the upper limit is at least 0.
    state->selected = std::clamp(index, 0, static_cast<int>(state->rows.size()) - 1);
    Layout(list);
}

void SetMessageListEmptyText(HWND list, const std::u16string& text) {
    List* state = Of(list);
    if (state == nullptr) return;
    state->emptyText = text;
    InvalidateRect(list, nullptr, TRUE);
}
