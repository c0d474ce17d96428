// The messaging session.
#include "session.h"

#include <cstring>

#include "entry_opener.h"
#include "sms_transport.h"
#include "store_catalog.h"
#include "store_db.h"
#include "tables.h"

namespace cemapi {

// Each live session counts as one user of the process's transport worker. The first one starts the
// thread, and later ones only raise the count, so this call must stay paired with the one in the
// destructor.
Session::Session() {
    StartTransportWorker();
}

// When the last session goes, this blocks until the worker thread has been joined, including any
// send transaction it is in the middle of.
Session::~Session() {
    StopTransportWorker();
}

bool Session::Answers(REFIID riid) const {
    return IsEqualIID(riid, IID_IMAPISession);
}

HRESULT Session::GetMsgStoresTable(ULONG, LPMAPITABLE* table) {
    if (table == nullptr) return MAPI_E_INVALID_PARAMETER;
    *table = nullptr;
    if (loggedOff_) return MAPI_E_LOGON_FAILED;
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    std::vector<PropMap> rows;
    for (const StoreRow& store : ListStores(*db)) {
        // StoreProps also answers the entry identifiers of the special folders, so the loop below
        // copies just the four table columns into the row.
        PropMap row = StoreProps(*db, store);
        PropMap columns;
        for (ULONG tag : {PR_ENTRYID, PR_DISPLAY_NAME_W, PR_RECORD_KEY, PR_OBJECT_TYPE}) {
            if (const Prop* prop = Find(row, tag)) Put(columns, *prop);
        }
        rows.push_back(std::move(columns));
    }
    *table = new SnapshotTable(std::move(rows), {PR_ENTRYID, PR_DISPLAY_NAME_W});
    return S_OK;
}

HRESULT Session::OpenMsgStore(ULONG_PTR, ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG,
                              LPMDB* store) {
    if (store == nullptr) return MAPI_E_INVALID_PARAMETER;
    *store = nullptr;
    ULONG type = 0;
    LPUNKNOWN object = nullptr;
    // OpenEntry also does the logged-off check and clears the object, so neither is repeated here.
    HRESULT hr = OpenEntry(entryIdSize, entryId, iid, 0, &type, &object);
    if (hr != S_OK) return hr;
    // An identifier of another kind, such as a folder's, opens successfully too. The reference
    // just obtained must then be released, or the object would leak.
    if (type != MAPI_STORE) {
        object->Release();
        return MAPI_E_INVALID_ENTRYID;
    }
    *store = static_cast<LPMDB>(object);
    return S_OK;
}

HRESULT Session::OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG,
                           ULONG* objectType, LPUNKNOWN* object) {
    if (object == nullptr) return MAPI_E_INVALID_PARAMETER;
    *object = nullptr;
    if (loggedOff_) return MAPI_E_LOGON_FAILED;
    return OpenEntryById(this, 0, entryIdSize, entryId, iid, objectType, object);
}

// There is no logged-off check, because the comparison reads only the caller's bytes and needs no
// database.
HRESULT Session::CompareEntryIDs(ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2,
                                 ULONG, ULONG* result) {
    return CompareEntryIds(size1, entryId1, size2, entryId2, result);
}

// Logoff only sets the flag that makes later opens fail. The worker keeps running until the
// session is destroyed.
HRESULT Session::Logoff(ULONG_PTR, ULONG, ULONG) {
    loggedOff_ = true;
    return S_OK;
}

HRESULT CompareEntryIds(ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2,
                        ULONG* result) {
    if (result == nullptr) return MAPI_E_INVALID_PARAMETER;
    // A null pointer is accepted only with size 0. Two empty identifiers compare equal without
    // reaching memcmp, and different sizes give 0 without reading a byte.
    if ((size1 > 0 && entryId1 == nullptr) || (size2 > 0 && entryId2 == nullptr)) {
        return MAPI_E_INVALID_ENTRYID;
    }
    *result = size1 == size2 && (size1 == 0 || std::memcmp(entryId1, entryId2, size1) == 0);
    return S_OK;
}

}  // namespace cemapi
