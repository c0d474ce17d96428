// The main window's dialog procedure: a message switch over small handlers. It opens in the
// shell pattern with bar 106, sets the four fonts, subclasses the folder rows and the usage bar,
// and keeps its texts up to date at every activation. Its commands start the SMS application,
// clear a folder, reset the counter and open the Options and About dialogs.
#include "screens/main_window.h"

#include <cstdint>
#include <initializer_list>

#include "accounting/billing_period.h"
#include "accounting/counter_file.h"
#include "accounting/counter_record.h"
#include "aygshell.h"
#include "commctrl.h"
#include "resources/resource_ids.h"
#include "screens/about_dialog.h"
#include "screens/folder_rows.h"
#include "screens/fonts.h"
#include "screens/layouts.h"
#include "screens/options_dialog.h"
#include "screens/screen_dialog.h"
#include "screens/screen_metrics.h"
#include "screens/screen_shell.h"
#include "screens/usage_bar.h"
#include "store/app_context.h"
#include "store/folder_statistics.h"
#include "store/store_session.h"

namespace {

constexpr WCHAR kTitle[] = u"Quorvel";
constexpr WCHAR kSmsApplication[] = u"\\Windows\\tmail.exe";
constexpr WCHAR kOpenSmsLine[] = u"-service \"SMS\"";
constexpr WCHAR kNewMessageLine[] = u"-service \"SMS\" -to \"\" -subject \"\" -body \"\"";
constexpr int kTextCapacity = 64;
constexpr int kDateCapacity = 30;
constexpr int kQuestionCapacity = 200;
constexpr int kClearQuestionCapacity = 256;

// The handle with bit 0 set: SetForegroundWindow then brings the owned windows along.
HWND WithOwnedWindows(HWND window) {
    return reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(window) | 1);
}

// Writes through the stored window, not a parameter, so it has a target only between the end of
// Initialise and Close; RefreshMainWindow checks this for the refresh functions.
void SetText(int id, LPCWSTR text) {
    SetDlgItemTextW(appContext.mainWindow, id, text);
}

// `label` followed by `value` in decimal.
void SetNumberText(int id, LPCWSTR label, int value) {
    WCHAR text[kTextCapacity];
    wsprintfW(text, u"%s%d", label, value);
    SetText(id, text);
}

void RefreshNextBillingDate() {
    const SYSTEMTIME next = NextBillingDate();
    WCHAR date[kDateCapacity] = {};
    // When the date cannot be formatted the buffer is made empty, and the row shows its label
    // alone.
    if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &next, u"dd MMM", date, kDateCapacity) == 0) {
        date[0] = 0;
    }
    WCHAR text[kTextCapacity];
    wsprintfW(text, u"%s%s", u"Next billing date: ", date);
    SetText(IDC_NEXT_BILLING_DATE, text);
}

// The stored day's total; a stored day outside 1 to 31 has none.
int StoredDayTotal() {
    const int day = counterRecord.day;
    // Days count from 1 and the array from 0: day 31 reads element 30. The check keeps a stored 0
    // from reading element -1.
    return day >= 1 && day <= 31 ? counterRecord.dayTotals[day - 1] : 0;
}

void RefreshMonth() {
    WCHAR total[16];
    _itow(counterRecord.periodTotal, total, 10);
    WCHAR text[kTextCapacity];
    // A period total of 42 reads "Month: 42 / 100" with an allowance of 100, and "Month: 42" with
    // an allowance of 0.
    if (counterRecord.monthlyAllowance > 0) {
        wsprintfW(text, u"%s%s / %d", u"Month: ", total, counterRecord.monthlyAllowance);
    } else {
        wsprintfW(text, u"%s%s", u"Month: ", total);
    }
    SetText(IDC_MONTH, text);
}

