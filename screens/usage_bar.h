// The usage bar of the main window: the progress bar control 1021, whose painting is replaced
// by a green fill over white with the fraction as a percentage. The control keeps its own
// range and position; the bar's procedure only draws them.
#pragma once

#include "windows.h"

// Remembers the bar's procedure and puts the usage bar's procedure in its place.
void SubclassUsageBar(HWND bar);

// The subclass procedure: draws WM_PAINT itself, erases nothing, puts the old procedure back at
// WM_DESTROY and hands everything else to it.
LRESULT CALLBACK UsageBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

// A "Nina" font of `points` points at the dots per inch of `dc` (negative points: a character
// height), of `weight`; every other field 0. The caller deletes it.
HFONT CreatePointFont(HDC dc, int points, int weight);

// DrawTextW of `text` in `rect` with a font made by CreatePointFont and `colour`; the text
// colour is black again and the font deleted afterwards. DrawTextW's answer.
int DrawPointText(HDC dc, LPCWSTR text, RECT* rect, int points, int weight, COLORREF colour,
                  UINT format);
