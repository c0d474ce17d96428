// GetSystemMetrics: the screen, caption and soft-key bar sizes come from the device's profile;
// the sizes of the platform's scroll bars, icons, edges and frames are given at 96 dots per
// inch and scale with the profile's dpi, as on a high-resolution device.
#include "device/profile.h"
#include "winuser.h"

namespace {

int Scaled(int at96, int dpi) {
    return (at96 * dpi + 48) / 96;
}

}  // namespace

int GetSystemMetrics(int index) {
    const device::Profile& profile = device::CurrentProfile();
    const int dpi = profile.dpi;
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return profile.screenWidth;
        case SM_CYSCREEN:
            return profile.screenHeight;
        case SM_CYFULLSCREEN:
            return profile.screenHeight - profile.captionHeight - profile.softKeyBarHeight;
        case SM_CYCAPTION:
            return profile.captionHeight;
        case SM_CYMENU:
            return profile.softKeyBarHeight;
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 1;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return Scaled(2, dpi);
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return Scaled(13, dpi);
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return Scaled(32, dpi);
        case SM_CXSMICON:
        case SM_CYSMICON:
            return Scaled(16, dpi);
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return Scaled(4, dpi);
        case SM_DEBUG:  // a release device
        default:
            return 0;
    }
}
