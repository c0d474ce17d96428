// The unread SMS count: one logon for the program's life, the Inbox opened afresh for each count
// so that its contents table reflects the store as it is now.
#include "unread_count.h"

#include "cemapi.h"
#include "mapiutil.h"
#include "sms_store_logon.h"

namespace {

SmsStoreLogon logon;

// Logs on once, to the device's SMS store.
bool EnsureStore() {
    if (logon.store != nullptr) return true;
    if (LogonSmsStore(&logon)) return true;
    LogoffSmsStore(&logon);  // undoes what the failed attempt opened; the next count retries
    return false;
}

int CountUnreadRows(IMAPITable* table) {
    SizedSPropTagArray(1, columns) = {1, {PR_MESSAGE_FLAGS}};
    if (table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0) != S_OK) return -1;
    int unread = 0;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (table->QueryRows(16, 0, &rows) != S_OK) return -1;
        const ULONG got = rows->cRows;
        for (ULONG i = 0; i < got; ++i) {
            const SPropValue& flags = rows->aRow[i].lpProps[0];
            const bool read =
                flags.ulPropTag == PR_MESSAGE_FLAGS && (flags.Value.ul & MSGFLAG_READ);
            if (!read) ++unread;
        }
        FreeProws(rows);
        if (got == 0) return unread;
    }
}

}  // namespace

int CountUnreadSms() {
    if (!EnsureStore()) return -1;
    IMAPIFolder* inbox = OpenSmsSpecialFolder(logon.store, PR_CE_IPM_INBOX_ENTRYID);
    if (inbox == nullptr) return -1;
    IMAPITable* contents = nullptr;
    int unread = -1;
    if (inbox->GetContentsTable(0, &contents) == S_OK) {
        unread = CountUnreadRows(contents);
        contents->Release();
    }
    inbox->Release();
    return unread;
}

IMsgStore* UnreadSmsStore() {
    return EnsureStore() ? logon.store : nullptr;
}
