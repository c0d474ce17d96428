// SHInitDialog: a dialog made full screen, its client area over the screen's work area — below
// the title bar and above the soft-key bar (240 x 268 on the default profile).
#include "aygshell.h"
#include "device/profile.h"
#include "errhandlingapi.h"
#include "shell_faults.h"
#include "winerror.h"

namespace {

bool IsDialog(HWND window) {
    WCHAR name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && _wcsicmp(name, u"#32770") == 0;
}

}  // namespace

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (aygshell::TakeInjectedFault(device::ShellCall::InitDialog)) return FALSE;
    if (info == nullptr || !IsWindow(info->hDlg) || !IsDialog(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
    if (info->dwFlags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) {
        const device::Profile& profile = device::CurrentProfile();
        const bool keepBar = !(info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR);
        const int top = profile.captionHeight;
        const int bottom = profile.screenHeight - (keepBar ? profile.softKeyBarHeight : 0);
        // The client area covers the work area; a border lies just outside it.
        RECT frame{};
        RECT client{};
        GetWindowRect(info->hDlg, &frame);
        GetClientRect(info->hDlg, &client);
        POINT origin{0, 0};
        ClientToScreen(info->hDlg, &origin);
        const int left = origin.x - frame.left;
        const int above = origin.y - frame.top;
        const int right = (frame.right - frame.left) - client.right - left;
        const int below = (frame.bottom - frame.top) - client.bottom - above;
        MoveWindow(info->hDlg, -left, top - above, profile.screenWidth + left + right,
                   bottom - top + above + below, TRUE);
    }
    return TRUE;
}
