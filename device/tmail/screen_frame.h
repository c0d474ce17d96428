// What the SMS application's screens share: full screen under the title bar with their
// soft-key bar, Back reported to the screen itself, sizes scaled to the screen's dots per inch,
// the one child screen open over the list, and the caption of message boxes.
#pragma once

#include <optional>
#include <string>

#include "windows.h"

constexpr LPCWSTR kMessageBoxCaption = u"Messages";

// Asks the child screen open over the list to leave as its Back key does (a composer keeps its
// text as a draft).
constexpr UINT WM_TMAIL_LEAVE = WM_APP + 10;

// SHInitDialog full screen, the soft-key bar `barId`, and Back sent to the dialog as WM_HOTKEY.
// False when the shell refuses either.
bool MakeScreen(HWND dialog, HINSTANCE instance, UINT barId);

// Takes the screen's soft-key bar away, and with it a menu of the bar that is open, so that a
// screen asked to leave does not wait for the menu to be dismissed.
void CloseScreenMenu(HWND dialog);

// `at96` pixels at 96 dpi on this device's screen.
int ScaledPixels(int at96);

// The child screen (reader or composer) open over the list, or null.
HWND OpenChildScreen();
void SetOpenChildScreen(HWND screen);

// What a child screen answers like every other: Back and a request to leave call `leave`, and
// its end forgets it as the open child screen. The answer, or none for any other message.
std::optional<INT_PTR> ChildScreenMessage(HWND dialog, UINT message, LPARAM lParam,
                                          void (*leave)(HWND));

std::u16string DialogItemText(HWND dialog, int id);

// The time of a message for a list row (today: the time of day, else the date) and for the
// reader (date and time), in the device's local time and locale.
std::u16string ShortMessageTime(const FILETIME& utc);
std::u16string LongMessageTime(const FILETIME& utc);
