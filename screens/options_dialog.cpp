// The Options dialog: the billing-day spinner (a one-row list of the days 1 to 31 with an
// up-down control over it) and the allowance edit, stored on OK.
#include "screens/options_dialog.h"

#include "accounting/counter_file.h"
#include "accounting/counter_record.h"
#include "commctrl.h"
#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "screens/screen_dialog.h"
#include "screens/screen_shell.h"
#include "store/app_context.h"

namespace {

constexpr DWORD kSpinnerStyle = WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
                                UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;
constexpr int kBillingDays = 31;
constexpr int kNumberChars = 20;  // a number's text with its terminator
constexpr int kWarningChars = 200;

void FillBillingDays(HWND dialog) {
    SendDlgItemMessageW(dialog, IDC_BILLING_DAY, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kBillingDays; ++i) {
        WCHAR day[kNumberChars];
        wsprintfW(day, u"%i", i + 1);
        SendDlgItemMessageW(dialog, IDC_BILLING_DAY, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(day));
    }
}

void CreateBillingDaySpinner(HWND dialog) {
    HWND spinner =
        CreateWindowExW(0, UPDOWN_CLASSW, nullptr, kSpinnerStyle, 0, 0, 0, 0, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BILLING_DAY_UPDOWN)),
                        appContext.instance, nullptr);
    SendMessageW(spinner, UDM_SETBUDDY,
                 reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_BILLING_DAY)), 0);
}

void ShowAllowance(HWND dialog) {
    WCHAR number[kNumberChars];
    _itow(counterRecord.monthlyAllowance, number, 10);
    // The text is read back into kNumberChars: longer entries are cut where they are typed.
    SendDlgItemMessageW(dialog, IDC_ALLOWANCE, EM_LIMITTEXT, kNumberChars - 1, 0);
    SetDlgItemTextW(dialog, IDC_ALLOWANCE, number);
}

void InitOptions(HWND dialog) {
    HWND bar = OpenScreenOrEnd(dialog, IDR_OPTIONS_MENU);
    if (bar == nullptr) {
        return;
    }
    OverrideBackKey(bar);
    SetWindowTextW(dialog, u"Options");
    FillBillingDays(dialog);
    CreateBillingDaySpinner(dialog);
    // Widened first: a damaged record's day may be any 32-bit value.
    const INT_PTR row = static_cast<INT_PTR>(counterRecord.billingDay) - 1;
    SendDlgItemMessageW(dialog, IDC_BILLING_DAY, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    ShowAllowance(dialog);
    SetControlFonts(dialog, appContext.titleFont, {IDC_BILLING_DATE_LABEL, IDC_ALLOWANCE_LABEL},
                    FALSE);
    SetControlFonts(dialog, appContext.normalFont,
                    {IDC_MESSAGES_LABEL, IDC_BILLING_DAY, IDC_ALLOWANCE}, FALSE);
}

// The day of the selected row. No row is selected only when the stored day lies outside
// 1-31 (a damaged record): the stored day is then kept, never replaced by 0.
int32_t ChosenBillingDay(HWND dialog) {
    LRESULT row = SendDlgItemMessageW(dialog, IDC_BILLING_DAY, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR) {
        return counterRecord.billingDay;
    }
    return static_cast<int32_t>(row) + 1;
}

// _wtol of the edit's text: leading digits, an empty text 0, beyond 32 bits LONG's limits.
int32_t EnteredAllowance(HWND dialog) {
    WCHAR number[kNumberChars] = {};
    GetWindowTextLengthW(GetDlgItem(dialog, IDC_ALLOWANCE));
    GetDlgItemTextW(dialog, IDC_ALLOWANCE, number, kNumberChars);
    return static_cast<int32_t>(_wtol(number));
}

// The reset warning, answered OK.
bool ConfirmBillingDayChange(HWND dialog) {
    WCHAR warning[kWarningChars] = {};
    LoadStringW(appContext.instance, IDS_BILLING_DAY_WARNING, warning, kWarningChars);
    return MessageBoxW(dialog, warning, u"Quorvel", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

void StoreOptions(HWND dialog) {
    counterRecord.monthlyAllowance = EnteredAllowance(dialog);
    SaveCounter();
    if (appContext.mainWindow != nullptr) {
        RefreshMainWindow();
    }
    EndDialog(dialog, 0);
}

void OnOk(HWND dialog) {
    const int32_t day = ChosenBillingDay(dialog);
    if (day == counterRecord.billingDay) {
        counterRecord.reserved = 0;
        StoreOptions(dialog);
        return;
    }
    if (!ConfirmBillingDayChange(dialog)) {
        return;
    }
    ResetTotals(&counterRecord);
    counterRecord.reserved = 0;
    counterRecord.billingDay = day;
    StoreOptions(dialog);
}

void OnCommand(HWND dialog, WORD command) {
    switch (command) {
        case IDM_OPTIONS_OK:
            OnOk(dialog);
            break;
        case IDM_OPTIONS_CANCEL:
            EndDialog(dialog, 0);
            break;
        default:
            break;
    }
}

constexpr ScreenHandlers kHandlers = {InitOptions, nullptr, OnCommand};

}  // namespace

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchScreenMessage(kHandlers, dialog, message, wParam, lParam);
}
