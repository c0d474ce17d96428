// OpenSession, OpenSmsStore and StopMessaging over the process-wide StoreSession.
#include "store/store_session.h"

#include "accounting/platform_code.h"
#include "store/app_context.h"
#include "store/change_sink.h"

StoreSession storeSession = {};

namespace {

// The stores table's columns, in this order.
SizedSPropTagArray(2, storeColumns) = {2, {PR_ENTRYID, PR_DISPLAY_NAME_W}};

LPCWSTR SoughtStoreName() {
    return platformCode == kPlatformCodeSmartphone3 ? u".DEFAULT" : u"SMS";
}

bool IsSoughtStore(const SRow& row, LPCWSTR name) {
    if (row.cValues < 2 || row.lpProps == nullptr) return false;
    const SPropValue& displayName = row.lpProps[1];
    if (PROP_TYPE(displayName.ulPropTag) != PT_UNICODE || displayName.Value.lpszW == nullptr) {
        return false;
    }
    return _wcsicmp(displayName.Value.lpszW, name) == 0;
}

// Opens the store of a stores-table row into storeSession.store.
bool OpenStoreOfRow(IMAPISession* session, const SRow& row) {
    const SPropValue& entryId = row.lpProps[0];
    if (PROP_TYPE(entryId.ulPropTag) != PT_BINARY) return false;
    ULONG objectType = 0;
    LPUNKNOWN object = nullptr;
    HRESULT result =
        session->OpenEntry(entryId.Value.bin.cb, reinterpret_cast<LPENTRYID>(entryId.Value.bin.lpb),
                           nullptr, MAPI_BEST_ACCESS, &objectType, &object);
    if (result != S_OK || object == nullptr) return false;
    if (objectType != MAPI_STORE) {
        object->Release();
        return false;
    }
    storeSession.store = static_cast<IMsgStore*>(object);
    return true;
}

// Reads the table a row at a time up to the first row of the sought name; rows behind it are
// never read. The row set still held when it returns is left in *rows.
bool FindAndOpenStore(IMAPISession* session, IMAPITable* table, LPSRowSet* rows) {
    LPCWSTR name = SoughtStoreName();
    for (;;) {
        if (FAILED(table->QueryRows(1, 0, rows))) return false;
        if (*rows == nullptr || (*rows)->cRows != 1) return false;
        if (IsSoughtStore((*rows)->aRow[0], name)) return OpenStoreOfRow(session, (*rows)->aRow[0]);
        FreeProws(*rows);
        *rows = nullptr;
    }
}

}  // namespace

bool OpenSession() {
    if (MAPIInitialize(nullptr) != S_OK) return false;
    return MAPILogonEx(0, nullptr, nullptr, 0, &storeSession.session) == S_OK;
}

bool OpenSmsStore(IMAPISession* session) {
    if (session == nullptr) return false;
    IMAPITable* table = nullptr;
    if (session->GetMsgStoresTable(MAPI_UNICODE, &table) != S_OK || table == nullptr) return false;
    LPSRowSet rows = nullptr;
    bool opened = table->SetColumns(reinterpret_cast<LPSPropTagArray>(&storeColumns), 0) == S_OK &&
                  FindAndOpenStore(session, table, &rows);
    FreeProws(rows);
    table->Release();
    return opened;
}

bool StopMessaging() {
    if (storeSession.store != nullptr) {
        storeSession.store->Unadvise(storeSession.connection);
        storeSession.store->Release();
        storeSession.store = nullptr;
    }
    if (appContext.changeSink != nullptr) {
        appContext.changeSink->Release();
        appContext.changeSink = nullptr;
    }
    if (storeSession.session != nullptr && storeSession.session->Logoff(0, 0, 0) == S_OK) {
        storeSession.session->Release();
        storeSession.session = nullptr;
    }
    MAPIUninitialize();
    return true;
}
