// shelldialog.exe: a screen built as the program builds its own, for tests that drive it from
// outside with the device's keys and taps. A modal dialog from its template, made full screen,
// with the soft keys "Step" (the progress bar one step on) and "Menu" (Reset, a grayed item,
// Home: the shell's back navigation, Exit), Back taken over, the billing-day spinner and a date
// and a time picker. What it has seen is written into a hidden static, IDC_REPORT, after every
// change:
//   day=D date=YYYY-MM-DD time=HH:MM:SS progress=P/M back=B popups=N command=C
#include <string>

#include "aygshell.h"
#include "commctrl.h"
#include "shell_dialog_ids.h"
#include "windows.h"
#include "winmain.h"

namespace {

constexpr int kProgressMaximum = 10;

HINSTANCE instance = nullptr;
int backPresses = 0;
int popupsOpened = 0;
int lastCommand = 0;

std::u16string Number(int value, int width = 1) {
    WCHAR digits[16] = {};
    _itow(value, digits, 10);
    std::u16string text(digits);
    while (static_cast<int>(text.size()) < width) text.insert(text.begin(), u'0');
    return text;
}

SYSTEMTIME Picked(HWND dialog, int id) {
    SYSTEMTIME value{};
    SendDlgItemMessageW(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

void Report(HWND dialog) {
    const SYSTEMTIME date = Picked(dialog, IDC_DATE);
    const SYSTEMTIME time = Picked(dialog, IDC_TIME);
    const auto day = static_cast<int>(SendDlgItemMessageW(dialog, IDC_DAY, LB_GETCURSEL, 0, 0));
    const auto progress =
        static_cast<int>(SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_GETPOS, 0, 0));
    const auto maximum =
        static_cast<int>(SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_GETRANGE, FALSE, 0));
    const std::u16string text =
        u"day=" + Number(day + 1) + u" date=" + Number(date.wYear, 4) + u"-" +
        Number(date.wMonth, 2) + u"-" + Number(date.wDay, 2) + u" time=" + Number(time.wHour, 2) +
        u":" + Number(time.wMinute, 2) + u":" + Number(time.wSecond, 2) + u" progress=" +
        Number(progress) + u"/" + Number(maximum) + u" back=" + Number(backPresses) + u" popups=" +
        Number(popupsOpened) + u" command=" + Number(lastCommand);
    SetDlgItemTextW(dialog, IDC_REPORT, text.c_str());
}

bool MakeSoftKeys(HWND dialog) {
    SHMENUBARINFO bar{};
    bar.cbSize = SHMENUBARINFO_PLATFORM_SIZE;
    bar.hwndParent = dialog;
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = IDR_SHELL_DIALOG;
    bar.hInstRes = instance;
    if (!SHCreateMenuBar(&bar)) return false;
    SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    return true;
}

// The billing-day spinner: the days 1 to 31 in the list, the up-down control over it.
void MakeSpinner(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_DAY);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int day = 1; day <= 31; ++day) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Number(day).c_str()));
    }
    HWND spinner = CreateWindowExW(0, UPDOWN_CLASSW, nullptr,
                                   WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
                                       UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE,
                                   0, 0, 0, 0, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SPINNER)),
                                   instance, nullptr);
    SendMessageW(spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
    SendMessageW(list, LB_SETCURSEL, 14, 0);
}

BOOL OnInitDialog(HWND dialog) {
    SHINITDLGINFO full{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
    if (!SHInitDialog(&full) || !MakeSoftKeys(dialog)) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    SetWindowTextW(dialog, u"Shell dialog");
    ShowWindow(GetDlgItem(dialog, IDC_REPORT), SW_HIDE);
    MakeSpinner(dialog);
    SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETRANGE32, 0, kProgressMaximum);
    SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETSTEP, 1, 0);
    SendDlgItemMessageW(dialog, IDC_TIME, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"HH:mm:ss"));
    Report(dialog);
    return TRUE;  // the focus goes to the first tab stop, the spinner's list
}

void OnCommand(HWND dialog, WORD command, WORD code) {
    if (command == IDC_DAY && code == LBN_SELCHANGE) {
        Report(dialog);
        return;
    }
    if (code != 0) return;  // other notifications
    lastCommand = command;
    switch (command) {
        case IDM_STEP:
            SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_STEPIT, 0, 0);
            break;
        case IDM_RESET:
            SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETPOS, 0, 0);
            break;
        case IDM_HOME:
            SHNavigateBack();
            break;
        case IDM_EXIT:
            EndDialog(dialog, 0);
            return;
        default:
            break;
    }
    Report(dialog);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_COMMAND:
            OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_NOTIFY:
            if (reinterpret_cast<const NMHDR*>(lParam)->code == DTN_DATETIMECHANGE) Report(dialog);
            return FALSE;  // the answer 0: a spinner's step goes ahead
        case WM_INITMENUPOPUP:
            ++popupsOpened;
            Report(dialog);
            return TRUE;
        case WM_HOTKEY:  // Back, taken over: counted, and the dialog stays
            if (HIWORD(lParam) == VK_TBACK) ++backPresses;
            Report(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE programInstance, HINSTANCE, LPWSTR, int) {
    instance = programInstance;
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX),
                              ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_DATE_CLASSES};
    if (!InitCommonControlsEx(&init)) return 2;
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDD_SHELL_DIALOG), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* dialogTemplate =
        loaded ? static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)) : nullptr;
    if (dialogTemplate == nullptr) return 3;
    return static_cast<int>(
        DialogBoxIndirectParamW(instance, dialogTemplate, nullptr, DialogProc, 0));
}
