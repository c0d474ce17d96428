// A folder of a message store.
#include "folder.h"

#include <functional>

#include "entry_id.h"
#include "message.h"
#include "message_records.h"
#include "store_catalog.h"
#include "store_db.h"
#include "tables.h"

namespace cemapi {
namespace {

// The messages of `list` that are messages of `storeId` (others yield nullopt entries).
std::vector<std::optional<std::int64_t>> MessagesOf(const ENTRYLIST& list) {
    // One slot for each entry of the list, in the same order, so the size of the result is the
    // number of entries the caller asked for.
    std::vector<std::optional<std::int64_t>> ids;
    for (ULONG i = 0; i < list.cValues; ++i) {
        auto decoded = DecodeEntryId(list.lpbin[i].cb, list.lpbin[i].lpb);
        if (decoded && decoded->kind == EntryKind::kMessage) {
            ids.push_back(decoded->id);
        } else {
            // Kept as an empty slot, not dropped: ForEachInFolder compares its count with
            // ids.size(), and a shorter vector would let a list with foreign entries pass as fully
            // done.
            ids.push_back(std::nullopt);
        }
    }
    return ids;
}

// Runs `apply` for each message of `list` that lies in `folderId`, in one transaction.
// S_OK when it worked for all; MAPI_W_PARTIAL_COMPLETION when for some; MAPI_E_NOT_FOUND when
// for none of a non-empty list.
HRESULT ForEachInFolder(LPENTRYLIST list, std::int64_t folderId,
                        const std::function<bool(Database&, std::int64_t)>& apply) {
    if (list == nullptr || (list->cValues > 0 && list->lpbin == nullptr)) {
        return MAPI_E_INVALID_PARAMETER;
    }
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    auto ids = MessagesOf(*list);
    std::size_t done = 0;
    bool committed = db->Write([&](Database& tx) {
        for (const auto& id : ids) {
            if (!id) continue;
            bool failed = false;
            // A failed read ends the whole transaction, while a message that is missing or lies in
            // another folder is just skipped and left out of the count. An entry listed twice for
            // deletion is found the first time and skipped the second.
            auto where = LocateMessage(tx, *id, &failed);
            if (failed) return false;
            if (!where || where->folderId != folderId) continue;
            if (!apply(tx, *id)) return false;
            ++done;
        }
        return true;
    });
    // Tested before the count, because done may be above 0 although the transaction did not
    // commit.
    if (!committed) return FailureResult();
    // With three entries, one of them a folder's identifier, ids.size() is 3 and done is 2, which
    // gives MAPI_W_PARTIAL_COMPLETION. An empty list compares 0 with 0 and gives S_OK.
    if (done == ids.size()) return S_OK;
    return done == 0 ? MAPI_E_NOT_FOUND : MAPI_W_PARTIAL_COMPLETION;
}

// Every message of the folder, as an entry list, for SetReadFlags with no list; nothing when
// the read fails.
std::optional<std::vector<std::vector<std::uint8_t>>> AllEntryIds(Database& db,
                                                                  std::int64_t folderId) {
    // Starting after id 0 with limit -1 reads the whole folder, as SQLite takes a negative LIMIT
    // as no limit.
    auto ids = FolderMessagesAfter(db, folderId, 0, -1);
    if (!ids) return std::nullopt;
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::int64_t id : *ids) entries.push_back(MakeEntryId(EntryKind::kMessage, id));
    return entries;
}

}  // namespace

Folder::Folder(IMAPISession* session, std::int64_t storeId, std::int64_t folderId)
    : StoreObject(session, storeId), folderId_(folderId) {}

// IID_IUnknown is not listed because QueryInterface in the base accepts it before asking here.
bool Folder::Answers(REFIID riid) const {
    return IsEqualIID(riid, IID_IMAPIFolder) || IsEqualIID(riid, IID_IMAPIContainer) ||
           IsEqualIID(riid, IID_IMAPIProp);
}

HRESULT Folder::LoadProps(Database& db, PropMap* props) {
    auto folder = LoadFolder(db, folderId_);
    if (!folder) return MAPI_E_OBJECT_DELETED;
    auto loaded = FolderProps(db, *folder);
    if (!loaded) return MAPI_E_CALL_FAILED;
    *props = std::move(*loaded);
    return S_OK;
}

