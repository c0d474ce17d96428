// The fake session: the stores table, opening a store by its entry identifier, logoff.
#include <cstring>

#include "fake_objects.h"

namespace fake {

HRESULT FakeSession::QueryInterface(REFIID riid, void** object) {
    return AnswerQueryInterface<IMAPISession>(this, IID_IMAPISession, riid, object);
}

HRESULT FakeSession::GetMsgStoresTable(ULONG flags, LPMAPITABLE* table) {
    *table = nullptr;
    // S_OK is zero, so any other result, warnings included, ends the call here with the table
    // still null.
    if (HRESULT result = Enter("GetMsgStoresTable " + Hex(flags))) return result;
    std::vector<PropMap> rows;
    for (const StoreRow& store : CurrentScript().storeRows) {
        PropMap row{{PR_ENTRYID, store.entryId}};
        // A stored Error makes the column come out as PT_ERROR with this code, while the row
        // itself stays in the table.
        if (store.nameIsError)
            row[PR_DISPLAY_NAME_W] = Error{MAPI_E_NOT_FOUND};
        else
            row[PR_DISPLAY_NAME_W] = store.displayName;
        rows.push_back(std::move(row));
    }
    *table = MakeObject<FakeTable>("stores", std::move(rows));
    return S_OK;
}

// This only logs; stores are opened through OpenEntry. An injected result is dropped, as the
// answer is the same each time.
HRESULT FakeSession::OpenMsgStore(ULONG_PTR, ULONG entryIdSize, LPENTRYID entryId, LPCIID,
                                  ULONG flags, LPMDB* store) {
    *store = nullptr;
    Enter("OpenMsgStore " + FormatId(entryIdSize, entryId) + " " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

// The first row with the same identifier wins. Each success makes a new FakeStore holding one
// reference, which the caller must release. The store isn't told which row it came from: its
// properties and folders come from the script as a whole.
HRESULT FakeSession::OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
                               ULONG* objectType, LPUNKNOWN* object) {
    *object = nullptr;
    *objectType = 0;
    if (HRESULT result = Enter("OpenEntry " + FormatId(entryIdSize, entryId) + " " +
                               FormatIid(iid) + " " + Hex(flags)))
        return result;
    for (const StoreRow& store : CurrentScript().storeRows) {
        // Sizes are compared first, so memcmp never reads past the shorter identifier. With size
        // zero it is skipped, since `entryId` may then be null.
        if (store.entryId.size() == entryIdSize &&
            (entryIdSize == 0 || std::memcmp(store.entryId.data(), entryId, entryIdSize) == 0)) {
            *object = static_cast<IMsgStore*>(MakeObject<FakeStore>());
            *objectType = MAPI_STORE;
            return S_OK;
        }
    }
    return MAPI_E_NOT_FOUND;
}

HRESULT FakeSession::CompareEntryIDs(ULONG, LPENTRYID, ULONG, LPENTRYID, ULONG, ULONG* result) {
    Enter("CompareEntryIDs");
    *result = 0;
    return MAPI_E_NO_SUPPORT;
}

// Logging off leaves the reference count alone, so the session still needs its Release. With all
// arguments zero the line reads "session Logoff 0 0 0".
HRESULT FakeSession::Logoff(ULONG_PTR uiParam, ULONG flags, ULONG reserved) {
    return Enter("Logoff " + Hex(static_cast<ULONG>(uiParam)) + " " + Hex(flags) + " " +
                 Hex(reserved));
}

}  // namespace fake
