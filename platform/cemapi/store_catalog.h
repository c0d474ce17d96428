// The stores of the device and their folders, as rows of the database (read once per
// connection: they never change once the store is made).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prop_values.h"
#include "store_db.h"

namespace cemapi {

struct StoreRow {
    std::int64_t id = 0;
    std::u16string name;
};

struct FolderRow {
    std::int64_t id = 0;
    std::int64_t storeId = 0;
    int role = 0;
    std::u16string name;
};

std::vector<StoreRow> ListStores(Database& db);
std::optional<StoreRow> LoadStore(Database& db, std::int64_t id);
std::optional<StoreRow> StoreNamed(Database& db, std::u16string_view name);  // ignoring case
std::optional<FolderRow> LoadFolder(Database& db, std::int64_t id);
std::optional<FolderRow> FolderOfRole(Database& db, std::int64_t storeId, int role);

// The properties a store answers: PR_ENTRYID, PR_DISPLAY_NAME_W, PR_OBJECT_TYPE, PR_RECORD_KEY
// and the entry identifiers of its five special folders.
PropMap StoreProps(Database& db, const StoreRow& store);
// A folder's: PR_ENTRYID, PR_DISPLAY_NAME_W, PR_OBJECT_TYPE, PR_PARENT_ENTRYID (its store),
// PR_CONTENT_COUNT and PR_CONTENT_UNREAD; nothing when the store fails the count.
std::optional<PropMap> FolderProps(Database& db, const FolderRow& folder);

}  // namespace cemapi
