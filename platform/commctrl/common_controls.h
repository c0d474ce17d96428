// What the common controls share inside the component: class registration, the expanded list
// of a spinner, and the colours they draw with.
#pragma once

#include "windows.h"

namespace commctrl {

// Registers one control class for every process window (class style CS_GLOBALCLASS, window
// extra bytes `windowExtra`). True when the class is registered, also when it already was.
bool RegisterControlClass(LPCWSTR name, WNDPROC procedure, int windowExtra);

bool RegisterProgressBar();
bool RegisterDatePicker();
bool RegisterUpDown();

// Opens a spinner's list full screen to pick a row from; the row picked becomes the list's
// selection (LBN_SELCHANGE to its parent). Back leaves it unchanged.
void ExpandList(HWND list);

// The device's colours for the controls.
constexpr COLORREF kWindowColour = RGB(255, 255, 255);
constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr COLORREF kHighlightColour = RGB(0, 102, 204);
constexpr COLORREF kHighlightTextColour = RGB(255, 255, 255);
constexpr COLORREF kFaceColour = RGB(212, 208, 200);

// Fills `rect` with a solid colour.
void FillColour(HDC dc, const RECT& rect, COLORREF colour);

// A filled triangle pointing left, right, up or down inside `box`.
enum class Arrow { Left, Right, Up, Down };
void DrawArrow(HDC dc, const RECT& box, Arrow direction, COLORREF colour);

}  // namespace commctrl
