// The number of unread SMS in the SMS store's Inbox, read through the messaging API.
#pragma once

// Logs on and counts the Inbox rows without MSGFLAG_READ; -1 when the store cannot be read.
int CountUnreadSms();
