// Messages as rows of the database: their stored properties and recipients, and the writes
// (insert, replace, move, copy, delete, flags), each of which records its change in the change
// log. Writes run inside Database::Write.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "prop_values.h"
#include "store_db.h"

namespace cemapi {

struct MessageLocation {
    std::int64_t id = 0;
    std::int64_t folderId = 0;
    std::int64_t storeId = 0;
};

// Where the message is; nothing when there is no such message or the read failed (then
// `*failed` is set when given).
std::optional<MessageLocation> LocateMessage(Database& db, std::int64_t id, bool* failed = nullptr);

// The reads below give nothing when the database fails them (never a short answer).
// Stored properties plus PR_ENTRYID, PR_RECORD_KEY, PR_PARENT_ENTRYID and PR_OBJECT_TYPE.
std::optional<PropMap> LoadMessageProps(Database& db, const MessageLocation& where);
// One map per recipient, with PR_ROWID (its row number) added.
std::optional<std::vector<PropMap>> LoadRecipients(Database& db, std::int64_t id);

// Message identifiers of a folder after `afterId`, in order, at most `limit` (negative: all).
std::optional<std::vector<std::int64_t>> FolderMessagesAfter(Database& db, std::int64_t folderId,
                                                             std::int64_t afterId, int limit);
// ... and before `beforeId`, newest first.
std::optional<std::vector<std::int64_t>> FolderMessagesBefore(Database& db, std::int64_t folderId,
                                                              std::int64_t beforeId, int limit);
std::optional<std::int64_t> CountFolderMessages(Database& db, std::int64_t folderId);
std::optional<std::int64_t> CountFolderMessagesUpTo(Database& db, std::int64_t folderId,
                                                    std::int64_t id);

// Properties computed from where the message is; never stored.
bool IsComputedTag(ULONG tag);

std::optional<std::int64_t> InsertMessage(Database& db, std::int64_t folderId, const PropMap& props,
                                          const std::vector<PropMap>& recipients);
// Writes the changed properties, drops the removed ones, and replaces the recipients unless
// `recipients` is null.
bool UpdateMessage(Database& db, std::int64_t id, const PropMap& changed,
                   const std::vector<ULONG>& removed, const std::vector<PropMap>* recipients);
bool MoveMessage(Database& db, std::int64_t id, std::int64_t folderId);
std::optional<std::int64_t> CopyMessage(Database& db, std::int64_t id, std::int64_t folderId);
bool DeleteMessage(Database& db, std::int64_t id);
// PR_MESSAGE_FLAGS := (flags | set) & ~clear; a modification only if the value changes.
bool ChangeMessageFlags(Database& db, std::int64_t id, ULONG set, ULONG clear);
// The transport's end of a send: the message goes to `folderId` (one fnevObjectMoved); when
// `deliveryTime` is given it becomes PR_MESSAGE_DELIVERY_TIME and MSGFLAG_UNSENT is cleared.
bool FinishSend(Database& db, std::int64_t id, std::int64_t folderId,
                std::optional<std::int64_t> deliveryTime);
// Sets one stored property (fnevObjectModified).
bool SetMessageProp(Database& db, std::int64_t id, const Prop& prop);

}  // namespace cemapi
