// The five SMS folders in the order the list steps through them with left and right, their
// names and the store properties that hold their entry identifiers.
#pragma once

#include "windef.h"

enum class SmsFolder : int { kInbox, kDrafts, kOutbox, kSentItems, kDeletedItems };

constexpr int kSmsFolderCount = 5;

LPCWSTR SmsFolderTitle(SmsFolder folder);
ULONG SmsFolderTag(SmsFolder folder);
SmsFolder NextSmsFolder(SmsFolder folder);      // right: wraps from the last to the first
SmsFolder PreviousSmsFolder(SmsFolder folder);  // left
