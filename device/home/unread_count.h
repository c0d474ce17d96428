// The number of unread SMS in the SMS store's Inbox, read through the messaging API.
#pragma once

#include "cemapi.h"

// Logs on and counts the Inbox rows without MSGFLAG_READ; -1 when the store cannot be read.
int CountUnreadSms();

// The store CountUnreadSms reads, logged on if need be; null when it cannot be opened. It stays
// the module's: the caller does not release it.
IMsgStore* UnreadSmsStore();
