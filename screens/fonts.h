// The four screen fonts, all of the face "Nina": title (11 points, weight 600), normal
// (10 points), underlined (the normal font underlined) and small (8 points). They live in the
// AppContext and exist exactly while the main window is open.
#pragma once

#include "windows.h"

// lfHeight of a screen font of `points` points: -(q * LOGPIXELSY * points) / 72 with q = 1 from
// a line unit of 16 on (0 below), the dots per inch read afresh from the screen.
LONG FontHeight(int points);

// Makes the title font, then the normal and the underlined font, then the small font.
void CreateFonts();

// Deletes the small font, then the normal and the underlined font, then the title font, each
// only if it exists, and sets each handle to none.
void DeleteFonts();
