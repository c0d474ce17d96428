// A message of a message store.
#include "message.h"

#include <algorithm>

#include "body_stream.h"
#include "folder_roles.h"
#include "message_records.h"
#include "store_catalog.h"
#include "store_db.h"
#include "tables.h"

namespace cemapi {
namespace {

// Keeps a message in memory and writes it back as a set of differences. Open or CreateNew fills
// props_; edits go to props_, which answers reads at once, and to changed_ or removed_, which
// SaveChanges passes to UpdateMessage. A new message, with id_ 0, is instead inserted whole from
// props_ and recipients_. Recipients of a stored message are rewritten as a list when
// recipientsChanged_ is set. lock_ guards this state, and as std::mutex is not recursive, a method
// holding it must not call one that takes it.
constexpr std::u16string_view kSmsClass = u"IPM.SMStext";

bool IsStreamInterface(LPCIID iid) {
    return iid != nullptr &&
           (IsEqualIID(*iid, IID_IStream) || IsEqualIID(*iid, IID_ISequentialStream));
}

PropMap RecipientFrom(const ADRENTRY& entry) {
    PropMap recipient;
    for (ULONG i = 0; i < entry.cValues && entry.rgPropVals != nullptr; ++i) {
        // A value that cannot be converted is left out without a report, unlike in SetProps.
        if (auto prop = FromSPropValue(entry.rgPropVals[i])) Put(recipient, std::move(*prop));
    }
    return recipient;
}

std::optional<LONG> RowIdOf(const PropMap& recipient) {
    const Prop* row = Find(recipient, PR_ROWID);
    if (row == nullptr) return std::nullopt;
    return static_cast<LONG>(row->number);
}

// Makes PR_ROWID equal to the position again. RowsNamed uses that number as an index, so this must
// follow a change of the list: when row 1 of 0, 1, 2 is removed, the old row 2 becomes 1.
void Renumber(std::vector<PropMap>& recipients) {
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        Put(recipients[i], Prop::Number(PR_ROWID, static_cast<LONG>(i)));
    }
}

void AddRecipients(std::vector<PropMap>& recipients, std::vector<PropMap> added) {
    for (auto& recipient : added) {
        // The caller's own row number means nothing at the end of the list; Renumber gives the
        // real one.
        recipient.erase(PROP_ID(PR_ROWID));
        recipients.push_back(std::move(recipient));
    }
}

// The row each of `given` names by its PR_ROWID; empty if one names no row.
std::optional<std::vector<std::size_t>> RowsNamed(const std::vector<PropMap>& recipients,
                                                  const std::vector<PropMap>& given) {
    std::vector<std::size_t> rows;
    for (const auto& recipient : given) {
        auto row = RowIdOf(recipient);
        // The sign is tested before the cast, which would turn -1 into a huge index. One bad row
        // refuses the whole request before the list is touched.
        if (!row || *row < 0 || static_cast<std::size_t>(*row) >= recipients.size()) {
            return std::nullopt;
        }
        rows.push_back(static_cast<std::size_t>(*row));
    }
    return rows;
}

HRESULT ReplaceRecipientRows(std::vector<PropMap>& recipients, const std::vector<PropMap>& given) {
    auto rows = RowsNamed(recipients, given);
    if (!rows) return MAPI_E_NOT_FOUND;
    // The recipient is replaced, not merged: properties missing from the given one are gone.
    for (std::size_t i = 0; i < given.size(); ++i) recipients[(*rows)[i]] = given[i];
    return S_OK;
}

HRESULT RemoveRecipientRows(std::vector<PropMap>& recipients, const std::vector<PropMap>& given) {
    auto rows = RowsNamed(recipients, given);
    if (!rows) return MAPI_E_NOT_FOUND;
    // Rows are marked first and dropped in one pass, so no removal shifts the index of another and
    // a row named twice counts once. Dropping 0 and 2 of four keeps 1 and 3.
    std::vector<bool> drop(recipients.size(), false);
    for (std::size_t row : *rows) drop[row] = true;
    std::vector<PropMap> kept;
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        if (!drop[i]) kept.push_back(std::move(recipients[i]));
    }
    recipients = std::move(kept);
    return S_OK;
}

}  // namespace

