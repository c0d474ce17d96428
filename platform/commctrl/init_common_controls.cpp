// InitCommonControlsEx: registers the classes of the sets asked for. A set that the device does
// not provide is passed over, as one whose classes are already registered. The library's
// original classes, the progress bar and the up-down control, are there whatever the sets
// asked for, as the platform's library registers them when a program loads it.
#include "commctrl.h"
#include "common_controls.h"
#include "errhandlingapi.h"
#include "winerror.h"

namespace commctrl {

bool RegisterControlClass(LPCWSTR name, WNDPROC procedure, int windowExtra) {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = windowExtra;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace commctrl

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const struct {
        DWORD set;
        bool (*registerClass)();
    } sets[] = {{ICC_PROGRESS_CLASS, commctrl::RegisterProgressBar},
                {ICC_UPDOWN_CLASS, commctrl::RegisterUpDown},
                {ICC_DATE_CLASSES, commctrl::RegisterDatePicker}};
    const DWORD always = ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS;  // the original classes
    bool registered = true;
    for (const auto& entry : sets) {
        if (((init->dwICC | always) & entry.set) && !entry.registerClass()) registered = false;
    }
    return registered ? TRUE : FALSE;
}