HRESULT Folder::GetContentsTable(ULONG, LPMAPITABLE* table) {
    if (table == nullptr) return MAPI_E_INVALID_PARAMETER;
    *table = new ContentsTable(folderId_);
    return S_OK;
}

HRESULT Folder::GetHierarchyTable(ULONG, LPMAPITABLE* table) {
    // An empty table with its two columns, not an error, so a caller that walks the hierarchy
    // simply finds no rows.
    if (table == nullptr) return MAPI_E_INVALID_PARAMETER;
    *table = new SnapshotTable({}, {PR_ENTRYID, PR_DISPLAY_NAME_W});  // no sub-folders
    return S_OK;
}

HRESULT Folder::CreateMessage(LPCIID iid, ULONG, LPMESSAGE* message) {
    if (message == nullptr) return MAPI_E_INVALID_PARAMETER;
    *message = nullptr;
    // A null iid or IID_IUnknown is as good as IID_IMessage. The output is cleared before this
    // test, so a refusal leaves null in it.
    if (iid != nullptr && !IsEqualIID(*iid, IID_IMessage) && !IsEqualIID(*iid, IID_IUnknown)) {
        return MAPI_E_INTERFACE_NOT_SUPPORTED;
    }
    *message = Message::CreateNew(session(), storeId(), folderId_);
    return S_OK;
}

HRESULT Folder::CopyMessages(LPENTRYLIST messages, LPCIID, LPVOID destinationFolder, ULONG_PTR,
                             LPMAPIPROGRESS, ULONG flags) {
    // The void pointer must really point to an IMAPIFolder. Null passes through both casts as
    // null, and a folder of some other implementation also becomes null, so both are refused
    // below.
    auto* target = dynamic_cast<Folder*>(static_cast<IMAPIFolder*>(destinationFolder));
    if (target == nullptr || target->storeId() != storeId()) return MAPI_E_INVALID_PARAMETER;
    // Copied out so that the callback captures plain values and not the target object.
    std::int64_t to = target->folderId_;
    bool move = (flags & MESSAGE_MOVE) != 0;
    return ForEachInFolder(messages, folderId_, [to, move](Database& db, std::int64_t id) {
        // Both branches come down to a bool; one false makes the write fail for the whole list.
        return move ? MoveMessage(db, id, to) : CopyMessage(db, id, to).has_value();
    });
}

// Removes the messages' rows for good; they are not moved to Deleted Items.
HRESULT Folder::DeleteMessages(LPENTRYLIST messages, ULONG_PTR, LPMAPIPROGRESS, ULONG) {
    return ForEachInFolder(messages, folderId_,
                           [](Database& db, std::int64_t id) { return DeleteMessage(db, id); });
}

HRESULT Folder::SetReadFlags(LPENTRYLIST messages, ULONG_PTR, LPMAPIPROGRESS, ULONG flags) {
    bool clear = (flags & CLEAR_READ_FLAG) != 0;
    // The last two arguments are the bits to set and the bits to clear. A message already in the
    // wanted state reports success and so counts as done.
    auto apply = [clear](Database& db, std::int64_t id) {
        return clear ? ChangeMessageFlags(db, id, 0, MSGFLAG_READ)
                     : ChangeMessageFlags(db, id, MSGFLAG_READ, 0);
    };
    if (messages != nullptr) return ForEachInFolder(messages, folderId_, apply);
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    auto found = AllEntryIds(*db, folderId_);
    if (!found) return MAPI_E_CALL_FAILED;
    auto& entries = *found;
    // These point into the vectors held by entries, which must therefore stay alive and unchanged
    // until ForEachInFolder returns.
    std::vector<SBinary> binaries;
    binaries.reserve(entries.size());
    for (auto& entry : entries) {
        binaries.push_back(SBinary{static_cast<ULONG>(entry.size()), entry.data()});
    }
    // The ids were read before the transaction starts: a message that arrives in between keeps its
    // flag, and one that leaves in between is skipped and makes the result partial.
    ENTRYLIST all{static_cast<ULONG>(binaries.size()), binaries.data()};
    return ForEachInFolder(&all, folderId_, apply);
}

}  // namespace cemapi
