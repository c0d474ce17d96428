// The unread SMS count: one logon for the program's life, the Inbox opened afresh for each count
// so that its contents table reflects the store as it is now.
#include "unread_count.h"

#include <string_view>

#include "cemapi.h"
#include "mapiutil.h"

namespace {

IMAPISession* session = nullptr;
IMsgStore* smsStore = nullptr;

// The store of the stores-table row named `name`, or null.
IMsgStore* OpenStoreNamed(std::u16string_view name) {
    IMAPITable* stores = nullptr;
    if (session->GetMsgStoresTable(MAPI_UNICODE, &stores) != S_OK) return nullptr;
    SizedSPropTagArray(2, columns) = {2, {PR_ENTRYID, PR_DISPLAY_NAME_W}};
    IMsgStore* store = nullptr;
    if (stores->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0) == S_OK) {
        for (;;) {
            LPSRowSet rows = nullptr;
            if (stores->QueryRows(1, 0, &rows) != S_OK || rows->cRows != 1) {
                FreeProws(rows);
                break;
            }
            const SPropValue* props = rows->aRow[0].lpProps;
            if (store == nullptr && props[1].ulPropTag == PR_DISPLAY_NAME_W &&
                props[1].Value.lpszW == name) {
                ULONG type = 0;
                LPUNKNOWN object = nullptr;
                if (session->OpenEntry(props[0].Value.bin.cb,
                                       reinterpret_cast<LPENTRYID>(props[0].Value.bin.lpb), nullptr,
                                       MAPI_BEST_ACCESS, &type, &object) == S_OK) {
                    if (type == MAPI_STORE) {
                        store = static_cast<IMsgStore*>(object);
                    } else {
                        object->Release();
                    }
                }
            }
            FreeProws(rows);
        }
    }
    stores->Release();
    return store;
}

// Logs on once; SMS live in the store "SMS", on older phones in ".DEFAULT".
bool EnsureStore() {
    if (smsStore != nullptr) return true;
    if (session == nullptr) {
        if (MAPIInitialize(nullptr) != S_OK) return false;
        if (MAPILogonEx(0, nullptr, nullptr, 0, &session) != S_OK) {
            session = nullptr;
            return false;
        }
    }
    smsStore = OpenStoreNamed(u"SMS");
    if (smsStore == nullptr) smsStore = OpenStoreNamed(u".DEFAULT");
    return smsStore != nullptr;
}

IMAPIFolder* OpenInbox() {
    SizedSPropTagArray(1, tags) = {1, {PR_CE_IPM_INBOX_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    IMAPIFolder* folder = nullptr;
    if (smsStore->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count,
                           &values) == S_OK &&
        count == 1 && PROP_TYPE(values[0].ulPropTag) == PT_BINARY) {
        ULONG type = 0;
        LPUNKNOWN object = nullptr;
        if (smsStore->OpenEntry(values[0].Value.bin.cb,
                                reinterpret_cast<LPENTRYID>(values[0].Value.bin.lpb), nullptr,
                                MAPI_BEST_ACCESS, &type, &object) == S_OK) {
            folder = static_cast<IMAPIFolder*>(object);
        }
    }
    MAPIFreeBuffer(values);
    return folder;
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
    IMAPIFolder* inbox = OpenInbox();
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
    return EnsureStore() ? smsStore : nullptr;
}
