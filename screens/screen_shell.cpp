// The shell pattern of the screens: SHInitDialog, SHCreateMenuBar and the Back override.
#include "screens/screen_shell.h"

#include "aygshell.h"
#include "store/app_context.h"

namespace {

// One word is the mask of flags to change, the other their new values; naming both flags in each
// switches both on.
constexpr LPARAM kBackOverride =
    MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);

}  // namespace

BOOL MakeScreenFullScreen(HWND dialog) {
    SHINITDLGINFO info = {};
    // Tells the shell that dwFlags is the member to read.
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_SIZEDLGFULLSCREEN;
    return SHInitDialog(&info);
}

HWND CreateScreenMenuBar(HWND dialog, UINT menuId) {
    SHMENUBARINFO info = {};
    info.cbSize = SHMENUBARINFO_PLATFORM_SIZE;
    info.hwndParent = dialog;
    // Makes nToolBarId name a menu resource instead of a toolbar one.
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = menuId;
    info.hInstRes = appContext.instance;
    if (!SHCreateMenuBar(&info)) {
        return nullptr;
    }
    // SHCreateMenuBar fills in hwndMB, so it is read only after success.
    return info.hwndMB;
}

void OverrideBackKey(HWND bar) {
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, kBackOverride);
}
