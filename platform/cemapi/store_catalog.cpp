// Stores and folders read from the database, and the properties they answer.
#include "store_catalog.h"

#include <cstring>

#include "device/utf16.h"
#include "entry_id.h"
#include "folder_roles.h"

namespace cemapi {
namespace {

std::u16string TextOf(const std::vector<std::uint8_t>& bytes) {
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

FolderRow FolderFrom(Statement& row) {
    return FolderRow{row.Int(0), row.Int(1), static_cast<int>(row.Int(2)), TextOf(row.Bytes(3))};
}

}  // namespace

std::vector<StoreRow> ListStores(Database& db) {
    std::vector<StoreRow> stores;
    Statement query = db.Prepare("SELECT id, name FROM stores ORDER BY position, id");
    while (query.Step()) stores.push_back(StoreRow{query.Int(0), TextOf(query.Bytes(1))});
    return stores;
}

std::optional<StoreRow> LoadStore(Database& db, std::int64_t id) {
    Statement query = db.Prepare("SELECT id, name FROM stores WHERE id = ?");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return StoreRow{query.Int(0), TextOf(query.Bytes(1))};
}

std::optional<StoreRow> StoreNamed(Database& db, std::u16string_view name) {
    for (auto& store : ListStores(db)) {
        if (device::EqualIgnoringCase(store.name, name)) return store;
    }
    return std::nullopt;
}

std::optional<FolderRow> LoadFolder(Database& db, std::int64_t id) {
    Statement query = db.Prepare("SELECT id, store_id, role, name FROM folders WHERE id = ?");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return FolderFrom(query);
}

std::optional<FolderRow> FolderOfRole(Database& db, std::int64_t storeId, int role) {
    Statement query =
        db.Prepare("SELECT id, store_id, role, name FROM folders WHERE store_id = ? AND role = ?");
    query.Bind(1, storeId).Bind(2, role);
    if (!query.Step()) return std::nullopt;
    return FolderFrom(query);
}

PropMap StoreProps(Database& db, const StoreRow& store) {
    PropMap props;
    Put(props, Prop::Binary(PR_ENTRYID, MakeEntryId(EntryKind::kStore, store.id)));
    Put(props, Prop::Binary(PR_RECORD_KEY, MakeEntryId(EntryKind::kStore, store.id)));
    Put(props, Prop::Text(PR_DISPLAY_NAME_W, store.name));
    Put(props, Prop::Number(PR_OBJECT_TYPE, MAPI_STORE));
    Statement query = db.Prepare("SELECT id, role FROM folders WHERE store_id = ?");
    query.Bind(1, store.id);
    while (query.Step()) {
        ULONG tag = FolderRoleTag(static_cast<int>(query.Int(1)));
        if (tag != 0) Put(props, Prop::Binary(tag, MakeEntryId(EntryKind::kFolder, query.Int(0))));
    }
    return props;
}

PropMap FolderProps(Database& db, const FolderRow& folder) {
    PropMap props;
    Put(props, Prop::Binary(PR_ENTRYID, MakeEntryId(EntryKind::kFolder, folder.id)));
    Put(props, Prop::Binary(PR_RECORD_KEY, MakeEntryId(EntryKind::kFolder, folder.id)));
    Put(props, Prop::Binary(PR_PARENT_ENTRYID, MakeEntryId(EntryKind::kStore, folder.storeId)));
    Put(props, Prop::Text(PR_DISPLAY_NAME_W, folder.name));
    Put(props, Prop::Number(PR_OBJECT_TYPE, MAPI_FOLDER));
    Statement count = db.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN COALESCE(p.ival, 0) & 1 THEN 0 ELSE 1 END), 0)"
        " FROM messages m LEFT JOIN props p ON p.message_id = m.id AND p.tag = ?"
        " WHERE m.folder_id = ?");
    count.Bind(1, static_cast<std::int64_t>(PR_MESSAGE_FLAGS)).Bind(2, folder.id);
    if (count.Step()) {
        Put(props, Prop::Number(PR_CONTENT_COUNT, count.Int(0)));
        Put(props, Prop::Number(PR_CONTENT_UNREAD, count.Int(1)));
    }
    return props;
}

}  // namespace cemapi