Message::Message(IMAPISession* session, std::int64_t storeId, std::int64_t folderId)
    : session_(session), storeId_(storeId), folderId_(folderId) {}

Message* Message::Open(IMAPISession* session, std::int64_t messageId, bool* failed) {
    *failed = true;
    Database* db = Db();
    if (db == nullptr) return nullptr;
    // Sets *failed when it finds no row, telling a missing message from a failed read. When it
    // does find one, *failed stays true until the loads below settle it.
    auto where = LocateMessage(*db, messageId, failed);
    if (!where) return nullptr;
    auto props = LoadMessageProps(*db, *where);
    auto recipients = LoadRecipients(*db, messageId);
    *failed = !props || !recipients;
    if (*failed) return nullptr;
    // Created after the reads have worked, so no failure path has an object to release.
    auto* message = new Message(session, where->storeId, where->folderId);
    message->id_ = messageId;
    message->props_ = std::move(*props);
    message->recipients_ = std::move(*recipients);
    return message;
}

Message* Message::CreateNew(IMAPISession* session, std::int64_t storeId, std::int64_t folderId) {
    auto* message = new Message(session, storeId, folderId);
    Put(message->props_, Prop::Number(PR_OBJECT_TYPE, MAPI_MESSAGE));
    Put(message->props_, Prop::Number(PR_MESSAGE_FLAGS, MSGFLAG_READ | MSGFLAG_UNSENT));
    Put(message->props_, Prop::Text(PR_MESSAGE_CLASS_W, kSmsClass));
    // A new SMS is one of our own: no sender, delivered (written) now, until the writer says
    // otherwise.
    Put(message->props_, Prop::Text(PR_SENDER_EMAIL_ADDRESS_W, u""));
    Put(message->props_, Prop::Number(PR_MESSAGE_DELIVERY_TIME, DeviceNowFileTime()));
    message->changed_ = message->props_;
    return message;
}

bool Message::Answers(REFIID riid) const {
    return IsEqualIID(riid, IID_IMessage) || IsEqualIID(riid, IID_IMAPIProp);
}

// Answers from props_, so it shows unsaved edits but not what others have written to the database
// since the last load.
HRESULT Message::GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values) {
    std::lock_guard guard(lock_);
    return BuildPropArray(props_, tags, count, values);
}

HRESULT Message::GetPropList(ULONG, LPSPropTagArray* tags) {
    std::lock_guard guard(lock_);
    return BuildTagArray(props_, tags);
}

HRESULT Message::SetProps(ULONG count, LPSPropValue values, LPSPropProblemArray* problems) {
    if (values == nullptr && count > 0) return MAPI_E_INVALID_PARAMETER;
    std::vector<SPropProblem> failed;
    std::lock_guard guard(lock_);
    for (ULONG i = 0; i < count; ++i) {
        ULONG tag = values[i].ulPropTag;
        std::optional<Prop> prop = FromSPropValue(values[i]);
        // A refused value does not stop the rest; its index in the caller's array goes into the
        // problem list.
        if (IsComputedTag(tag) || !prop) {
            failed.push_back(
                SPropProblem{i, tag, IsComputedTag(tag) ? MAPI_E_NO_ACCESS : MAPI_E_INVALID_TYPE});
            continue;
        }
        // A property that is set again no longer counts as removed. The ids are compared because
        // the new value may have another type.
        std::erase_if(removed_, [tag](ULONG r) { return PROP_ID(r) == PROP_ID(tag); });
        Put(changed_, *prop);
        Put(props_, std::move(*prop));
    }
    return BuildProblemArray(failed, problems);
}

