// OpenFolder, RefreshFolderStatistics, RefreshAllFolderStatistics and ClearFolder.
#include "store/folder_statistics.h"

#include "store/message_columns.h"

namespace {

// Opens special folders through the store and walks their contents tables one row at a time,
// either to count messages or to delete them. Both paths begin with OpenFolder, which gets the
// folder's identifier from the store, and go on to OpenContents, which limits the table to the
// columns that path needs. A recount asks for the flags alone and writes to folderTable; clearing
// asks for MessageColumns, because deletion needs the entry identifier.
SizedSPropTagArray(1, flagsColumn) = {1, {PR_MESSAGE_FLAGS}};

// Opens the folder's contents table with the given columns; false leaves *table none or set
// for the caller to release.
bool OpenContents(IMAPIFolder* folder, LPSPropTagArray columns, IMAPITable** table) {
    if (folder->GetContentsTable(0, table) != S_OK || *table == nullptr) return false;
    return (*table)->SetColumns(columns, 0) == S_OK;
}

// A row without properties gives 0, so CountUnread takes it as unread.
ULONG MessageFlagsOf(const SRow& row) {
    if (row.cValues < 1 || row.lpProps == nullptr) return 0;
    return row.lpProps[0].Value.ul;
}

// Walks the contents table; the counts change only when the walk completes.
void CountUnread(IMAPITable* table, FolderEntry* entry, ULONG total) {
    ULONG unread = 0;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows))) {
            FreeProws(rows);
            return;
        }
        // A successful read that brings no row is the end of the table. The total was taken by
        // GetRowCount before the walk: 3 rows of which 1 has MSGFLAG_READ store 3 and 2.
        if (rows == nullptr || rows->cRows != 1) {
            FreeProws(rows);
            entry->totalCount = static_cast<LONG>(total);
            entry->unreadCount = static_cast<LONG>(unread);
            return;
        }
        if ((MessageFlagsOf(rows->aRow[0]) & MSGFLAG_READ) == 0) ++unread;
        FreeProws(rows);
    }
}

bool DeleteMessageOfRow(IMAPIFolder* folder, const SRow& row) {
    if (row.cValues <= kColumnEntryId || row.lpProps == nullptr) return false;
    SPropValue& entryId = row.lpProps[kColumnEntryId];
    if (PROP_TYPE(entryId.ulPropTag) != PT_BINARY) return false;
    // The list borrows the identifier's bytes from the row, so the row set must stay allocated
    // until DeleteMessages returns.
    ENTRYLIST list = {1, &entryId.Value.bin};
    return folder->DeleteMessages(&list, 0, nullptr, 0) == S_OK;
}

void DeleteRowByRow(IMAPIFolder* folder, IMAPITable* table, int32_t* deleted) {
    for (;;) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows)) || rows == nullptr || rows->cRows != 1) {
            FreeProws(rows);
            return;
        }
        // A message that cannot be deleted is left out of the number, and the walk goes on.
        if (DeleteMessageOfRow(folder, rows->aRow[0])) ++*deleted;
        FreeProws(rows);
    }
}

}  // namespace

bool OpenFolder(IMsgStore* store, FolderSlot slot, IMAPIFolder** folder) {
    *folder = nullptr;
    // FolderEntryIdTag indexes its array unchecked, so the slot's range is tested here.
    if (store == nullptr || slot < Drafts || slot > SentItems) return false;
    SPropTagArray tags = {1, {FolderEntryIdTag(slot)}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    HRESULT result = store->GetProps(&tags, MAPI_UNICODE, &count, &values);
    LPUNKNOWN object = nullptr;
    ULONG objectType = 0;
    // GetProps answers with a warning, not S_OK, when the property comes back as an error value.
    if (result == S_OK && count >= 1 && values != nullptr &&
        PROP_TYPE(values[0].ulPropTag) == PT_BINARY) {
        result = store->OpenEntry(values[0].Value.bin.cb,
                                  reinterpret_cast<LPENTRYID>(values[0].Value.bin.lpb), nullptr,
                                  MAPI_BEST_ACCESS, &objectType, &object);
    }
    // Freed only now, since the identifier given to OpenEntry points into these values.
    MAPIFreeBuffer(values);
    if (object == nullptr) return false;
    if (result != S_OK || objectType != MAPI_FOLDER) {
        object->Release();
        return false;
    }
    *folder = static_cast<IMAPIFolder*>(object);
    return true;
}

bool RefreshFolderStatistics(IMsgStore* store, FolderSlot slot) {
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    ULONG total = 0;
    bool counted = OpenFolder(store, slot, &folder) &&
                   OpenContents(folder, reinterpret_cast<LPSPropTagArray>(&flagsColumn), &table) &&
                   table->GetRowCount(0, &total) == S_OK;
    if (counted) CountUnread(table, &folderTable.folders[slot], total);
    // OpenContents can fail in SetColumns with the table already open, so the pointer decides the
    // release, not the result.
    if (table != nullptr) table->Release();
    if (folder != nullptr) folder->Release();
    return counted;
}

bool RefreshAllFolderStatistics(IMsgStore* store) {
    for (int slot = Drafts; slot <= SentItems; ++slot) {
        if (!RefreshFolderStatistics(store, static_cast<FolderSlot>(slot))) return false;
    }
    return true;
}

bool ClearFolder(IMsgStore* store, FolderSlot slot, int32_t* deletedCount) {
    int32_t deleted = 0;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    bool opened =
        OpenFolder(store, slot, &folder) && OpenContents(folder, MessageColumnTags(), &table);
    if (opened) DeleteRowByRow(folder, table, &deleted);
    if (table != nullptr) table->Release();
    if (folder != nullptr) folder->Release();
    if (deletedCount != nullptr) *deletedCount = deleted;
    return opened;
}
