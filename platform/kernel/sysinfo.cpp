// The operating-system version and the system parameters, answered from the device profile.
#include <algorithm>

#include "device/profile.h"
#include "errhandlingapi.h"
#include "sysinfoapi.h"
#include "sysparams.h"
#include "winerror.h"

namespace {

// Copies `text` with its terminator into a buffer of `bytes` bytes.
BOOL CopyText(const std::u16string& text, UINT bytes, PVOID buffer) {
    std::size_t needed = (text.size() + 1) * sizeof(WCHAR);
    if (!buffer || bytes < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<WCHAR*>(buffer);
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = u'\0';
    return TRUE;
}

// The work area is the screen below the caption bar (the shell's title and status bar).
BOOL CopyWorkArea(PVOID buffer) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const device::Profile& profile = device::CurrentProfile();
    *static_cast<RECT*>(buffer) =
        RECT{0, profile.captionHeight, profile.screenWidth, profile.screenHeight};
    return TRUE;
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW) ? ERROR_INSUFFICIENT_BUFFER
                                                                        : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const device::Profile& profile = device::CurrentProfile();
    info->dwMajorVersion = profile.osMajor;
    info->dwMinorVersion = profile.osMinor;
    info->dwBuildNumber = profile.osBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), u'\0');
    return TRUE;
}

// SPI_GETOEMINFO answers the profile's name, e.g. "smartphone5".
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT) {
    switch (action) {
        case SPI_GETPLATFORMTYPE:
            return CopyText(device::CurrentProfile().platformType, uiParam, pvParam);
        case SPI_GETOEMINFO: {
            const std::string& name = device::CurrentProfile().name;
            return CopyText(std::u16string(name.begin(), name.end()), uiParam, pvParam);
        }
        case SPI_GETWORKAREA:
            return CopyWorkArea(pvParam);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}