// The range is set with the 32-bit message, so that an allowance above 65535 keeps its value.
void RefreshUsageBar() {
    HWND bar = GetDlgItem(appContext.mainWindow, IDC_USAGE_BAR);
    const int allowance = counterRecord.monthlyAllowance;
    if (allowance <= 0) {
        ShowWindow(bar, SW_HIDE);
        return;
    }
    ShowWindow(bar, SW_SHOW);
    // The range goes before the position, because a progress bar limits a position to the range it
    // has at that moment. A total of 130 with an allowance of 100 is sent as 100, a full bar.
    SendMessageW(bar, PBM_SETRANGE32, 0, allowance);
    const int position =
        counterRecord.periodTotal < allowance ? counterRecord.periodTotal : allowance;
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void RefreshFolderRows() {
    for (const FolderRow& row : kFolderRowTable) {
        const FolderEntry& entry = folderTable.folders[row.slot];
        WCHAR text[kTextCapacity];
        // The label already ends in the opening bracket and the format adds the closing one: 2
        // unread of 7 gives "Inbox: (2 / 7)". A label changed in the table must keep that bracket.
        wsprintfW(text, u"%s%ld / %ld)", row.label, entry.unreadCount, entry.totalCount);
        SetText(row.id, text);
    }
}

// The folder row that has the focus, or null.
const FolderRow* FocusedFolderRow(HWND window) {
    return FolderRowOf(window, GetFocus());
}

void StartSmsApplication(LPCWSTR line) {
    // CreateProcessW may write into its command line, so it gets a local copy and not the constant
    // itself.
    WCHAR commandLine[kTextCapacity];
    lstrcpyW(commandLine, line);
    CreateProcessW(kSmsApplication, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                   nullptr, nullptr);
}

// A window that is not there (no bar found) is left alone: a null window would mean them all.
void Repaint(HWND window) {
    RECT client;
    if (window == nullptr || !GetClientRect(window, &client)) return;
    InvalidateRect(window, &client, TRUE);
    // Paints at once instead of waiting for the message loop, which does not run while
    // ClearMessages is deleting.
    UpdateWindow(window);
}

void ClearMessages(HWND window) {
    // The row is looked up before the question appears, since the message box takes the focus
    // away. It points into the constant table and so stays valid until the deletion.
    const FolderRow* row = FocusedFolderRow(window);
    if (row == nullptr) return;  // the command is grayed then; nothing to act on
    WCHAR question[kClearQuestionCapacity];
    wsprintfW(question,
              u"Are you sure you want to permanently delete all messages in the \"%s\" folder?",
              row->folderName);
    if (MessageBoxW(window, question, kTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Removes the traces of the closed question from the window and its bar before the deletion
    // holds up further painting.
    Repaint(window);
    Repaint(SHFindMenuBar(window));
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Raises the cursor's display count; the ShowCursor(FALSE) after the deletion must stay paired
    // with it, or the count would drift with each clearing.
    ShowCursor(TRUE);
    // Starts at 0 so that the report has a defined number even if ClearFolder leaves it unwritten.
    int32_t deleted = 0;
    ClearFolder(storeSession.store, row->slot, &deleted);
    ShowCursor(FALSE);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    WCHAR report[kTextCapacity];
    wsprintfW(report, u"%d messages deleted.", deleted);
    // The folder counts are not refreshed here; Activate reads them again at the window's next
    // WA_ACTIVE.
    MessageBoxW(window, report, kTitle, MB_OK | MB_ICONINFORMATION);
}

void ResetCounterAsked(HWND window) {
    WCHAR question[kQuestionCapacity] = {};
    LoadStringW(appContext.instance, IDS_RESET_QUESTION, question, kQuestionCapacity);
    if (MessageBoxW(window, question, kTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    ResetCounter();
    // The texts are built from counterRecord, so they are rewritten after the reset, not before.
    RefreshMainWindow();
}

// The dialog is modal: the call returns only when the dialog has ended, which lets OpenOptions lay
// out again straight afterwards. Without a template nothing opens and the caller simply goes on.
void OpenOwnedDialog(HWND window, UINT templateId, DLGPROC procedure) {
    LPCDLGTEMPLATEW dialogTemplate = FindScreenTemplate(templateId);
    if (dialogTemplate == nullptr) return;
    DialogBoxIndirectParamW(appContext.instance, dialogTemplate, window, procedure, 0);
}

// The allowance may have changed, and the usage bar's row with it: lay out again.
void OpenOptions(HWND window) {
    OpenOwnedDialog(window, IDD_OPTIONS, OptionsDialogProc);
    // The zero size does no harm, because the WM_SIZE handler ignores its parameters and
    // LayoutMainWindow reads the client rectangle itself. This happens whether or not the options
    // were changed.
    SendMessageW(window, WM_SIZE, 0, 0);
    SendMessageW(window, DM_RESETSCROLL, 0, TRUE);
    // Comes after the dialog has closed, so it replaces the focus that Activate may have restored
    // and puts the user back at the top row.
    SetFocus(GetDlgItem(window, IDC_TITLE));
}

void Close(HWND window) {
    // Deleting the fonts also clears their handles, and the cleared normal font keeps a folder row
    // that loses the focus during the closing from refreshing or setting a deleted font. Clearing
    // mainWindow then turns later calls of RefreshMainWindow into no-ops.
    DeleteFonts();
    appContext.mainWindow = nullptr;
    EndDialog(window, 0);
}

// Needs CreateFonts to have run. The controls only borrow the handles, so the AppContext still has
// to delete them. The underlined font is not given out here: a folder row takes it when it gets
// the focus.
void SetFonts(HWND window) {
    const auto title = reinterpret_cast<WPARAM>(appContext.titleFont);
    const auto normal = reinterpret_cast<WPARAM>(appContext.normalFont);
    const auto small = reinterpret_cast<WPARAM>(appContext.smallFont);
    SendDlgItemMessageW(window, IDC_TITLE, WM_SETFONT, title, FALSE);
    SendDlgItemMessageW(window, IDC_FOLDERS_HEADING, WM_SETFONT, title, FALSE);
    for (int id : {IDC_DAY, IDC_MONTH, IDC_INBOX, IDC_OUTBOX, IDC_DRAFTS, IDC_DELETED_ITEMS,
                   IDC_SENT_ITEMS, IDC_NEXT_BILLING_DATE}) {
        SendDlgItemMessageW(window, id, WM_SETFONT, normal, TRUE);
    }
    SendDlgItemMessageW(window, IDC_LAST_MONTH, WM_SETFONT, small, TRUE);
    SendDlgItemMessageW(window, IDC_LIFETIME, WM_SETFONT, small, TRUE);
}

// The shell pattern, then the fonts, icons and subclasses; a screen the shell refused ends at
// once with its fonts deleted.
INT_PTR Initialise(HWND window) {
    bool shown = MakeScreenFullScreen(window) != FALSE;
    // The bar is tried only after full screen succeeded, and both must succeed for the window to
    // stay open.
    HWND bar = shown ? CreateScreenMenuBar(window, IDR_MAIN_MENU) : nullptr;
    shown = shown && bar != nullptr;
    if (shown) {
        OverrideBackKey(bar);
        SetWindowTextW(window, kTitle);
    }
    CreateFonts();
    SetFonts(window);
    // Keeps the visible icons in step with the width LayoutMainWindow reserves for them, which
    // also depends on a line unit of 16.
    if (screenMetrics.lineUnit != 16) SwitchToLargeIcons(window);
    SubclassFolderRows(window);
    SubclassUsageBar(GetDlgItem(window, IDC_USAGE_BAR));
    if (!shown) {
        DeleteFonts();
        appContext.mainWindow = nullptr;
        EndDialog(window, 0);
        return TRUE;
    }
    // Stored only now that fonts and subclasses are in place: until here RefreshMainWindow returns
    // at once, and an early activation does not read the folder statistics.
    appContext.mainWindow = window;
    appContext.mainWindowFocus = nullptr;
    SetForegroundWindow(WithOwnedWindows(window));
    // Runs before the refresh so that whatever it changes in counterRecord is already in the first
    // texts shown.
    CheckBillingPeriod();
    RefreshMainWindow();
    SetForegroundWindow(WithOwnedWindows(window));
    return TRUE;
}

INT_PTR Activate(WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case WA_INACTIVE:
            // Remembers the focused control when the window is left, so that the next WA_ACTIVE
            // can give the focus back to it.
            appContext.mainWindowFocus = GetFocus();
            break;
        case WA_ACTIVE:
            if (appContext.mainWindow != nullptr) {
                // Statistics and billing period come first because RefreshMainWindow only displays
                // what is in memory and reads neither afresh.
                RefreshAllFolderStatistics(storeSession.store);
                CheckBillingPeriod();
                RefreshMainWindow();
            }
            // Null until the window has been left once with a control in focus; the focus then
            // stays where the dialog put it.
            if (appContext.mainWindowFocus != nullptr) SetFocus(appContext.mainWindowFocus);
            break;
        default:
            break;
    }
    return TRUE;
}

INT_PTR Command(HWND window, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // Opens the same SMS view whichever row has the focus, since the folder is not passed
            // on; outside the folder rows the key does nothing.
            if (FocusedFolderRow(window) != nullptr) StartSmsApplication(kOpenSmsLine);
            break;
        case IDM_NEW_MESSAGE:
            StartSmsApplication(kNewMessageLine);
            break;
        case IDM_CLEAR_MESSAGES:
            ClearMessages(window);
            break;
        case IDM_RESET_COUNTER:
            ResetCounterAsked(window);
            break;
        case IDM_OPTIONS:
            OpenOptions(window);
            break;
        case IDM_ABOUT:
            OpenOwnedDialog(window, IDD_ABOUT, AboutDialogProc);
            break;
        case IDM_DONE:
            Close(window);
            break;
        default:
            break;
    }
    return TRUE;
}

INT_PTR InitPopup(HWND window, WPARAM wParam) {
    auto popup = reinterpret_cast<HMENU>(wParam);
    // Decided afresh each time a menu opens, as the focus may have moved; ClearMessages tests the
    // same condition again.
    const UINT state = FocusedFolderRow(window) != nullptr ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(popup, IDM_CLEAR_MESSAGES, MF_BYCOMMAND | state);
    // Removes the item at the first opening; later calls for the same menu find nothing left to
    // delete.
    DeleteMenu(popup, IDM_EXIT, MF_BYCOMMAND);
    return TRUE;
}

// The focused control's text is blue, except the title row's; the platform keeps the rest.
INT_PTR StaticColours(WPARAM wParam, LPARAM lParam) {
    auto control = reinterpret_cast<HWND>(lParam);
    // Asked at each paint, so a focus change shows only once the control repaints; the WM_SETFONT
    // with redraw that a folder row sends itself on a focus change brings that about.
    if (control != GetFocus() || GetDlgCtrlID(control) == IDC_TITLE) return FALSE;
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
    return TRUE;
}

INT_PTR HotKey(LPARAM lParam) {
    // The high word of a WM_HOTKEY parameter holds the virtual key, the low word its modifiers.
    if (HIWORD(lParam) == VK_TBACK) SHNavigateBack();
    return TRUE;
}

}  // namespace

bool MainWindowOpen() {
    return appContext.mainWindow != nullptr;
}

// May be called at any time, also by the About dialog and by a folder row losing the focus. It
// rewrites each text from counterRecord and folderTable, so a caller that wants new counts must
// load them first.
void RefreshMainWindow() {
    if (appContext.mainWindow == nullptr) return;
    RefreshNextBillingDate();
    SetNumberText(IDC_DAY, u"Day: ", StoredDayTotal());
    RefreshMonth();
    SetNumberText(IDC_LAST_MONTH, u"Last Month: ", counterRecord.lastPeriodTotal);
    SetNumberText(IDC_LIFETIME, u"Lifetime: ", counterRecord.lifetimeTotal);
    RefreshUsageBar();
    RefreshFolderRows();
}

INT_PTR CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return Initialise(window);
        case WM_ACTIVATE:
            return Activate(wParam);
        case WM_CLOSE:
            Close(window);
            return TRUE;
        case WM_COMMAND:
            return Command(window, wParam);
        case WM_INITMENUPOPUP:
            return InitPopup(window, wParam);
        case WM_CTLCOLORSTATIC:
            return StaticColours(wParam, lParam);
        case WM_HOTKEY:
            return HotKey(lParam);
        case WM_SIZE:
            LayoutMainWindow(window);
            return TRUE;
        default:
            // FALSE hands the message back to the dialog manager for its default handling.
            return FALSE;
    }
}
