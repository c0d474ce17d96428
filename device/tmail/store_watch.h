// Watching the SMS store: every change of a message (created, deleted, modified, moved) posts
// one message to a window, however many changes arrive before it is handled.
#pragma once

#include "windows.h"

// Subscribes to the whole store; each change posts `message` to `window` unless one is still
// waiting. False when the store refuses the subscription.
bool WatchSmsStore(HWND window, UINT message);

// The posted message was handled: the next change posts again.
void SmsStoreChangeHandled();

void StopWatchingSmsStore();
