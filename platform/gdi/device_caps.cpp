// GetDeviceCaps: the screen's capabilities from the device profile. Every context of the
// device answers for the screen, memory contexts included, except for the colour depth of a
// memory context holding a monochrome bitmap. Surfaces are drawn at 32 bits per pixel whatever
// depth the profile gives the screen.
#include "device/profile.h"
#include "device_context.h"
#include "gdi_objects.h"

int GetDeviceCaps(HDC dc, int index) {
    namespace gdi = device::gdi;
    auto guard = gdi::Lock();
    const gdi::DeviceContext* context = gdi::FindDc(dc);
    if (context == nullptr) return 0;
    const device::Profile& profile = device::CurrentProfile();
    int dpi = profile.dpi > 0 ? profile.dpi : 96;
    auto millimetres = [dpi](int pixels) { return (pixels * 254 + dpi * 5) / (dpi * 10); };
    switch (index) {
        case DRIVERVERSION:
            return 0x0100;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZSIZE:
            return millimetres(profile.screenWidth);
        case VERTSIZE:
            return millimetres(profile.screenHeight);
        case HORZRES:
            return profile.screenWidth;
        case VERTRES:
            return profile.screenHeight;
        case BITSPIXEL:
            return context->monochrome ? 1 : (profile.colorDepth > 0 ? profile.colorDepth : 16);
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;  // more than 256 colours
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return dpi;
        default:
            return 0;
    }
}