HRESULT Message::DeleteProps(LPSPropTagArray tags, LPSPropProblemArray* problems) {
    if (tags == nullptr) return MAPI_E_INVALID_PARAMETER;
    std::vector<SPropProblem> failed;
    std::lock_guard guard(lock_);
    for (ULONG i = 0; i < tags->cValues; ++i) {
        ULONG tag = tags->aulPropTag[i];
        if (IsComputedTag(tag)) {
            failed.push_back(SPropProblem{i, tag, MAPI_E_NO_ACCESS});
            continue;
        }
        props_.erase(PROP_ID(tag));
        // UpdateMessage deletes first and writes afterwards, so a value left in changed_ would be
        // stored again.
        changed_.erase(PROP_ID(tag));
        removed_.push_back(tag);
    }
    return BuildProblemArray(failed, problems);
}

HRESULT Message::OpenProperty(ULONG tag, LPCIID iid, ULONG, ULONG flags, LPUNKNOWN* object) {
    if (object == nullptr) return MAPI_E_INVALID_PARAMETER;
    *object = nullptr;
    if (!IsStreamInterface(iid)) return MAPI_E_INTERFACE_NOT_SUPPORTED;
    if (!IsByteType(PROP_TYPE(tag))) return MAPI_E_NO_SUPPORT;
    bool create = (flags & MAPI_CREATE) != 0;
    bool writable = create || (flags & MAPI_MODIFY) != 0;
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard guard(lock_);
        const Prop* prop = Find(props_, tag);
        if (prop == nullptr && !create) return MAPI_E_NOT_FOUND;
        // With MAPI_CREATE the stream starts empty even if the property has a value; that value
        // stays in props_ until the stream is committed.
        if (prop != nullptr && !create) bytes = prop->bytes;
    }
    // A read-only stream gets no message to hand its bytes back to.
    auto* stream = new BodyStream(std::move(bytes), writable ? this : nullptr, tag);
    *object = static_cast<IStream*>(stream);
    return S_OK;
}

// Treats committed bytes like a SetProps edit: they reach the database at the next SaveChanges,
// not at the stream's Commit.
void Message::PutStreamed(ULONG tag, std::vector<std::uint8_t> bytes) {
    std::lock_guard guard(lock_);
    Prop prop = Prop::Binary(tag, std::move(bytes));
    std::erase_if(removed_, [tag](ULONG r) { return PROP_ID(r) == PROP_ID(tag); });
    Put(changed_, prop);
    Put(props_, std::move(prop));
}

HRESULT Message::GetRecipientTable(ULONG, LPMAPITABLE* table) {
    if (table == nullptr) return MAPI_E_INVALID_PARAMETER;
    std::lock_guard guard(lock_);
    *table = new SnapshotTable(recipients_, {});
    return S_OK;
}

HRESULT Message::ModifyRecipients(ULONG flags, LPADRLIST list) {
    if (list == nullptr) return MAPI_E_INVALID_PARAMETER;
    std::vector<PropMap> given;
    for (ULONG i = 0; i < list->cEntries; ++i) given.push_back(RecipientFrom(list->aEntries[i]));
    std::lock_guard guard(lock_);
    HRESULT hr = S_OK;
    // Flags 0 replaces the whole list, so an empty one clears it. Otherwise the first match in the
    // order add, modify, remove decides, and further bits are ignored.
    if (flags == 0) {
        recipients_ = std::move(given);
    } else if ((flags & MODRECIP_ADD) != 0) {
        AddRecipients(recipients_, std::move(given));
    } else if ((flags & MODRECIP_MODIFY) != 0) {
        hr = ReplaceRecipientRows(recipients_, given);
    } else if ((flags & MODRECIP_REMOVE) != 0) {
        hr = RemoveRecipientRows(recipients_, given);
    } else {
        hr = MAPI_E_UNKNOWN_FLAGS;
    }
    if (hr != S_OK) return hr;
    Renumber(recipients_);
    recipientsChanged_ = true;
    return S_OK;
}

HRESULT Message::SaveNew(Database& db) {
    auto id = InsertMessage(db, folderId_, props_, recipients_);
    if (!id) return FailureResult();
    id_ = *id;
    return S_OK;
}

