// The home screen: a full-screen window of class "HomeScreen" over the work area with the clock,
// the date, the unread SMS count and the list of programs, and the soft key "Messages". The
// clock is refreshed by a timer once a second, the count whenever the SMS store tells of a
// change (by the timer too when the store cannot be watched); the action key on the list starts
// the selected program.
#include <string>
#include <vector>

#include "aygshell.h"
#include "commctrl.h"
#include "home_ids.h"
#include "program_list.h"
#include "unread_count.h"
#include "unread_watch.h"
#include "windows.h"
#include "wingdi.h"
#include "winmain.h"

namespace {

constexpr LPCWSTR kClassName = u"HomeScreen";
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 1000;
constexpr UINT kStoreChanged = WM_APP + 1;  // a change in the SMS store: count again

HINSTANCE instance = nullptr;
std::vector<HomeProgram> programs;
WNDPROC listProc = nullptr;
bool watchingStore = false;
HFONT clockFont = nullptr;

int Px(int at96) {
    static int dpi = 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return at96 * dpi / 96;
}

void Launch(const std::u16string& path) {
    PROCESS_INFORMATION started{};
    if (CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                       &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
}

std::u16string UnreadText(int unread) {
    if (unread < 0) return u"Messages unavailable";
    if (unread == 1) return u"1 unread message";
    std::u16string text;
    for (char c : std::to_string(unread)) text += static_cast<char16_t>(c);
    return text + u" unread messages";
}

// Sets a control's text only when it changed, so that an unchanged field does not repaint.
void SetText(HWND window, int id, const std::u16string& text) {
    HWND control = GetDlgItem(window, id);
    WCHAR current[128] = {};
    GetWindowTextW(control, current, 128);
    if (text != current) SetWindowTextW(control, text.c_str());
}

void RefreshUnread(HWND window) {
    SetText(window, IDC_UNREAD, UnreadText(CountUnreadSms()));
}

void RefreshClock(HWND window) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR text[128] = {};
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &now, nullptr, text, 128) > 0) {
        SetText(window, IDC_CLOCK, text);
    }
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, text, 128) > 0) {
        SetText(window, IDC_DATE, text);
    }
}

// The list's own handling, with the action key starting the selected program.
LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (selected >= 0 && static_cast<std::size_t>(selected) < programs.size()) {
            Launch(programs[static_cast<std::size_t>(selected)].path);
        }
        return 0;
    }
    return CallWindowProcW(listProc, list, message, wParam, lParam);
}

HWND AddControl(HWND window, LPCWSTR className, DWORD style, int id, int top, int height) {
    RECT client{};
    GetClientRect(window, &client);
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, Px(4), top,
                           client.right - Px(8), height, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void FillList(HWND list) {
    programs = ListPrograms();
    for (const HomeProgram& program : programs) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(program.name.c_str()));
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
}

bool CreateContents(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    HWND clock = AddControl(window, u"Static", SS_CENTER, IDC_CLOCK, Px(8), Px(30));
    HWND date = AddControl(window, u"Static", SS_CENTER, IDC_DATE, Px(40), Px(18));
    HWND unread = AddControl(window, u"Static", SS_CENTER, IDC_UNREAD, Px(62), Px(18));
    const int listTop = Px(88);
    HWND list = AddControl(window, u"ListBox", WS_BORDER | WS_TABSTOP | LBS_NOTIFY, IDC_PROGRAMS,
                           listTop, client.bottom - listTop - Px(4));
    if (clock == nullptr || date == nullptr || unread == nullptr || list == nullptr) return false;
    LOGFONTW face{};
    face.lfHeight = -Px(24);
    face.lfWeight = FW_BOLD;
    clockFont = CreateFontIndirectW(&face);
    if (clockFont != nullptr) {
        SendMessageW(clock, WM_SETFONT, reinterpret_cast<WPARAM>(clockFont), 0);
    }
    FillList(list);
    listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
    SetFocus(list);
    return true;
}

bool CreateSoftKeys(HWND window) {
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = window;
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = IDR_HOME;
    bar.hInstRes = instance;
    if (!SHCreateMenuBar(&bar)) return false;
    // The bar covers the bottom of the work area: the list ends above it.
    RECT barRect{};
    HWND list = GetDlgItem(window, IDC_PROGRAMS);
    RECT listRect{};
    if (bar.hwndMB != nullptr && GetWindowRect(bar.hwndMB, &barRect) &&
        GetWindowRect(list, &listRect) && barRect.top < listRect.bottom) {
        POINT corner{listRect.left, listRect.top};
        ScreenToClient(window, &corner);
        MoveWindow(list, corner.x, corner.y, listRect.right - listRect.left,
                   barRect.top - Px(4) - listRect.top, TRUE);
    }
    return true;
}

LRESULT OnCreate(HWND window) {
    if (!CreateContents(window) || !CreateSoftKeys(window)) return -1;
    watchingStore = WatchStoreChanges(UnreadSmsStore(), window, kStoreChanged);
    RefreshClock(window);
    RefreshUnread(window);
    SetTimer(window, kTickTimer, kTickMs, nullptr);
    return 0;
}

LRESULT CALLBACK HomeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_TIMER:
            if (wParam != kTickTimer) return 0;
            RefreshClock(window);
            if (!watchingStore) RefreshUnread(window);  // no notifications: counted each tick
            return 0;
        case kStoreChanged:
            ChangesSeen();
            RefreshUnread(window);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDM_MESSAGES) Launch(programs.front().path);
            return 0;
        case WM_SETFOCUS:
            SetFocus(GetDlgItem(window, IDC_PROGRAMS));
            return 0;
        case WM_DESTROY:
            StopWatchingStore();
            KillTimer(window, kTickTimer);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE programInstance, HINSTANCE, LPWSTR, int) {
    instance = programInstance;
    HWND existing = FindWindowW(kClassName, nullptr);
    if (existing != nullptr) {
        SetForegroundWindow(existing);
        return 0;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = HomeProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    if (RegisterClassW(&wc) == 0) return 1;
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 1;
    HWND window = CreateWindowExW(0, kClassName, u"Home", WS_POPUP | WS_VISIBLE, work.left,
                                  work.top, work.right - work.left, work.bottom - work.top, nullptr,
                                  nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (clockFont != nullptr) DeleteObject(clockFont);
    return static_cast<int>(message.wParam);
}
