// The screens' common frame.
#include "screen_frame.h"

#include "aygshell.h"
#include "timezoneapi.h"
#include "wingdi.h"
#include "winnls.h"

namespace {

// Gives the application's screens their common frame, their common message answers, and helpers
// for sizes, control text and message times. MakeScreen has Back sent to the dialog as WM_HOTKEY,
// and ChildScreenMessage turns that into a call of the screen's own leave function. The handle of
// the open child screen is shared state: a screen sets it when it starts, and ChildScreenMessage
// clears it on WM_DESTROY.
HWND openChild = nullptr;

// One word is the mask of flags to change, the other their new values: the key loses its default
// action and is reported to the dialog instead.
constexpr LPARAM kBackToScreen =
    MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);

// File times are 100-nanosecond steps.
ULONGLONG Ticks(const FILETIME& time) {
    // The high half is widened before the shift; as a 32-bit value it could not be shifted by 32.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(ULONGLONG ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The device's local time of a UTC file time: shifted by the device's offset from UTC now.
bool LocalTimeOf(const FILETIME& utc, SYSTEMTIME* local) {
    SYSTEMTIME nowUtc{}, nowLocal{};
    GetSystemTime(&nowUtc);
    GetLocalTime(&nowLocal);
    FILETIME utcFile{}, localFile{};
    if (!SystemTimeToFileTime(&nowUtc, &utcFile) || !SystemTimeToFileTime(&nowLocal, &localFile)) {
        return false;
    }
    // With UTC at 12:00 and the local clock at 14:00, a message of 09:30 UTC becomes 11:30. West
    // of UTC the sum still comes out right, as the addition is done before the subtraction.
    const ULONGLONG shifted = Ticks(utc) + Ticks(localFile) - Ticks(utcFile);
    const FILETIME localTime = FromTicks(shifted);
    return FileTimeToSystemTime(&localTime, local) != FALSE;
}

std::u16string Formatted(const SYSTEMTIME& time, bool date, DWORD flags) {
    WCHAR text[64] = {};
    const int written = date ? GetDateFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, text, 64)
                             : GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, text, 64);
    return written > 0 ? std::u16string(text) : std::u16string();
}

}  // namespace

bool MakeScreen(HWND dialog, HINSTANCE instance, UINT barId) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_SIZEDLGFULLSCREEN;
    if (!SHInitDialog(&info)) return false;
    SHMENUBARINFO bar{};
    bar.cbSize = SHMENUBARINFO_PLATFORM_SIZE;
    bar.hwndParent = dialog;
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = barId;
    bar.hInstRes = instance;
    if (!SHCreateMenuBar(&bar)) return false;
    // This needs the bar's window, so it can only follow a successful SHCreateMenuBar.
    SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK, kBackToScreen);
    return true;
}

void CloseScreenMenu(HWND dialog) {
    if (HWND bar = SHFindMenuBar(dialog)) DestroyWindow(bar);
}

int ScaledPixels(int at96) {
    // Asked of the screen once and kept for the life of the process.
    static int dpi = 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // Multiplying first keeps the precision, and the division rounds down: 18 at 120 dpi is 2160 /
    // 96 = 22.
    return at96 * dpi / 96;
}

HWND OpenChildScreen() {
    return openChild;
}

void SetOpenChildScreen(HWND screen) {
    openChild = screen;
}

std::optional<INT_PTR> ChildScreenMessage(HWND dialog, UINT message, LPARAM lParam,
                                          void (*leave)(HWND)) {
    switch (message) {
        case WM_HOTKEY:
            // Other hot keys count as handled too, but do nothing.
            if (HIWORD(lParam) == VK_TBACK) leave(dialog);
            return TRUE;
        case WM_TMAIL_LEAVE:
            CloseScreenMenu(dialog);
            leave(dialog);
            return TRUE;
        case WM_DESTROY:
            // A screen that is not the registered one must not clear the entry of another.
            if (OpenChildScreen() == dialog) SetOpenChildScreen(nullptr);
            return FALSE;
        default:
            return std::nullopt;
    }
}

std::u16string DialogItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) return {};
    // The extra place is for the terminator that GetWindowTextW writes; the resize to the copied
    // count drops it again.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, u'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::u16string ShortMessageTime(const FILETIME& utc) {
    SYSTEMTIME local{}, today{};
    // A zero time means the message has none, and gives an empty string rather than a date in
    // 1601.
    if (Ticks(utc) == 0 || !LocalTimeOf(utc, &local)) return {};
    GetLocalTime(&today);
    const bool sameDay =
        local.wYear == today.wYear && local.wMonth == today.wMonth && local.wDay == today.wDay;
    return sameDay ? Formatted(local, false, TIME_NOSECONDS)
                   : Formatted(local, true, DATE_SHORTDATE);
}

std::u16string LongMessageTime(const FILETIME& utc) {
    SYSTEMTIME local{};
    if (Ticks(utc) == 0 || !LocalTimeOf(utc, &local)) return {};
    return Formatted(local, true, DATE_SHORTDATE) + u" " + Formatted(local, false, TIME_NOSECONDS);
}
