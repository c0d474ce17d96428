// The MessageColumns tag array.
#include "store/message_columns.h"

// Sets the property order that kColumnEntryId (0) and kColumnSubject (1) rely on.
_SPropTagArray_MessageColumns MessageColumns = {
    kMessageColumnCount,
    {PR_ENTRYID, PR_SUBJECT_W, PR_LAST_MODIFICATION_TIME, PR_MESSAGE_DELIVERY_TIME,
     PR_SENDER_EMAIL_ADDRESS_W, PR_MESSAGE_FLAGS}};
