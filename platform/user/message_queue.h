// The posted-message queue of this process.
#pragma once

#include "device/user.h"
#include "winuser.h"

namespace user {

// Messages that carry pointers into the sender's memory; they can only be sent.
bool CarriesPointer(UINT message);

// Appends a message for a window of this process (or null: the thread) to the queue.
void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Appends an input message for a window of this process.
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The shell's key filter (device::SetShellKeyFilter).
device::ShellKeyFilter& ShellFilter();

// The paint message source set by the drawing component.
device::PaintMessageSource& PaintSource();

// Makes the next retrieval, once posted messages are exhausted, a WM_QUIT with `exitCode`.
void QueueQuit(int exitCode);

}  // namespace user
