// The Time change dialog: the explanation, a date and a time picker, Update and Cancel. While
// it is open its handle is recorded in the AppContext, so that a further billing check on an
// early clock only brings it to the front.
#include "screens/time_change_dialog.h"

#include "accounting/billing_period.h"
#include "accounting/counter_file.h"
#include "accounting/counter_record.h"
#include "commctrl.h"
#include "resources/resource_ids.h"
#include "screens/layouts.h"
#include "screens/main_window.h"
#include "screens/screen_dialog.h"
#include "screens/screen_shell.h"
#include "store/app_context.h"

namespace {

void InitTimeChange(HWND dialog) {
    HWND bar = OpenScreenOrEnd(dialog, IDR_TIME_CHANGE_MENU);
    if (bar == nullptr) {
        return;
    }
    // Opened while the main window is closed, the fonts are none: the system font stays.
    SetControlFonts(dialog, appContext.titleFont, {IDC_HEADING}, TRUE);
    SetControlFonts(
        dialog, appContext.normalFont,
        {IDC_EXPLANATION, IDC_DATE_LABEL, IDC_TIME_LABEL, IDC_DATE_PICKER, IDC_TIME_PICKER}, TRUE);
    OverrideBackKey(bar);
    SetWindowTextW(dialog, u"Update Time");
    timeUpdateInProgress = false;
    SendDlgItemMessageW(dialog, IDC_TIME_PICKER, DTM_SETFORMATW, 0,
                        reinterpret_cast<LPARAM>(u"HH:mm:ss"));
    appContext.timeChangeDialog = dialog;
    SetForegroundWindow(dialog);
}

void CloseTimeChange(HWND dialog) {
    timeUpdateInProgress = false;
    appContext.timeChangeDialog = nullptr;
    EndDialog(dialog, 0);
}

// The clock from the pickers, then the billing check once more: a clock still early now
// resets the totals instead of opening another dialog.
void OnUpdate(HWND dialog) {
    ApplyPickedTime(dialog);
    timeUpdateInProgress = true;
    CheckBillingPeriod();
    CloseTimeChange(dialog);
}

// The clock stays as it is and the counting starts afresh from today.
void OnCancel(HWND dialog) {
    ResetTotals(&counterRecord);
    SaveCounter();
    if (appContext.mainWindow != nullptr) {
        RefreshMainWindow();
    }
    CloseTimeChange(dialog);
}

void OnCommand(HWND dialog, WORD command) {
    switch (command) {
        case IDM_UPDATE_TIME:
            OnUpdate(dialog);
            break;
        case IDM_TIME_CHANGE_CANCEL:
            OnCancel(dialog);
            break;
        default:
            break;
    }
}

constexpr ScreenHandlers kHandlers = {InitTimeChange, LayoutTimeChangeDialog, OnCommand};

}  // namespace

void ApplyPickedTime(HWND dialog) {
    SYSTEMTIME date = {};
    SYSTEMTIME time = {};
    SendDlgItemMessageW(dialog, IDC_DATE_PICKER, DTM_GETSYSTEMTIME, 0,
                        reinterpret_cast<LPARAM>(&date));
    SendDlgItemMessageW(dialog, IDC_TIME_PICKER, DTM_GETSYSTEMTIME, 0,
                        reinterpret_cast<LPARAM>(&time));
    SYSTEMTIME picked = {};
    picked.wYear = date.wYear;
    picked.wMonth = date.wMonth;
    picked.wDay = date.wDay;
    picked.wHour = time.wHour;
    picked.wMinute = time.wMinute;
    picked.wSecond = time.wSecond;
    picked.wMilliseconds = 0;
    SetLocalTime(&picked);
}

INT_PTR CALLBACK TimeChangeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchScreenMessage(kHandlers, dialog, message, wParam, lParam);
}

bool TimeChangeDialogOpen() {
    return appContext.timeChangeDialog != nullptr;
}

void BringTimeChangeDialogToFront() {
    SetForegroundWindow(appContext.timeChangeDialog);
}

void OpenTimeChangeDialog() {
    LPCDLGTEMPLATEW dialogTemplate = FindScreenTemplate(IDD_TIME_CHANGE);
    if (dialogTemplate == nullptr) {
        return;
    }
    DialogBoxIndirectParamW(appContext.instance, dialogTemplate, nullptr, TimeChangeDialogProc, 0);
}
