// The FolderTable and LoadFolderTable.
#include "store/folder_table.h"

#include <cstring>

// Holds what is known of the five special folders and fills it from the store, reading each
// identifier through the property listed for its slot. A value must pass IsHoldableEntryId before
// it is copied into its row. Loading also zeroes the counts, so a recount has to come after it.
FolderTable folderTable = {};

namespace {

// Must stay in FolderSlot order: slot 2, Inbox, picks the third tag.
constexpr ULONG kFolderEntryIdTags[kFolderCount] = {
    PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_CE_IPM_INBOX_ENTRYID,
    PR_IPM_WASTEBASKET_ENTRYID, PR_IPM_SENTMAIL_ENTRYID};

// Copies the folder identifier into the row; false (row untouched) when there is none to hold.
bool CopyFolderEntry(ULONG count, const SPropValue* values, FolderEntry* entry) {
    if (count < 1 || values == nullptr || !IsHoldableEntryId(values[0])) return false;
    const SBinary& id = values[0].Value.bin;
    // Clears the whole buffer so that a shorter identifier keeps no bytes of a longer earlier one.
    std::memset(entry->entryId, 0, sizeof entry->entryId);
    if (id.cb > 0) std::memcpy(entry->entryId, id.lpb, id.cb);
    entry->entryIdLength = id.cb;
    entry->totalCount = 0;
    entry->unreadCount = 0;
    return true;
}

}  // namespace

bool IsHoldableEntryId(const SPropValue& value) {
    if (PROP_TYPE(value.ulPropTag) != PT_BINARY) return false;
    const SBinary& id = value.Value.bin;
    // 64 bytes fit, 65 do not; an empty identifier passes even with a null pointer.
    return id.cb <= kEntryIdCapacity && (id.cb == 0 || id.lpb != nullptr);
}

ULONG FolderEntryIdTag(FolderSlot slot) {
    return kFolderEntryIdTags[slot];
}

bool LoadFolderTable(IMsgStore* store) {
    if (store == nullptr) return false;
    for (int slot = Drafts; slot <= SentItems; ++slot) {
        SPropTagArray tags = {1, {FolderEntryIdTag(static_cast<FolderSlot>(slot))}};
        ULONG count = 0;
        LPSPropValue values = nullptr;
        HRESULT result = store->GetProps(&tags, MAPI_UNICODE, &count, &values);
        bool copied = result == S_OK && CopyFolderEntry(count, values, &folderTable.folders[slot]);
        MAPIFreeBuffer(values);
        if (!copied) return false;
    }
    return true;
}
