// The SMS store logon and the special folders.
#include "sms_store_logon.h"

#include <string>

#include "device/profile.h"

namespace {

// The entry id of the stores-table row whose display name is `name`, opened as a store.
IMsgStore* OpenNamedStore(IMAPISession* session, IMAPITable* stores, std::u16string_view name) {
    SizedSPropTagArray(2, columns) = {2, {PR_ENTRYID, PR_DISPLAY_NAME_W}};
    if (stores->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0) != S_OK) return nullptr;
    IMsgStore* store = nullptr;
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
    return store;
}

}  // namespace

bool LogonSmsStore(SmsStoreLogon* logon, std::u16string_view storeName) {
    const std::u16string name =
        storeName.empty() ? device::CurrentProfile().smsStore : std::u16string(storeName);
    if (MAPIInitialize(nullptr) != S_OK) return false;
    if (MAPILogonEx(0, nullptr, nullptr, 0, &logon->session) != S_OK) return false;
    IMAPITable* stores = nullptr;
    if (logon->session->GetMsgStoresTable(MAPI_UNICODE, &stores) != S_OK) return false;
    logon->store = OpenNamedStore(logon->session, stores, name);
    stores->Release();
    return logon->store != nullptr;
}

bool LogoffSmsStore(SmsStoreLogon* logon) {
    bool loggedOff = true;
    if (logon->store != nullptr) logon->store->Release();
    if (logon->session != nullptr) {
        loggedOff = logon->session->Logoff(0, 0, 0) == S_OK;
        logon->session->Release();
    }
    MAPIUninitialize();
    *logon = SmsStoreLogon{};
    return loggedOff;
}

IMAPIFolder* OpenSmsSpecialFolder(IMsgStore* store, ULONG folderTag) {
    SizedSPropTagArray(1, tags) = {1, {folderTag}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    IMAPIFolder* folder = nullptr;
    if (store->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count, &values) ==
            S_OK &&
        count == 1 && PROP_TYPE(values[0].ulPropTag) == PT_BINARY) {
        ULONG type = 0;
        LPUNKNOWN object = nullptr;
        if (store->OpenEntry(values[0].Value.bin.cb,
                             reinterpret_cast<LPENTRYID>(values[0].Value.bin.lpb), nullptr,
                             MAPI_BEST_ACCESS, &type, &object) == S_OK) {
            folder = static_cast<IMAPIFolder*>(object);
        }
    }
    MAPIFreeBuffer(values);
    return folder;
}
