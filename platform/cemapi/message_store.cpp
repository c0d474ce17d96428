// The device-side SMS functions over the store's own records (device/message_store.h).
#include "device/message_store.h"

#include <functional>

#include "change_delivery.h"
#include "device/profile.h"
#include "folder_roles.h"
#include "message_records.h"
#include "prop_values.h"
#include "sms_transport.h"
#include "store_catalog.h"
#include "store_db.h"

namespace device {
namespace {

using cemapi::Database;
using cemapi::Prop;
using cemapi::PropMap;

// Carries out SMS operations as reads and writes of message records in the store that the device
// profile names. New messages go through Insert. Moves, deletions and read marks go through
// Change, which looks the message up and alters it inside one write. Listing and finding turn
// stored property maps into SmsRecord values through RecordOf. SmsFolder values are cast straight
// to the catalogue's folder role numbers and back, so the two numberings must stay the same. The
// error string is optional throughout, and a null pointer just drops the text.
void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

// The store, with this process attached to the device so that subscribers hear of changes.
Database* OpenDb(std::string* error) {
    Database* db = cemapi::Db();
    if (db == nullptr) {
        SetError(error, "cannot open the message store database");
        return nullptr;
    }
    if (!cemapi::EnsureDeviceProcess()) {
        SetError(error, "cannot register as a process of the device");
        return nullptr;
    }
    return db;
}

std::optional<cemapi::StoreRow> SmsStore(Database& db, std::string* error) {
    auto store = cemapi::StoreNamed(db, CurrentProfile().smsStore);
    if (!store) SetError(error, "the device has no SMS store");
    return store;
}

std::optional<cemapi::FolderRow> SmsFolderRow(Database& db, SmsFolder folder, std::string* error) {
    auto store = SmsStore(db, error);
    if (!store) return std::nullopt;
    auto row = cemapi::FolderOfRole(db, store->id, static_cast<int>(folder));
    if (!row) SetError(error, "the SMS store lacks a folder");
    return row;
}

// The profile decides whether the text is the body or the subject. With smsTextInBody set, "Hi" is
// stored as an empty subject plus a body; without it, "Hi" is the subject and no body property is
// stored. RecordOf makes the same choice when reading.
PropMap SmsProps(std::u16string_view text, std::u16string_view sender, ULONG flags) {
    PropMap props;
    bool inBody = CurrentProfile().smsTextInBody;
    Put(props, Prop::Text(PR_SUBJECT_W, inBody ? std::u16string_view{} : text));
    if (inBody) Put(props, Prop::Text(PR_BODY_W, text));
    Put(props, Prop::Text(PR_MESSAGE_CLASS_W, u"IPM.SMStext"));
    Put(props, Prop::Number(PR_MESSAGE_FLAGS, static_cast<LONG>(flags)));
    // Every SMS carries all of the usual message columns, as on the phone: a message of our
    // own has an empty sender and the time it was written as its delivery time (the transport
    // sets the time it was sent).
    std::int64_t now = cemapi::DeviceNowFileTime();
    Put(props, Prop::Number(PR_LAST_MODIFICATION_TIME, now));
    Put(props, Prop::Number(PR_MESSAGE_DELIVERY_TIME, now));
    Put(props, Prop::Text(PR_SENDER_EMAIL_ADDRESS_W, sender));
    // An own message keeps its empty sender address but gets no sender name property at all.
    if (!sender.empty()) Put(props, Prop::Text(PR_SENDER_NAME_W, sender));
    return props;
}

// The address doubles as the display name, as no other name is known here.
PropMap Recipient(std::u16string_view address) {
    PropMap recipient;
    Put(recipient, Prop::Text(PR_EMAIL_ADDRESS_W, address));
    Put(recipient, Prop::Text(PR_DISPLAY_NAME_W, address));
    Put(recipient, Prop::Text(PR_ADDRTYPE_W, u"SMS"));
    Put(recipient, Prop::Number(PR_RECIPIENT_TYPE, MAPI_TO));
    return recipient;
}

// The folder is resolved before the write starts, so a missing store or folder is reported with
// its own error. The new identifier leaves the write through the captured variable, and its
// absence is what makes the write fail.
std::optional<std::int64_t> Insert(SmsFolder folder, const PropMap& props,
                                   const std::vector<PropMap>& recipients, std::string* error) {
    Database* db = OpenDb(error);
    if (db == nullptr) return std::nullopt;
    auto row = SmsFolderRow(*db, folder, error);
    if (!row) return std::nullopt;
    std::optional<std::int64_t> id;
    bool ok = db->Write([&](Database& tx) {
        id = cemapi::InsertMessage(tx, row->id, props, recipients);
        return id.has_value();
    });
    if (!ok) {
        // SQLITE_TOOBIG means a string or blob over SQLite's size limit, which the caller can cure
        // by shortening the text, so it gets its own message.
        SetError(error, cemapi::LastStoreFailure() == SQLITE_TOOBIG
                            ? "the message is too large for the store"
                            : "could not write the message");
        return std::nullopt;
    }
    return id;
}

// A missing property and an empty text give the same answer, and so does a property stored under
// another type, because Find compares types too.
std::u16string TextOf(const PropMap& props, ULONG tag) {
    const Prop* prop = cemapi::Find(props, tag);
    return prop ? prop->AsText() : std::u16string{};
}

std::int64_t NumberOf(const PropMap& props, ULONG tag) {
    const Prop* prop = cemapi::Find(props, tag);
    return prop ? prop->number : 0;
}

// The message as a record, or empty with an error when the store fails the read.
std::optional<SmsRecord> RecordOf(Database& db, const cemapi::MessageLocation& where, int role,
                                  std::string* error) {
    auto stored = cemapi::LoadMessageProps(db, where);
    auto recipients = cemapi::LoadRecipients(db, where.id);
    // Only an empty optional is a failure. A message without recipients, such as a received one,
    // loads as an empty vector and passes.
    if (!stored || !recipients) {
        SetError(error, "could not read message " + std::to_string(where.id));
        return std::nullopt;
    }
    const PropMap& props = *stored;
    SmsRecord record;
    record.number = where.id;
    record.folder = static_cast<SmsFolder>(role);
    record.subject = TextOf(props, PR_SUBJECT_W);
    record.body = TextOf(props, PR_BODY_W);
    // This must follow the same profile choice as SmsProps, or the text would be taken from the
    // property that was left empty or unset.
    record.text = CurrentProfile().smsTextInBody ? record.body : record.subject;
    record.sender = TextOf(props, PR_SENDER_EMAIL_ADDRESS_W);
    record.flags = static_cast<std::uint32_t>(NumberOf(props, PR_MESSAGE_FLAGS));
    record.modified = NumberOf(props, PR_LAST_MODIFICATION_TIME);
    record.delivered = NumberOf(props, PR_MESSAGE_DELIVERY_TIME);
    for (const PropMap& recipient : *recipients) {
        record.recipients.push_back(TextOf(recipient, PR_EMAIL_ADDRESS_W));
    }
    return record;
}

// The message `number` of the SMS store, or empty with an error.
std::optional<cemapi::MessageLocation> SmsMessage(Database& db, std::int64_t number,
                                                  std::string* error) {
    auto store = SmsStore(db, error);
    if (!store) return std::nullopt;
    // LocateMessage returns nothing both for an unknown number and for a failed read; this flag
    // tells the two apart so that the error text is right.
    bool failed = false;
    auto where = cemapi::LocateMessage(db, number, &failed);
    if (failed) {
        SetError(error, "could not read message " + std::to_string(number));
        return std::nullopt;
    }
    // The lookup goes by number alone and may hit a message of another store. Such a message is
    // answered as if it did not exist, which keeps the SMS functions inside their own store.
    if (!where || where->storeId != store->id) {
        SetError(error, "no message " + std::to_string(number));
        return std::nullopt;
    }
    return where;
}

// Looks up the message within the write and hands its location to `change`, so the location acted
// on is the one read in that same write. A false from `change` fails the whole call.
bool Change(std::int64_t number, std::string* error,
            const std::function<bool(Database&, const cemapi::MessageLocation&)>& change) {
    Database* db = OpenDb(error);
    if (db == nullptr) return false;
    // Cleared only when SmsMessage fails, as it has then set a more exact error that the general
    // one below must not overwrite. It starts true so that a write that fails before the lookup
    // still gets an error text.
    bool found = true;
    bool ok = db->Write([&](Database& tx) {
        auto where = SmsMessage(tx, number, error);
        if (!where) {
            found = false;
            return false;
        }
        return change(tx, *where);
    });
    if (!ok && found) SetError(error, "could not change message " + std::to_string(number));
    return ok;
}

}  // namespace

std::u16string SmsFolderName(SmsFolder folder) {
    return std::u16string(cemapi::FolderRoleName(static_cast<int>(folder)));
}

std::optional<SmsFolder> ParseSmsFolder(std::u16string_view name) {
    auto role = cemapi::RoleNamed(name);
    if (!role) return std::nullopt;
    return static_cast<SmsFolder>(*role);
}

// Only stores a draft, marked read and unsent; nothing is sent here. An empty recipient list is
// accepted.
std::optional<std::int64_t> ComposeSms(std::u16string_view text,
                                       const std::vector<std::u16string>& recipients,
                                       std::string* error) {
    std::vector<PropMap> rows;
    rows.reserve(recipients.size());
    for (const auto& address : recipients) rows.push_back(Recipient(address));
    return Insert(SmsFolder::kDrafts, SmsProps(text, u"", MSGFLAG_READ | MSGFLAG_UNSENT), rows,
                  error);
}

std::optional<std::int64_t> ReceiveSms(std::u16string_view from, std::u16string_view text,
                                       std::string* error) {
    // An empty sender is how SmsProps marks a message of our own, so a received one must not have
    // it.
    if (from.empty()) {
        SetError(error, "a received message needs a sender");
        return std::nullopt;
    }
    // Flags of zero make the message unread and not unsent.
    return Insert(SmsFolder::kInbox, SmsProps(text, from, 0), {}, error);
}

// Goes through the folder roles in ascending number, so the records come grouped by folder and,
// within a folder, in order of message number. Without `folder` all the roles are visited.
std::vector<SmsRecord> ListSms(std::optional<SmsFolder> folder, std::string* error) {
    std::vector<SmsRecord> records;
    Database* db = OpenDb(error);
    if (db == nullptr) return records;
    for (int role = 0; role < cemapi::kFolderRoleCount; ++role) {
        if (folder && static_cast<int>(*folder) != role) continue;
        auto row = SmsFolderRow(*db, static_cast<SmsFolder>(role), error);
        if (!row) return records;
        auto ids = cemapi::FolderMessagesAfter(*db, row->id, 0, -1);
        if (!ids) {
            SetError(error, "could not read the folder");
            return {};
        }
        for (std::int64_t id : *ids) {
            auto record = RecordOf(*db, {id, row->id, row->storeId}, role, error);
            // One unreadable message empties the whole result, so the caller sees the error and
            // not a list with a gap.
            if (!record) return {};
            records.push_back(std::move(*record));
        }
    }
    return records;
}

std::optional<SmsRecord> FindSms(std::int64_t number, std::string* error) {
    Database* db = OpenDb(error);
    if (db == nullptr) return std::nullopt;
    auto where = SmsMessage(*db, number, error);
    if (!where) return std::nullopt;
    // The location holds a folder identifier while the record wants a role, so the folder row is
    // loaded to translate.
    auto folder = cemapi::LoadFolder(*db, where->folderId);
    return RecordOf(*db, *where, folder ? folder->role : 0, error);
}

bool MoveSms(std::int64_t number, SmsFolder folder, std::string* error) {
    return Change(number, error, [&](Database& db, const cemapi::MessageLocation& where) {
        auto target = cemapi::FolderOfRole(db, where.storeId, static_cast<int>(folder));
        if (!target) return false;
        // Counts as success without calling MoveMessage, so no move is recorded in the change log
        // for a message that stays put.
        if (target->id == where.folderId) return true;  // already there
        return cemapi::MoveMessage(db, where.id, target->id);
    });
}

bool DeleteSms(std::int64_t number, std::string* error) {
    return Change(number, error, [](Database& db, const cemapi::MessageLocation& where) {
        return cemapi::DeleteMessage(db, where.id);
    });
}

// Touches one bit and leaves the others alone. A draft with MSGFLAG_READ (1) and MSGFLAG_UNSENT
// (8) has flags 9; marking it unread gives 9 & ~1 = 8, still unsent.
bool MarkSmsRead(std::int64_t number, bool read, std::string* error) {
    return Change(number, error, [read](Database& db, const cemapi::MessageLocation& where) {
        return read ? cemapi::ChangeMessageFlags(db, where.id, MSGFLAG_READ, 0)
                    : cemapi::ChangeMessageFlags(db, where.id, 0, MSGFLAG_READ);
    });
}

// Zero is a valid count; a negative one is refused before anything is written.
bool SetSmsFailNext(std::int64_t count, std::string* error) {
    if (count < 0) {
        SetError(error, "the count must not be negative");
        return false;
    }
    if (!cemapi::SetFailNext(count)) {
        SetError(error, "could not write to the message store");
        return false;
    }
    return true;
}

std::int64_t SmsFailNext() {
    return cemapi::FailNext();
}

int CompleteDueSms() {
    return cemapi::RunDueSends();
}

std::int64_t MillisecondsToNextSms() {
    return cemapi::MillisecondsToNextSend();
}

}  // namespace device
