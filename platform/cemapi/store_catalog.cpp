// Stores and folders read from the database, and the properties they answer.
#include "store_catalog.h"

#include <cstring>

#include "device/utf16.h"
#include "entry_id.h"
#include "folder_roles.h"

namespace cemapi {
namespace {

// The division drops an odd last byte: 7 bytes give 3 UTF-16 units, and 6 bytes are copied.
// Copying avoids reading a byte buffer through a char16_t pointer.
std::u16string TextOf(const std::vector<std::uint8_t>& bytes) {
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

// The column order must match the folders query in CatalogOf: id, store_id, role, name.
FolderRow FolderFrom(Statement& row) {
    return FolderRow{row.Int(0), row.Int(1), static_cast<int>(row.Int(2)), TextOf(row.Bytes(3))};
}

}  // namespace

namespace {

// The stores and folders never change once a device's store is made: each connection reads
// them once.
struct Catalog {
    // Serials are handed out from 1, so 0 matches no connection and a new thread's first call
    // reads the database.
    std::uint64_t connection = 0;  // Database::Serial() of the connection read from
    std::vector<StoreRow> stores;  // in order
    std::vector<FolderRow> folders;
};
// One per thread, like the connection that Db() returns, so no lock is needed.
thread_local Catalog catalog;

// The reference points at this thread's catalog, which a later call may replace, so the functions
// below return copies of rows.
const Catalog& CatalogOf(Database& db) {
    // The serial shows that the thread has reopened its database, even if the new object lies at
    // the old address. An empty store list counts as not read yet.
    if (catalog.connection == db.Serial() && !catalog.stores.empty()) return catalog;
    Catalog fresh;
    Statement stores = db.Prepare("SELECT id, name FROM stores ORDER BY position, id");
    while (stores.Step()) fresh.stores.push_back(StoreRow{stores.Int(0), TextOf(stores.Bytes(1))});
    Statement folders = db.Prepare("SELECT id, store_id, role, name FROM folders ORDER BY id");
    while (folders.Step()) fresh.folders.push_back(FolderFrom(folders));
    // Clearing the stores makes the check at the top fail next time, so a failed read is retried
    // instead of being kept for the life of the connection.
    if (stores.Failed() || folders.Failed()) fresh.stores.clear();
    fresh.connection = db.Serial();
    catalog = std::move(fresh);
    return catalog;
}

}  // namespace

std::vector<StoreRow> ListStores(Database& db) {
    return CatalogOf(db).stores;
}

std::optional<StoreRow> LoadStore(Database& db, std::int64_t id) {
    for (const StoreRow& store : CatalogOf(db).stores) {
        if (store.id == id) return store;
    }
    return std::nullopt;
}

// When several names match, the first in position order wins.
std::optional<StoreRow> StoreNamed(Database& db, std::u16string_view name) {
    for (const StoreRow& store : CatalogOf(db).stores) {
        if (device::EqualIgnoringCase(store.name, name)) return store;
    }
    return std::nullopt;
}

std::optional<FolderRow> LoadFolder(Database& db, std::int64_t id) {
    for (const FolderRow& folder : CatalogOf(db).folders) {
        if (folder.id == id) return folder;
    }
    return std::nullopt;
}

// Every store is created with the same set of roles, so a role identifies a folder only together
// with its store.
std::optional<FolderRow> FolderOfRole(Database& db, std::int64_t storeId, int role) {
    for (const FolderRow& folder : CatalogOf(db).folders) {
        if (folder.storeId == storeId && folder.role == role) return folder;
    }
    return std::nullopt;
}

PropMap StoreProps(Database& db, const StoreRow& store) {
    PropMap props;
    Put(props, Prop::Binary(PR_ENTRYID, MakeEntryId(EntryKind::kStore, store.id)));
    Put(props, Prop::Binary(PR_RECORD_KEY, MakeEntryId(EntryKind::kStore, store.id)));
    Put(props, Prop::Text(PR_DISPLAY_NAME_W, store.name));
    Put(props, Prop::Number(PR_OBJECT_TYPE, MAPI_STORE));
    for (const FolderRow& folder : CatalogOf(db).folders) {
        if (folder.storeId != store.id) continue;
        // A tag of 0 means the role has no property on the store, so that folder is left out.
        ULONG tag = FolderRoleTag(folder.role);
        if (tag != 0) Put(props, Prop::Binary(tag, MakeEntryId(EntryKind::kFolder, folder.id)));
    }
    return props;
}

// The names and identifiers come from the cached row, but the counts are queried on each call
// because messages come and go.
std::optional<PropMap> FolderProps(Database& db, const FolderRow& folder) {
    PropMap props;
    Put(props, Prop::Binary(PR_ENTRYID, MakeEntryId(EntryKind::kFolder, folder.id)));
    Put(props, Prop::Binary(PR_RECORD_KEY, MakeEntryId(EntryKind::kFolder, folder.id)));
    Put(props, Prop::Binary(PR_PARENT_ENTRYID, MakeEntryId(EntryKind::kStore, folder.storeId)));
    Put(props, Prop::Text(PR_DISPLAY_NAME_W, folder.name));
    Put(props, Prop::Number(PR_OBJECT_TYPE, MAPI_FOLDER));
    // Bit 1 of the flags marks a message as read. The left join keeps messages without a flags
    // row, and they count as unread: flags of 1, 0 and none give a count of 3 and 2 unread. The
    // outer COALESCE turns the NULL that SUM gives for an empty folder into 0.
    Statement count = db.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN COALESCE(p.ival, 0) & 1 THEN 0 ELSE 1 END), 0)"
        " FROM messages m LEFT JOIN props p ON p.message_id = m.id AND p.tag = ?"
        " WHERE m.folder_id = ?");
    count.Bind(1, static_cast<std::int64_t>(PR_MESSAGE_FLAGS)).Bind(2, folder.id);
    // An aggregate without GROUP BY yields one row even for an empty folder, so no row here means
    // that the query failed.
    if (!count.Step()) return std::nullopt;
    Put(props, Prop::Number(PR_CONTENT_COUNT, count.Int(0)));
    Put(props, Prop::Number(PR_CONTENT_UNREAD, count.Int(1)));
    return props;
}

}  // namespace cemapi
