// Screen metrics: the screen's dots per inch, read once at start-up, and the two units every
// screen position is computed from - the line unit (a text line's height, 16 at 96 dpi) and the
// icon unit (an icon's size, 32 at 96 dpi).
#pragma once

struct ScreenMetrics {
    int horizontalDpi;  // LOGPIXELSX of the screen
    int verticalDpi;    // LOGPIXELSY of the screen
    int lineUnit;       // ((verticalDpi + 3) * 16) / 96
    int iconUnit;       // (horizontalDpi * 32 + 48) / 96
};

// Line unit 16 and icon unit 32 until InitScreenMetrics has run.
extern ScreenMetrics screenMetrics;

// Reads the screen's dots per inch if the horizontal dpi is still 0, then computes the line
// and icon units. Run by start-up before anything is shown.
void InitScreenMetrics();
