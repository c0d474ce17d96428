// The process-wide screen metrics and their initialisation.
#include "screens/screen_metrics.h"

#include "windows.h"

ScreenMetrics screenMetrics = {0, 0, 16, 32};

void InitScreenMetrics() {
    // Zero means not yet read; a later call just recomputes the units.
    if (screenMetrics.horizontalDpi == 0) {
        HDC screen = GetDC(nullptr);
        screenMetrics.horizontalDpi = GetDeviceCaps(screen, LOGPIXELSX);
        screenMetrics.verticalDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // Both formulas add 48, half the divisor, to round to nearest: 131 dpi gives 2144 / 96 = 22
    // and 4240 / 96 = 44.
    screenMetrics.lineUnit = ((screenMetrics.verticalDpi + 3) * 16) / 96;
    screenMetrics.iconUnit = (screenMetrics.horizontalDpi * 32 + 48) / 96;
}
