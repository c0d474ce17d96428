// A spinner's list opened full screen: a pop-up over the work area holding a list box with the
// same rows and selection. Up and down move through the rows, the action key or a tap takes the
// row and Back leaves the list as it was. It runs a modal loop of its own, with the spinner's
// dialog disabled meanwhile; a quit message ends it and is left for the loop outside.
#include <string>
#include <vector>

#include "common_controls.h"

namespace {

constexpr LPCWSTR kPopupClass = u"ExpandedSpinnerList";
constexpr int kListId = 1;

struct Expansion {
    WNDPROC listProcedure = nullptr;
    bool done = false;
    bool picked = false;
};

Expansion* current = nullptr;  // the expansion whose loop runs; one at a time

bool OnARow(HWND list, LPARAM where) {
    const auto height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int y = static_cast<SHORT>(HIWORD(where));
    if (height <= 0 || y < 0) return false;
    const auto row = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)) + y / height;
    return row < static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

LRESULT CALLBACK ExpandedListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (current != nullptr && message == WM_KEYDOWN &&
        (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        current->picked = wParam == VK_RETURN;
        current->done = true;
        return 0;
    }
    if (current != nullptr && message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (current != nullptr && message == WM_LBUTTONUP && OnARow(list, lParam)) {
        // A tap picks the row under the pen, which the press has just selected.
        current->picked = true;
        current->done = true;
        return 0;
    }
    return CallWindowProcW(current ? current->listProcedure : DefWindowProcW, list, message, wParam,
                           lParam);
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE && current != nullptr) {
        current->done = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<std::u16string> Rows(HWND list) {
    std::vector<std::u16string> rows;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, i, 0));
        std::u16string row(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, u'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
        row.resize(row.find(u'\0'));
        rows.push_back(std::move(row));
    }
    return rows;
}

HWND MakePopup(HWND owner, HWND list) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kPopupClass;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);  // fails harmlessly once it is registered
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    WCHAR title[128] = {};
    GetWindowTextW(owner, title, 128);
    HWND popup = CreateWindowExW(0, kPopupClass, title, WS_POPUP, area.left, area.top,
                                 area.right - area.left, area.bottom - area.top, owner, nullptr,
                                 nullptr, nullptr);
    if (popup == nullptr) return nullptr;
    HWND expanded =
        CreateWindowExW(0, u"listbox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0,
                        area.right - area.left, area.bottom - area.top, popup,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    if (expanded == nullptr) {
        DestroyWindow(popup);
        return nullptr;
    }
    SendMessageW(expanded, WM_SETFONT, SendMessageW(list, WM_GETFONT, 0, 0), FALSE);
    for (const std::u16string& row : Rows(list)) {
        SendMessageW(expanded, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
    SendMessageW(expanded, LB_SETCURSEL, SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    return popup;
}

}  // namespace

namespace commctrl {

void ExpandList(HWND list) {
    if (current != nullptr) return;
    HWND owner = GetParent(list);
    HWND popup = MakePopup(owner, list);
    if (popup == nullptr) return;
    HWND expanded = GetDlgItem(popup, kListId);
    Expansion expansion;
    expansion.listProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(expanded, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ExpandedListProc)));
    current = &expansion;
    EnableWindow(owner, FALSE);
    ShowWindow(popup, SW_SHOW);
    SetFocus(expanded);
    MSG message;
    while (!expansion.done && IsWindow(expanded)) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
            break;
        }
        if (got < 0) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The dialog, and the list with it, may have gone meanwhile.
    LRESULT chosen = LB_ERR;
    if (IsWindow(expanded)) {
        chosen = SendMessageW(expanded, LB_GETCURSEL, 0, 0);
        SetWindowLongPtrW(expanded, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(expansion.listProcedure));
    }
    current = nullptr;
    if (IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(popup)) DestroyWindow(popup);
    if (!IsWindow(list)) return;
    SetFocus(list);
    if (expansion.picked && chosen != LB_ERR && chosen != SendMessageW(list, LB_GETCURSEL, 0, 0)) {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        SendMessageW(owner, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(list)), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
}

}  // namespace commctrl
