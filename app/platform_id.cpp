// Platform identification from the platform-type text and the operating-system version.
// Nothing is kept: every call asks the platform again.
#include "app/platform_id.h"

#include "accounting/platform_code.h"
#include "windows.h"

// The device's type text and the major version of its operating system are reduced to one code.
// ReadPlatformCode reads the version first, then the family, and the family picks the table in
// which the version is looked up. A failed query or an unlisted pair ends in kPlatformCodeUnknown.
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
            return kPlatformCodeSmartphone3;
        case 4:
            return kPlatformCodeSmartphone4;
        case 5:
            return kPlatformCodeSmartphone5;
        default:
            return kPlatformCodeUnknown;
    }
}

static int PocketPcCode(DWORD majorVersion) {
    switch (majorVersion) {
        case 4:
            return kPlatformCodePocketPc4;
        case 5:
            return kPlatformCodePocketPc5;
        default:
            return kPlatformCodeUnknown;
    }
}

int ReadPlatformCode() {
    OSVERSIONINFO version = {};
    // GetVersionEx fails unless the structure's size is filled in beforehand.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionEx(&version)) return kPlatformCodeUnknown;
    int family = ReadPlatformFamily();
    // Major version 3 gives kPlatformCodeSmartphone3 here but kPlatformCodeUnknown for a Pocket
    // PC, whose table starts at 4.
    if (family == 1) return SmartphoneCode(version.dwMajorVersion);
    if (family == 2) return PocketPcCode(version.dwMajorVersion);
    return kPlatformCodeUnknown;
}
