// MessageColumns: the six properties asked for on a message, as the columns of a folder's
// contents table and as the properties the message reader reads.
#pragma once

#include "cemapi.h"

constexpr ULONG kMessageColumnCount = 6;

// PR_ENTRYID, PR_SUBJECT_W, PR_LAST_MODIFICATION_TIME, PR_MESSAGE_DELIVERY_TIME,
// PR_SENDER_EMAIL_ADDRESS_W, PR_MESSAGE_FLAGS, in this order.
extern SizedSPropTagArray(kMessageColumnCount, MessageColumns);

// Positions within MessageColumns.
constexpr ULONG kColumnEntryId = 0;
constexpr ULONG kColumnSubject = 1;

// MessageColumns as the interfaces take it.
inline LPSPropTagArray MessageColumnTags() {
    return reinterpret_cast<LPSPropTagArray>(&MessageColumns);
}
