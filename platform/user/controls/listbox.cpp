// The list box ("ListBox"): a list of texts with item data and at most one selected item.
// LB_ADDSTRING appends (or, with LBS_SORT, inserts in order ignoring case), LB_INSERTSTRING
// inserts at an index (-1: at the end), LB_DELETESTRING and LB_RESETCONTENT remove; the
// selection follows its item. LB_SETCURSEL(-1) clears the selection and answers LB_ERR, as does
// an index out of range (the selection then stays). Up and down (left and right alike) move the
// selection, which with LBS_NOTIFY reports LBN_SELCHANGE; LB_SETCURSEL reports nothing. In a
// dialog, up and down stay with the list only while it shows more than one row and the
// selection can still move that way; otherwise they move the focus on.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "control_support.h"
#include "controls.h"
#include "device/utf16.h"
#include "wingdi.h"

namespace user::controls {
namespace {

// One row of the list. The data value belongs to the program: it starts at 0 and changes only
// through LB_SETITEMDATA.
struct Item {
    std::u16string text;
    LPARAM data = 0;
};

struct ListBox {
    std::vector<Item> items;
    // Index into items, or LB_ERR for no selection. Insert and OnDeleteString shift it so that it
    // stays on the same item.
    int selected = LB_ERR;
    // Index of the item drawn in the first row.
    int top = 0;
    HFONT font = nullptr;
    // Cached row height in pixels. 0 means not measured yet, so ItemHeight measures on its next
    // call.
    int itemHeight = 0;
};

ListBox& Of(HWND window) {
    return *StateOf<ListBox>(window);
}

int Count(const ListBox& list) {
    return static_cast<int>(list.items.size());
}

// Orders texts by case-folded UTF-16 units, not by locale rules. When one text is the start of the
// other, the shorter comes first: "ab" against "ABC" agrees for two units, then 2 < 3 gives -1.
int Compare(const std::u16string& a, const std::u16string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = device::FoldCase(a[i]), y = device::FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int ItemHeight(HWND window) {
    ListBox& list = Of(window);
    if (list.itemHeight == 0) {
        HDC dc = GetDC(window);
        // The font must be selected before measuring, and it is the same one Draw uses, so row
        // height and painted text agree. The previous font goes back before the DC is released.
        HGDIOBJ previous = SelectObject(dc, DrawingFont(list.font));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
        // At least 1, because the height is a divisor in VisibleRows and OnLButtonDown and 0 would
        // mean unmeasured.
        list.itemHeight = std::max<int>(1, metrics.tmHeight);
    }
    return list.itemHeight;
}

// Counts whole rows only: a client height of 50 with rows of 16 gives 3. The minimum of 1 matters
// to ShowItem, which with 0 rows would scroll past the very item it should show.
int VisibleRows(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.bottom) / ItemHeight(window));
}

// Scrolls as little as possible to bring the item into view, without repainting; callers redraw
// afterwards. With 5 rows and top 0, index 7 sets top to 3, so rows 3 to 7 show and the item is
// last. An item above top becomes the first row.
void ShowItem(HWND window, int index) {
    ListBox& list = Of(window);
    int rows = VisibleRows(window);
    if (index < list.top) list.top = index;
    if (index >= list.top + rows) list.top = index - rows + 1;
    list.top = std::max(0, list.top);
}

// Shared by LB_INSERTSTRING and OnAddString. It does not look at LBS_SORT, so the caller's index
// decides the place. Null text is stored as an empty string. Answers the final index, or LB_ERR
// when the index is below -1 or past the end.
LRESULT Insert(HWND window, int index, LPCWSTR text) {
    ListBox& list = Of(window);
    if (index < -1 || index > Count(list)) return LB_ERR;
    Item item{text == nullptr ? std::u16string() : std::u16string(text), 0};
    if (index == -1) index = Count(list);
    list.items.insert(list.items.begin() + index, std::move(item));
    // An insertion at or before the selected item pushes it down: with 2 selected, inserting at 1
    // or 2 makes it 3, while inserting at 3 leaves it.
    if (list.selected != LB_ERR && list.selected >= index) ++list.selected;
    Redraw(window);
    return index;
}

LRESULT OnAddString(HWND window, LPCWSTR text) {
    ListBox& list = Of(window);
    if (!(StyleOf(window) & LBS_SORT) || text == nullptr) return Insert(window, -1, text);
    std::u16string value(text);
    // upper_bound finds the first item greater than the new text, so equal texts keep the order in
    // which they were added. The binary search relies on the items already being in Compare order.
    auto at = std::upper_bound(
        list.items.begin(), list.items.end(), value,
        [](const std::u16string& v, const Item& i) { return Compare(v, i.text) < 0; });
    return Insert(window, static_cast<int>(at - list.items.begin()), text);
}

// Answers the number of items left. Deleting the selected item clears the selection and does not
// pass it to a neighbour.
LRESULT OnDeleteString(HWND window, WPARAM wParam) {
    ListBox& list = Of(window);
    int index = static_cast<int>(wParam);
    if (index < 0 || index >= Count(list)) return LB_ERR;
    list.items.erase(list.items.begin() + index);
    if (list.selected == index) {
        list.selected = LB_ERR;
    } else if (list.selected > index) {
        --list.selected;
    }
    // Keeps top on an existing item: with top 4 and five items, deleting one leaves four and top
    // becomes 3. The inner max keeps the upper bound at 0 for an emptied list, since std::clamp
    // needs low <= high.
    list.top = std::clamp(list.top, 0, std::max(0, Count(list) - 1));
    Redraw(window);
    return Count(list);
}

LRESULT OnResetContent(HWND window) {
    ListBox& list = Of(window);
    list.items.clear();
    list.selected = LB_ERR;
    list.top = 0;
    Redraw(window);
    return 0;
}

LRESULT OnSetCurSel(HWND window, WPARAM wParam) {
    ListBox& list = Of(window);
    int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    if (index == -1) {
        list.selected = LB_ERR;
        Redraw(window);
        return LB_ERR;
    }
    if (index < 0 || index >= Count(list)) return LB_ERR;
    list.selected = index;
    // Scroll first, so that the repaint already uses the new top.
    ShowItem(window, index);
    Redraw(window);
    return index;
}

// Checks the index at full LONG_PTR width, before any narrowing, and gives null when it is out of
// range. The pointer leads into the vector, so it must not be kept across an insertion or removal.
const Item* ItemAt(HWND window, WPARAM wParam) {
    ListBox& list = Of(window);
    auto index = static_cast<LONG_PTR>(wParam);
    if (index < 0 || index >= Count(list)) return nullptr;
    return &list.items[static_cast<std::size_t>(index)];
}

LRESULT OnGetText(HWND window, WPARAM wParam, LPARAM lParam) {
    const Item* item = ItemAt(window, wParam);
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    if (item == nullptr || buffer == nullptr) return LB_ERR;
    // The message carries no buffer size: the caller must provide room for the text plus one unit,
    // LB_GETTEXTLEN + 1. copy writes no terminator, so the next line adds it.
    item->text.copy(buffer, item->text.size());
    buffer[item->text.size()] = 0;
    return static_cast<LRESULT>(item->text.size());
}

LRESULT OnGetTextLength(HWND window, WPARAM wParam) {
    const Item* item = ItemAt(window, wParam);
    return item == nullptr ? LB_ERR : static_cast<LRESULT>(item->text.size());
}

LRESULT OnItemData(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBox& list = Of(window);
    auto index = static_cast<LONG_PTR>(wParam);
    if (index < 0 || index >= Count(list)) return LB_ERR;
    Item& item = list.items[static_cast<std::size_t>(index)];
    // A stored value of -1 reads the same as LB_ERR here.
    if (message == LB_GETITEMDATA) return item.data;
    item.data = lParam;
    return LB_OKAY;
}

// The first item after `start` (-1: from the beginning) that the text begins (or, exactly,
// equals), ignoring case, searching round to `start`.
LRESULT OnFind(HWND window, WPARAM wParam, LPARAM lParam, bool exact) {
    ListBox& list = Of(window);
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    int count = Count(list);
    if (text == nullptr || count == 0) return LB_ERR;
    std::u16string wanted(text);
    int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
    // A start outside the list counts as -1, so the search begins at item 0.
    if (start < -1 || start >= count) start = -1;
    for (int i = 1; i <= count; ++i) {
        // Visits each item once, with the start item last. With 4 items, start 2 gives 3, 0, 1, 2,
        // and start -1 gives 0, 1, 2, 3.
        int index = (start + i) % count;
        const std::u16string& candidate = list.items[static_cast<std::size_t>(index)].text;
        // substr stops at the end of a shorter candidate, which then differs in length from the
        // wanted text and does not match. An empty wanted text matches the first item visited
        // unless exact is set.
        std::u16string head = exact ? candidate : candidate.substr(0, wanted.size());
        if (Compare(head, wanted) == 0) return index;
    }
    return LB_ERR;
}

LRESULT OnSetTopIndex(HWND window, WPARAM wParam) {
    if (static_cast<int>(wParam) >= Count(Of(window))) return LB_ERR;
    Of(window).top = static_cast<int>(wParam);
    Redraw(window);
    return LB_OKAY;
}

// A selection change made by the user: LBN_SELCHANGE with LBS_NOTIFY.
void SelectByUser(HWND window, int index) {
    ListBox& list = Of(window);
    if (Count(list) == 0) return;
    // Lets the key handler pass positions beyond either end. The empty list has to be ruled out
    // first, or the upper bound would be -1.
    index = std::clamp(index, 0, Count(list) - 1);
    // Pressing a key at the end of the list, or clicking the selected row, therefore sends no
    // second LBN_SELCHANGE.
    if (index == list.selected) return;
    list.selected = index;
    ShowItem(window, index);
    Redraw(window);
    // Comes last: the parent can already read the new selection with LB_GETCURSEL, and the state
    // is not touched after its handler has run.
    if (StyleOf(window) & LBS_NOTIFY) NotifyParent(window, LBN_SELCHANGE);
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    ListBox& list = Of(window);
    // No selection counts as position -1. Down then selects item 0, and page down with 5 rows
    // gives -1 + 5 = 4, the last row of the first page. Up selects item 0 too.
    int current = list.selected == LB_ERR ? -1 : list.selected;
    int rows = VisibleRows(window);
    switch (key) {
        case VK_UP:
        case VK_LEFT:
            SelectByUser(window, current <= 0 ? 0 : current - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            SelectByUser(window, current + 1);
            break;
        case VK_PRIOR:
            SelectByUser(window, current - rows);
            break;
        case VK_NEXT:
            SelectByUser(window, current + rows);
            break;
        case VK_HOME:
            SelectByUser(window, 0);
            break;
        case VK_END:
            SelectByUser(window, Count(list) - 1);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT OnGetDlgCode(HWND window, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    UINT code = DLGC_WANTCHARS;
    // Without a key message to judge, or for a key other than up and down, the list asks for the
    // arrows whatever its selection.
    if (message == nullptr || message->message != WM_KEYDOWN) return code | DLGC_WANTARROWS;
    ListBox& list = Of(window);
    bool up = message->wParam == VK_UP, down = message->wParam == VK_DOWN;
    if (!up && !down) return code | DLGC_WANTARROWS;
    // With no selection (-1), up cannot move but down can if there is an item. With 3 items and 2
    // selected, 2 + 1 < 3 fails, so down is left to the dialog.
    bool canMove = up ? list.selected > 0 : list.selected + 1 < Count(list);
    if (VisibleRows(window) > 1 && canMove) code |= DLGC_WANTARROWS;
    return code;
}

LRESULT OnLButtonDown(HWND window, LPARAM lParam) {
    ListBox& list = Of(window);
    // The SHORT cast keeps the sign of the y coordinate. With rows of 16, y 40 is row 2, and with
    // top 3 that is item 5.
    int row = static_cast<SHORT>(HIWORD(lParam)) / ItemHeight(window);
    if (GetFocus() != window) SetFocus(window);
    // A click below the last item takes the focus but leaves the selection alone.
    if (list.top + row < Count(list)) SelectByUser(window, list.top + row);
    return 0;
}

void OnFocus(HWND window, WORD code) {
    Redraw(window);
    if (StyleOf(window) & LBS_NOTIFY) NotifyParent(window, code);
}

void PaintItems(HWND window, HDC dc, const RECT& client) {
    ListBox& list = Of(window);
    int height = ItemHeight(window);
    // The colour the DC arrives with is used for unselected rows. It is kept because selected rows
    // switch to white, and it is put back after the loop.
    COLORREF text = GetTextColor(dc);
    // Runs while a row's top edge is inside the client area, so a partly visible last row is drawn
    // too, although VisibleRows does not count it.
    for (int i = list.top, y = 0; i < Count(list) && y < client.bottom; ++i, y += height) {
        RECT row{0, y, client.right, y + height};
        bool selected = i == list.selected;
        if (selected) {
            HBRUSH highlight = CreateSolidBrush(kHighlight);
            FillRect(dc, &row, highlight);
            DeleteObject(highlight);
        }
        SetTextColor(dc, selected ? RGB(255, 255, 255) : text);
        RECT inset{row.left + 2, row.top, row.right - 2, row.bottom};
        const std::u16string& label = list.items[static_cast<std::size_t>(i)].text;
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &inset,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SetTextColor(dc, text);
}

void Draw(HWND window, HDC dc, const RECT& client) {
    HGDIOBJ previous = SelectObject(dc, DrawingFont(Of(window).font));
    // Transparent, so that the text does not paint a background box over the highlight.
    SetBkMode(dc, TRANSPARENT);
    PaintItems(window, dc, client);
    SelectObject(dc, previous);
}

// Dispatches the messages the list box handles; nullopt tells the caller that the message has not
// been answered here.
std::optional<LRESULT> ListBoxMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LB_ADDSTRING:
            return OnAddString(window, reinterpret_cast<LPCWSTR>(lParam));
        case LB_INSERTSTRING:
            return Insert(window, static_cast<int>(static_cast<LONG_PTR>(wParam)),
                          reinterpret_cast<LPCWSTR>(lParam));
        case LB_DELETESTRING:
            return OnDeleteString(window, wParam);
        case LB_RESETCONTENT:
            return OnResetContent(window);
        case LB_SETCURSEL:
            return OnSetCurSel(window, wParam);
        case LB_GETCURSEL:
            return Of(window).selected;
        case LB_GETCOUNT:
            return Count(Of(window));
        case LB_GETTEXT:
            return OnGetText(window, wParam, lParam);
        case LB_GETTEXTLEN:
            return OnGetTextLength(window, wParam);
        case LB_GETITEMDATA:
        case LB_SETITEMDATA:
            return OnItemData(window, message, wParam, lParam);
        case LB_FINDSTRING:
            return OnFind(window, wParam, lParam, false);
        case LB_FINDSTRINGEXACT:
            return OnFind(window, wParam, lParam, true);
        case LB_GETTOPINDEX:
            return Of(window).top;
        case LB_SETTOPINDEX:
            return OnSetTopIndex(window, wParam);
        case LB_GETITEMHEIGHT:
            return ItemHeight(window);
        case WM_KEYDOWN:
            return OnKeyDown(window, wParam);
        case WM_GETDLGCODE:
            return OnGetDlgCode(window, lParam);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(window, lParam);
        case WM_SETFONT:  // the font kept: rows are measured again
            // Clears the cached height, as the new font may have another one. Returning nullopt
            // leaves the message itself to the caller.
            Of(window).itemHeight = 0;
            return std::nullopt;
        case WM_SETFOCUS:
            OnFocus(window, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            OnFocus(window, LBN_KILLFOCUS);
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Has to run before a list box is created, since CreateWindowExW fails for a class name it cannot
// find. RegisterStandardControls calls it.
void RegisterListBox() {
    RegisterControlClass(u"ListBox",
                         ControlProc<ListBox, ListBoxMessage, WM_CTLCOLORLISTBOX, Draw>);
}

}  // namespace user::controls
