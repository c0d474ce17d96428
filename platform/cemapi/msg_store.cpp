// A message store.
#include "msg_store.h"

#include <algorithm>

#include "change_delivery.h"
#include "store_catalog.h"
#include "store_db.h"

namespace cemapi {

// Serves a store's properties from the catalogue and keeps track of the advise registrations made
// through this object. Advise records each connection number in connections_, Unadvise accepts
// only numbers found there, and the destructor removes those that remain. lock_ guards that list.
MsgStore::MsgStore(IMAPISession* session, std::int64_t storeId) : StoreObject(session, storeId) {}

MsgStore::~MsgStore() {
    // Registrations left behind go with the store.
    for (ULONG connection : connections_) RemoveAdvise(connection);
}

bool MsgStore::Answers(REFIID riid) const {
    return IsEqualIID(riid, IID_IMsgStore) || IsEqualIID(riid, IID_IMAPIProp);
}

HRESULT MsgStore::LoadProps(Database& db, PropMap* props) {
    // The row is read anew on each call, so a store deleted while this object is open is noticed.
    auto store = LoadStore(db, storeId());
    if (!store) return MAPI_E_OBJECT_DELETED;
    *props = StoreProps(db, *store);
    return S_OK;
}

HRESULT MsgStore::Advise(ULONG entryIdSize, LPENTRYID entryId, ULONG eventMask,
                         LPMAPIADVISESINK sink, ULONG* connection) {
    if (sink == nullptr || connection == nullptr || (entryIdSize > 0 && entryId == nullptr)) {
        return MAPI_E_INVALID_PARAMETER;
    }
    // Holds a copy of the entry identifier's bytes; it stays empty when the caller names no entry.
    std::vector<std::uint8_t> filter;
    if (entryIdSize > 0) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(entryId);
        filter.assign(bytes, bytes + entryIdSize);
    }
    ULONG number = AddAdvise(storeId(), eventMask, std::move(filter), sink);
    if (number == 0) return MAPI_E_CALL_FAILED;
    std::lock_guard guard(lock_);
    connections_.push_back(number);
    *connection = number;
    return S_OK;
}

HRESULT MsgStore::Unadvise(ULONG connection) {
    {
        std::lock_guard guard(lock_);
        auto found = std::find(connections_.begin(), connections_.end(), connection);
        if (found == connections_.end()) return MAPI_E_NOT_FOUND;
        connections_.erase(found);
    }
    // The number was erased under the lock first, so of two simultaneous calls with the same
    // number only one gets here.
    RemoveAdvise(connection);
    return S_OK;
}

HRESULT MsgStore::CompareEntryIDs(ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2,
                                  ULONG, ULONG* result) {
    return CompareEntryIds(size1, entryId1, size2, entryId2, result);
}

}  // namespace cemapi
