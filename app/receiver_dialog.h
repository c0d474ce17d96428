// The resident receiver: a hidden dialog (template IDD_RECEIVER, titled "Quorvel Recv Message")
// that a later launch finds and asks to open the main window.
#pragma once

#include "windows.h"

// Posted by a later launch to the receiver, wParam and lParam 0: open the main window.
constexpr UINT MSG_SHOW_MAIN = WM_USER + 101;

// Opens the main window as a modal dialog with no owner for MSG_SHOW_MAIN and answers 1 once it
// has closed; 0 for every other message.
INT_PTR CALLBACK ReceiverDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the hidden receiver from its template; a failure is ignored.
void CreateResidentReceiver(HINSTANCE instance);
