// The home screen's watch on the SMS store: a change to any of its messages (one created,
// deleted, moved, or changed, such as a message read) posts a message to the home window, which
// then counts the unread SMS again.
#pragma once

#include "cemapi.h"
#include "windows.h"

// Asks `store` for its change notifications; each batch posts `message` to `window`, once
// until the window calls ChangesSeen. False when there is no store or it refuses.
bool WatchStoreChanges(IMsgStore* store, HWND window, UINT message);

// The window has recounted: the next change posts again.
void ChangesSeen();

// Ends the watch, if one is on.
void StopWatchingStore();
