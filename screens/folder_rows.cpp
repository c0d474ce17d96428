// The folder rows' subclass. The focused row shows the underlined font (and, through the main
// window's colour answer, blue text); when the focus leaves it every text of the main window is
// rewritten and the row gets the normal font back. Each row's own procedure is remembered by
// its place in the table and put back when the row is destroyed.
#include "screens/folder_rows.h"

#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "store/app_context.h"

const FolderRow kFolderRowTable[kFolderRowCount] = {
    {IDC_INBOX, Inbox, u"Inbox: (", u"Inbox"},
    {IDC_DRAFTS, Drafts, u"Draft: (", u"Draft"},
    {IDC_OUTBOX, Outbox, u"Outbox: (", u"Outbox"},
    {IDC_DELETED_ITEMS, DeletedItems, u"Delete Items: (", u"Deleted Items"},
    {IDC_SENT_ITEMS, SentItems, u"Sent Items: (", u"Sent Items"},
};

namespace {

WNDPROC rowProcedures[kFolderRowCount];  // each row's own procedure while it is subclassed

// The row's place in the table by its id; -1 for a window that is no folder row.
int RowIndex(HWND row) {
    const int index = GetDlgCtrlID(row) - IDC_INBOX;
    return index >= 0 && index < kFolderRowCount ? index : -1;
}

LRESULT PassOn(int index, HWND row, UINT message, WPARAM wParam, LPARAM lParam) {
    if (index < 0 || rowProcedures[index] == nullptr) {
        return DefWindowProcW(row, message, wParam, lParam);
    }
    return CallWindowProcW(rowProcedures[index], row, message, wParam, lParam);
}

void SetFocusFont(HWND row) {
    if (appContext.underlinedFont != nullptr) {
        SendMessageW(row, WM_SETFONT, reinterpret_cast<WPARAM>(appContext.underlinedFont), TRUE);
    }
}

void LoseFocus(HWND row) {
    if (appContext.normalFont != nullptr) {
        RefreshMainWindow();
        SendMessageW(row, WM_SETFONT, reinterpret_cast<WPARAM>(appContext.normalFont), TRUE);
    }
}

LRESULT Destroy(int index, HWND row, WPARAM wParam, LPARAM lParam) {
    if (index < 0 || rowProcedures[index] == nullptr) {
        return DefWindowProcW(row, WM_DESTROY, wParam, lParam);
    }
    WNDPROC previous = rowProcedures[index];
    SetWindowLongPtrW(row, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    rowProcedures[index] = nullptr;
    return CallWindowProcW(previous, row, WM_DESTROY, wParam, lParam);
}

}  // namespace

const FolderRow* FolderRowOf(HWND dialog, HWND control) {
    if (control == nullptr || dialog == nullptr || GetParent(control) != dialog) return nullptr;
    const int index = RowIndex(control);
    return index < 0 ? nullptr : &kFolderRowTable[index];
}

void SubclassFolderRows(HWND dialog) {
    for (int i = 0; i < kFolderRowCount; ++i) {
        HWND row = GetDlgItem(dialog, kFolderRowTable[i].id);
        rowProcedures[i] = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(row, GWL_WNDPROC));
        SetWindowLongPtrW(row, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FolderRowProc));
    }
}

LRESULT CALLBACK FolderRowProc(HWND row, UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = RowIndex(row);
    switch (message) {
        case WM_SETFOCUS:
            SetFocusFont(row);
            return 0;
        case WM_KILLFOCUS:
            LoseFocus(row);
            return 0;
        case WM_DESTROY:
            return Destroy(index, row, wParam, lParam);
        default:
            return PassOn(index, row, message, wParam, lParam);
    }
}
