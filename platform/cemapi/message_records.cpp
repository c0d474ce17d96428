// Messages in the database: reading them and writing them with their change records.
#include "message_records.h"

#include "change_log.h"
#include "entry_id.h"
#include "folder_roles.h"
#include "sms_transport.h"
#include "store_catalog.h"

namespace cemapi {
namespace {

// Turns messages into rows of the messages, props and recipients tables and back, and logs changes
// to them. Loading adds identifiers worked out from the message's id and folder, which the writers
// leave out. A writer typically locates the message, alters its rows and calls Record; inserts and
// moves then let the send queue follow the folder. Writers stop at the first failed step and
// report it, so they count on the caller's transaction to undo earlier steps. PropFrom expects
// tag, ival and bval side by side, starting at tagColumn.
Prop PropFrom(Statement& row, int tagColumn) {
    Prop prop;
    prop.tag = static_cast<ULONG>(row.Int(tagColumn));
    if (IsByteType(PROP_TYPE(prop.tag))) {
        prop.bytes = row.Bytes(tagColumn + 2);
    } else {
        prop.number = row.Int(tagColumn + 1);
    }
    return prop;
}

// The type in the tag decides whether the value goes to bval or ival, the other being null.
// PropFrom chooses its column by the same test, so the two must change together.
bool InsertProp(Database& db, std::int64_t id, const Prop& prop) {
    Statement insert =
        db.Prepare("INSERT OR REPLACE INTO props(message_id, tag, ival, bval) VALUES(?, ?, ?, ?)");
    insert.Bind(1, id).Bind(2, static_cast<std::int64_t>(prop.tag));
    if (IsByteType(PROP_TYPE(prop.tag))) {
        insert.BindNull(3).Bind(4, prop.bytes);
    } else {
        insert.Bind(3, prop.number).BindNull(4);
    }
    return insert.Run();
}

bool WriteProps(Database& db, std::int64_t id, const PropMap& props) {
    if (!db.Prepare("DELETE FROM props WHERE message_id = ?").Bind(1, id).Run()) return false;
    for (const auto& [key, prop] : props) {
        // Computed tags are rebuilt at each load. Skipping them also keeps a copied message from
        // storing the identifiers of its source.
        if (IsComputedTag(prop.tag) || !IsStorableType(PROP_TYPE(prop.tag))) continue;
        if (!InsertProp(db, id, prop)) return false;
    }
    return true;
}

bool WriteRecipients(Database& db, std::int64_t id, const std::vector<PropMap>& recipients) {
    if (!db.Prepare("DELETE FROM recipients WHERE message_id = ?").Bind(1, id).Run()) return false;
    std::int64_t row = 0;
    for (const PropMap& recipient : recipients) {
        for (const auto& [key, prop] : recipient) {
            // The position in the list is stored as the row, so PR_ROWID itself is not;
            // LoadRecipients makes it anew.
            if (prop.tag == PR_ROWID || !IsStorableType(PROP_TYPE(prop.tag))) continue;
            Statement insert = db.Prepare(
                "INSERT INTO recipients(message_id, row, tag, ival, bval)"
                " VALUES(?, ?, ?, ?, ?)");
            insert.Bind(1, id).Bind(2, row).Bind(3, static_cast<std::int64_t>(prop.tag));
            if (IsByteType(PROP_TYPE(prop.tag))) {
                insert.BindNull(4).Bind(5, prop.bytes);
            } else {
                insert.Bind(4, prop.number).BindNull(5);
            }
            if (!insert.Run()) return false;
        }
        ++row;
    }
    return true;
}

// The change in the log; every write below ends with it, so that the folders it changed are
// marked for the tables that read ahead.
bool Record(Database& db, const MessageLocation& where, ULONG event, std::int64_t oldFolderId = 0) {
    // For a move, where already names the new folder and oldFolderId the one left behind; both are
    // marked. An oldFolderId of 0 means that there was no move.
    db.MarkFolderWritten(where.folderId);
    if (oldFolderId != 0) db.MarkFolderWritten(oldFolderId);
    ChangeRecord change;
    change.storeId = where.storeId;
    change.event = event;
    change.objType = MAPI_MESSAGE;
    change.entryId = MakeEntryId(EntryKind::kMessage, where.id);
    change.parentId = MakeEntryId(EntryKind::kFolder, where.folderId);
    if (oldFolderId != 0) change.oldParentId = MakeEntryId(EntryKind::kFolder, oldFolderId);
    return RecordChange(db, change);
}

bool IsOutbox(Database& db, std::int64_t folderId) {
    auto folder = LoadFolder(db, folderId);
    return folder && folder->role == kOutbox;
}

// A message that arrives in an Outbox is queued for sending; one that leaves it is not.
bool FollowTransport(Database& db, std::int64_t id, std::int64_t folderId) {
    // Runs on insert and on move, so CancelSend is also called for messages that were never
    // queued.
    return IsOutbox(db, folderId) ? QueueSend(db, id) : CancelSend(db, id);
}

bool StoreFlags(Database& db, std::int64_t id, ULONG flags) {
    return InsertProp(db, id, Prop::Number(PR_MESSAGE_FLAGS, static_cast<LONG>(flags)));
}

}  // namespace

// Compares ids without the type, so the same property under another type counts as computed too.
bool IsComputedTag(ULONG tag) {
    ULONG id = PROP_ID(tag);
    return id == PROP_ID(PR_ENTRYID) || id == PROP_ID(PR_RECORD_KEY) ||
           id == PROP_ID(PR_PARENT_ENTRYID) || id == PROP_ID(PR_OBJECT_TYPE);
}

// Because of the join, a message whose folder has no row counts as not found. *failed is written
// only when no row comes back, so the caller must give it a starting value.
std::optional<MessageLocation> LocateMessage(Database& db, std::int64_t id, bool* failed) {
    Statement query = db.Prepare(
        "SELECT m.folder_id, f.store_id FROM messages m JOIN folders f ON f.id = m.folder_id"
        " WHERE m.id = ?");
    query.Bind(1, id);
    if (!query.Step()) {
        if (failed != nullptr) *failed = query.Failed();
        return std::nullopt;
    }
    return MessageLocation{id, query.Int(0), query.Int(1)};
}

std::optional<PropMap> LoadMessageProps(Database& db, const MessageLocation& where) {
    PropMap props;
    {
        Statement query = db.Prepare("SELECT tag, ival, bval FROM props WHERE message_id = ?");
        query.Bind(1, where.id);
        while (query.Step()) Put(props, PropFrom(query, 0));
        if (query.Failed()) return std::nullopt;
    }
    // Put in after the stored values, so that these replace a stored one with the same id.
    Put(props, Prop::Binary(PR_ENTRYID, MakeEntryId(EntryKind::kMessage, where.id)));
    Put(props, Prop::Binary(PR_RECORD_KEY, MakeEntryId(EntryKind::kMessage, where.id)));
    Put(props, Prop::Binary(PR_PARENT_ENTRYID, MakeEntryId(EntryKind::kFolder, where.folderId)));
    Put(props, Prop::Number(PR_OBJECT_TYPE, MAPI_MESSAGE));
    return props;
}

std::optional<std::vector<PropMap>> LoadRecipients(Database& db, std::int64_t id) {
    std::vector<PropMap> recipients;
    Statement query = db.Prepare(
        "SELECT row, tag, ival, bval FROM recipients WHERE message_id = ? ORDER BY row, tag");
    query.Bind(1, id);
    // Below the first stored row, 0, so the first record opens a recipient.
    std::int64_t current = -1;
    while (query.Step()) {
        std::int64_t row = query.Int(0);
        // ORDER BY row keeps the values of one recipient together, so a new row number marks the
        // next one.
        if (row != current) {
            recipients.emplace_back();
            // Numbered by position in the result and not by the stored row: stored rows 0 and 2
            // come back as 0 and 1.
            Put(recipients.back(),
                Prop::Number(PR_ROWID, static_cast<LONG>(recipients.size() - 1)));
            current = row;
        }
        Put(recipients.back(), PropFrom(query, 1));
    }
    if (query.Failed()) return std::nullopt;
    return recipients;
}

std::optional<std::vector<std::int64_t>> FolderMessagesAfter(Database& db, std::int64_t folderId,
                                                             std::int64_t afterId, int limit) {
    std::vector<std::int64_t> ids;
    // The bound is exclusive, so a caller reads on by passing the last id it received. A negative
    // limit means no limit in SQLite.
    Statement query =
        db.Prepare("SELECT id FROM messages WHERE folder_id = ? AND id > ? ORDER BY id LIMIT ?");
    query.Bind(1, folderId).Bind(2, afterId).Bind(3, limit);
    while (query.Step()) ids.push_back(query.Int(0));
    if (query.Failed()) return std::nullopt;
    return ids;
}

std::optional<std::vector<std::int64_t>> FolderMessagesBefore(Database& db, std::int64_t folderId,
                                                              std::int64_t beforeId, int limit) {
    std::vector<std::int64_t> ids;
    // Runs downwards, nearest to beforeId first: with ids 3, 5 and 8, asking before 8 with limit 1
    // gives 5, not 3.
    Statement query = db.Prepare(
        "SELECT id FROM messages WHERE folder_id = ? AND id < ? ORDER BY id DESC LIMIT ?");
    query.Bind(1, folderId).Bind(2, beforeId).Bind(3, limit);
    while (query.Step()) ids.push_back(query.Int(0));
    if (query.Failed()) return std::nullopt;
    return ids;
}

std::optional<std::int64_t> CountFolderMessages(Database& db, std::int64_t folderId) {
    // Reads the count kept in the folder's row, which spares counting its messages.
    Statement kept = db.Prepare("SELECT message_count FROM folders WHERE id = ?");
    kept.Bind(1, folderId);
    if (kept.Step()) return kept.Int(0);
    if (kept.Failed()) return std::nullopt;
    // No such folder: count what claims to be in it.
    Statement query = db.Prepare("SELECT COUNT(*) FROM messages WHERE folder_id = ?");
    query.Bind(1, folderId);
    if (!query.Step()) return std::nullopt;
    return query.Int(0);
}

std::optional<std::int64_t> CountFolderMessagesUpTo(Database& db, std::int64_t folderId,
                                                    std::int64_t id) {
    // Includes id itself, so for a message of the folder this is its position counted from 1: with
    // ids 3, 7 and 9, id 7 gives 2.
    Statement query = db.Prepare("SELECT COUNT(*) FROM messages WHERE folder_id = ? AND id <= ?");
    query.Bind(1, folderId).Bind(2, id);
    if (!query.Step()) return std::nullopt;
    return query.Int(0);
}

std::optional<std::int64_t> InsertMessage(Database& db, std::int64_t folderId, const PropMap& props,
                                          const std::vector<PropMap>& recipients) {
    auto folder = LoadFolder(db, folderId);
    if (!folder) return std::nullopt;
    if (!db.Prepare("INSERT INTO messages(folder_id) VALUES(?)").Bind(1, folderId).Run()) {
        return std::nullopt;
    }
    // Read before the inserts below, which would change the last id; the property and recipient
    // rows need it as their key.
    std::int64_t id = db.LastInsertId();
    MessageLocation where{id, folderId, folder->storeId};
    if (!WriteProps(db, id, props) || !WriteRecipients(db, id, recipients) ||
        !Record(db, where, fnevObjectCreated) || !FollowTransport(db, id, folderId)) {
        return std::nullopt;
    }
    return id;
}

bool UpdateMessage(Database& db, std::int64_t id, const PropMap& changed,
                   const std::vector<ULONG>& removed, const std::vector<PropMap>* recipients) {
    auto where = LocateMessage(db, id);
    if (!where) return false;
    for (ULONG tag : removed) {
        // The upper 16 bits of a tag are the property id, so this removes the value whatever its
        // type: 0x0037001E and 0x0037001F both give 0x0037.
        if (!db.Prepare("DELETE FROM props WHERE message_id = ? AND (tag >> 16) = ?")
                 .Bind(1, id)
                 .Bind(2, static_cast<std::int64_t>(PROP_ID(tag)))
                 .Run()) {
            return false;
        }
    }
    for (const auto& [key, prop] : changed) {
        if (IsComputedTag(prop.tag) || !IsStorableType(PROP_TYPE(prop.tag))) continue;
        // Clears the property by id first, so that a value stored under another type does not stay
        // beside the new one.
        if (!db.Prepare("DELETE FROM props WHERE message_id = ? AND (tag >> 16) = ?")
                 .Bind(1, id)
                 .Bind(2, static_cast<std::int64_t>(PROP_ID(prop.tag)))
                 .Run() ||
            !InsertProp(db, id, prop)) {
            return false;
        }
    }
    // Null leaves the stored recipients as they are, while an empty list removes them.
    if (recipients != nullptr && !WriteRecipients(db, id, *recipients)) return false;
    return Record(db, *where, fnevObjectModified);
}

bool MoveMessage(Database& db, std::int64_t id, std::int64_t folderId) {
    auto where = LocateMessage(db, id);
    auto target = LoadFolder(db, folderId);
    // Moves stay within one store; a target in another one is refused before a row is touched.
    if (!where || !target || target->storeId != where->storeId) return false;
    if (!db.Prepare("UPDATE messages SET folder_id = ? WHERE id = ?")
             .Bind(1, folderId)
             .Bind(2, id)
             .Run()) {
        return false;
    }
    // Kept before where is pointed at the new folder, since the change record names both.
    std::int64_t oldFolder = where->folderId;
    where->folderId = folderId;
    return Record(db, *where, fnevObjectMoved, oldFolder) && FollowTransport(db, id, folderId);
}

std::optional<std::int64_t> CopyMessage(Database& db, std::int64_t id, std::int64_t folderId) {
    auto where = LocateMessage(db, id);
    if (!where) return std::nullopt;
    auto props = LoadMessageProps(db, *where);
    auto recipients = LoadRecipients(db, id);
    if (!props || !recipients) return std::nullopt;
    // The copy gets its own id and is logged as a new message in the target folder. If that folder
    // is an Outbox, the copy is queued for sending as well.
    return InsertMessage(db, folderId, *props, *recipients);
}

bool DeleteMessage(Database& db, std::int64_t id) {
    // Read before the rows go, because the change record still needs the folder and store.
    auto where = LocateMessage(db, id);
    if (!where) return false;
    bool ok = db.Prepare("DELETE FROM messages WHERE id = ?").Bind(1, id).Run() &&
              db.Prepare("DELETE FROM props WHERE message_id = ?").Bind(1, id).Run() &&
              db.Prepare("DELETE FROM recipients WHERE message_id = ?").Bind(1, id).Run();
    return ok && CancelSend(db, id) && Record(db, *where, fnevObjectDeleted);
}

bool ChangeMessageFlags(Database& db, std::int64_t id, ULONG set, ULONG clear) {
    auto where = LocateMessage(db, id);
    auto props = where ? LoadMessageProps(db, *where) : std::nullopt;
    if (!props) return false;
    const Prop* current = Find(*props, PR_MESSAGE_FLAGS);
    auto before = static_cast<ULONG>(current ? current->number : 0);
    // A bit in both masks ends up cleared. With flags 8, setting 1 gives 9, and clearing 1 from
    // that gives 8 again.
    ULONG after = (before | set) & ~clear;
    // Nothing to change counts as success, with no write and no change record.
    if (after == before) return true;
    return StoreFlags(db, id, after) && Record(db, *where, fnevObjectModified);
}

bool FinishSend(Database& db, std::int64_t id, std::int64_t folderId,
                std::optional<std::int64_t> deliveryTime) {
    // Without a delivery time the message is only moved and keeps its flags, MSGFLAG_UNSENT among
    // them.
    if (deliveryTime) {
        auto where = LocateMessage(db, id);
        auto props = where ? LoadMessageProps(db, *where) : std::nullopt;
        if (!props) return false;
        const Prop* current = Find(*props, PR_MESSAGE_FLAGS);
        auto flags = static_cast<ULONG>(current ? current->number : 0) & ~MSGFLAG_UNSENT;
        if (!InsertProp(db, id, Prop::Number(PR_MESSAGE_DELIVERY_TIME, *deliveryTime)) ||
            !StoreFlags(db, id, flags)) {
            return false;
        }
    }
    // The move's change record also covers the properties written above, and a target that is not
    // an Outbox takes the message out of the send queue.
    return MoveMessage(db, id, folderId);
}

bool SetMessageProp(Database& db, std::int64_t id, const Prop& prop) {
    auto where = LocateMessage(db, id);
    // Computed tags are refused, since a stored value would be hidden by the one worked out at
    // load.
    if (!where || IsComputedTag(prop.tag)) return false;
    return InsertProp(db, id, prop) && Record(db, *where, fnevObjectModified);
}

}  // namespace cemapi