HRESULT Message::SaveExisting(Database& db) {
    bool failed = false;
    // Tells a deleted message from a failed read, which UpdateMessage would both report as false.
    if (!LocateMessage(db, id_, &failed)) return failed ? FailureResult() : MAPI_E_OBJECT_DELETED;
    // A null list tells UpdateMessage to leave the stored recipients alone.
    if (!UpdateMessage(db, id_, changed_, removed_, recipientsChanged_ ? &recipients_ : nullptr)) {
        return FailureResult();
    }
    return S_OK;
}

// After a committed write: the stored properties, or those written here when the re-read fails.
void Message::Reread(Database& db) {
    auto where = LocateMessage(db, id_);
    if (!where) return;
    // Also brings in PR_ENTRYID and the other computed properties that a new message lacks before
    // its first save.
    if (auto props = LoadMessageProps(db, *where)) props_ = std::move(*props);
}

HRESULT Message::SaveChanges(ULONG) {
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    std::lock_guard guard(lock_);
    Prop modified = Prop::Number(PR_LAST_MODIFICATION_TIME, DeviceNowFileTime());
    Put(changed_, modified);
    Put(props_, modified);
    HRESULT result = S_OK;
    // Taken before the write, because SaveNew changes id_.
    bool isNew = id_ == 0;
    bool committed = db->Write([&](Database& tx) {
        result = isNew ? SaveNew(tx) : SaveExisting(tx);
        return result == S_OK;
    });
    if (!committed) {
        // SaveNew may have set id_ before the commit failed. Without the reset, the next attempt
        // would look for a row that was never kept.
        if (isNew) id_ = 0;
        // S_OK here means that the callback succeeded but the write as a whole did not.
        return result == S_OK ? FailureResult() : result;
    }
    Reread(*db);
    // Cleared only after a committed write, so a failed save keeps the edits for another try.
    changed_.clear();
    removed_.clear();
    recipientsChanged_ = false;
    return S_OK;
}

HRESULT Message::SubmitMessage(ULONG) {
    // Must run before the guard below, as SaveChanges takes lock_ itself.
    HRESULT hr = SaveChanges(0);
    if (hr != S_OK) return hr;
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    std::lock_guard guard(lock_);
    auto outbox = FolderOfRole(*db, storeId_, kOutbox);
    if (!outbox) return MAPI_E_NOT_FOUND;
    std::int64_t id = id_;
    // A second transaction: if the move fails, the message stays saved in its former folder.
    // Arriving in the Outbox is what queues it for sending.
    bool moved = db->Write([&](Database& tx) { return MoveMessage(tx, id, outbox->id); });
    if (!moved) return FailureResult();
    folderId_ = outbox->id;
    Reread(*db);
    return S_OK;
}

HRESULT Message::SetReadFlag(ULONG flags) {
    bool clear = (flags & CLEAR_READ_FLAG) != 0;
    std::lock_guard guard(lock_);
    const Prop* current = Find(props_, PR_MESSAGE_FLAGS);
    auto value = static_cast<ULONG>(current ? current->number : 0);
    value = clear ? (value & ~MSGFLAG_READ) : (value | MSGFLAG_READ);
    Put(props_, Prop::Number(PR_MESSAGE_FLAGS, static_cast<LONG>(value)));
    // An unsaved message has no row yet, so the flag waits for the first save; for a stored one it
    // is written at once, without SaveChanges.
    if (id_ == 0) {
        Put(changed_, *Find(props_, PR_MESSAGE_FLAGS));
        return S_OK;
    }
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    std::int64_t id = id_;
    bool ok = db->Write([&](Database& tx) {
        return clear ? ChangeMessageFlags(tx, id, 0, MSGFLAG_READ)
                     : ChangeMessageFlags(tx, id, MSGFLAG_READ, 0);
    });
    return ok ? S_OK : MAPI_E_OBJECT_DELETED;
}

}  // namespace cemapi
