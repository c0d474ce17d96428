// Platform identification from the platform-type text and the operating-system version.
// Nothing is kept: every call asks the platform again.
#include "app/platform_id.h"

#include "windows.h"

int ReadPlatformFamily() {
    WCHAR platformType[20] = {};
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof platformType, platformType, 0)) {
        GetLastError();
        return 0;
    }
    if (_wcsicmp(platformType, u"PocketPC") == 0) return 2;
    if (_wcsicmp(platformType, u"Smartphone") == 0) return 1;
    return 0;
}

static int SmartphoneCode(DWORD majorVersion) {
    switch (majorVersion) {
        case 3:
            return 21;
        case 4:
            return 31;
        case 5:
            return 51;
        default:
            return 0;
    }
}

static int PocketPcCode(DWORD majorVersion) {
    switch (majorVersion) {
        case 4:
            return 32;
        case 5:
            return 52;
        default:
            return 0;
    }
}

int ReadPlatformCode() {
    OSVERSIONINFO version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionEx(&version)) return 0;
    int family = ReadPlatformFamily();
    if (family == 1) return SmartphoneCode(version.dwMajorVersion);
    if (family == 2) return PocketPcCode(version.dwMajorVersion);
    return 0;
}
