// Opening objects by entry identifier.
#include "entry_opener.h"

#include "entry_id.h"
#include "folder.h"
#include "message.h"
#include "message_records.h"
#include "msg_store.h"
#include "store_catalog.h"
#include "store_db.h"

namespace cemapi {
namespace {

// The object for a decoded identifier, or null when it does not exist (in `storeId`) or the
// store fails the read (then *failed is set).
IUnknown* Create(IMAPISession* session, Database& db, std::int64_t storeId,
                 const DecodedEntryId& entry, ULONG* type, bool* failed) {
    switch (entry.kind) {
        case EntryKind::kStore: {
            // A storeId of 0 accepts an object of any store; otherwise an object of another store
            // counts as not found.
            if (!LoadStore(db, entry.id) || (storeId != 0 && storeId != entry.id)) return nullptr;
            *type = MAPI_STORE;
            return static_cast<IMsgStore*>(new MsgStore(session, entry.id));
        }
        case EntryKind::kFolder: {
            auto folder = LoadFolder(db, entry.id);
            if (!folder || (storeId != 0 && storeId != folder->storeId)) return nullptr;
            *type = MAPI_FOLDER;
            // Takes the store from the folder's own record, since the storeId argument may be 0.
            return static_cast<IMAPIFolder*>(new Folder(session, folder->storeId, folder->id));
        }
        case EntryKind::kMessage: {
            // The store is compared before the message is opened, so a message of another store
            // never gets an object.
            auto where = LocateMessage(db, entry.id, failed);
            if (!where || (storeId != 0 && storeId != where->storeId)) return nullptr;
            *type = MAPI_MESSAGE;
            // A null from Open stays null through the cast, and OpenEntryById then picks the error
            // code by what failed holds.
            return static_cast<IMessage*>(Message::Open(session, entry.id, failed));
        }
    }
    // Not reached for identifiers from DecodeEntryId, which lets no other kind through.
    return nullptr;
}

}  // namespace

HRESULT OpenEntryById(IMAPISession* session, std::int64_t storeId, ULONG entryIdSize,
                      LPENTRYID entryId, LPCIID iid, ULONG* objectType, LPUNKNOWN* object) {
    *object = nullptr;
    if (entryIdSize == 0 || entryId == nullptr) return MAPI_E_INVALID_ENTRYID;
    auto decoded = DecodeEntryId(entryIdSize, entryId);
    if (!decoded) return MAPI_E_INVALID_ENTRYID;
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    ULONG type = 0;
    bool failed = false;
    IUnknown* created = Create(session, *db, storeId, *decoded, &type, &failed);
    // Tells a store that could not be read from an object that is missing or belongs to another
    // store.
    if (created == nullptr) return failed ? MAPI_E_CALL_FAILED : MAPI_E_NOT_FOUND;
    if (iid != nullptr) {
        void* asked = nullptr;
        HRESULT hr = created->QueryInterface(*iid, &asked);
        // Must follow QueryInterface, which on success has added the reference the caller will
        // own. On failure this gives up the reference held since creation, so nothing leaks.
        created->Release();
        if (hr != S_OK) return MAPI_E_INTERFACE_NOT_SUPPORTED;
        created = static_cast<IUnknown*>(asked);
    }
    // Written only on success, whereas *object is already null on each error return.
    if (objectType != nullptr) *objectType = type;
    *object = created;
    return S_OK;
}

}  // namespace cemapi
