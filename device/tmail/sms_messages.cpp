// The SMS application's message store access.
#include "sms_messages.h"

#include <algorithm>

#include "device/profile.h"
#include "sms_store_logon.h"
#include "timezoneapi.h"

namespace {

// Reads and changes SMS messages through MAPI, over one store logon that all functions here share.
// OpenSmsStore has to succeed first; until then OpenFolder gives an empty holder and its callers
// report failure or an empty result. Each operation opens its folder anew, finds messages by entry
// identifier and lets Held release the objects, so no folder or message stays open between calls.
// Describe turns a MAPI message into plain data, and WriteRecipients and WriteText go the other
// way for drafts.
SmsStoreLogon logon;

// A store object released when it goes out of scope.
template <class T>
struct Held {
    // One owned reference, or null.
    T* object = nullptr;
    Held() = default;
    explicit Held(T* value) : object(value) {}
    // A copy would release the same reference twice. OpenFolder can still return a holder by
    // value, because the result is built in place.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (object != nullptr) object->Release();
    }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

// Decides for both directions, so that WriteText puts the text where Describe looks first.
bool TextInBody() {
    return device::CurrentProfile().smsTextInBody;
}

// Points into `id`, which must outlive the use of the result.
LPENTRYID AsEntryId(const EntryId& id) {
    return reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(id.data()));
}

Held<IMAPIFolder> OpenFolder(SmsFolder folder) {
    if (logon.store == nullptr) return Held<IMAPIFolder>();
    return Held<IMAPIFolder>(OpenSmsSpecialFolder(logon.store, SmsFolderTag(folder)));
}

// The caller owns the reference returned, and wraps it in a Held; null when the entry does not
// open or is no message.
IMessage* OpenMessage(IMAPIFolder* folder, const EntryId& id) {
    ULONG type = 0;
    LPUNKNOWN object = nullptr;
    if (folder->OpenEntry(static_cast<ULONG>(id.size()), AsEntryId(id), nullptr, MAPI_BEST_ACCESS,
                          &type, &object) != S_OK) {
        return nullptr;
    }
    // The type has to be known before the cast below. An object of another type is already open
    // here, so it is released first.
    if (type != MAPI_MESSAGE) {
        object->Release();
        return nullptr;
    }
    return static_cast<IMessage*>(object);
}

std::u16string TextValue(const SPropValue& value, ULONG tag) {
    // MAPI returns a property it could not read with an error type in its tag. Comparing the whole
    // tag catches that before the union is read as a pointer.
    if (value.ulPropTag != tag || value.Value.lpszW == nullptr) return {};
    return value.Value.lpszW;
}

// On a failure part way the recipients read so far are returned. Rows without an address add
// nothing.
std::vector<std::u16string> Recipients(IMessage* message) {
    std::vector<std::u16string> recipients;
    IMAPITable* raw = nullptr;
    if (message->GetRecipientTable(MAPI_UNICODE, &raw) != S_OK) return recipients;
    Held<IMAPITable> table(raw);
    for (;;) {
        LPSRowSet rows = nullptr;
        if (table->QueryRows(16, 0, &rows) != S_OK) return recipients;
        // Kept in a local because FreeProws releases the row set before the loop tests the count.
        // An empty batch marks the end: 20 recipients can come as 16, 4 and 0.
        const ULONG got = rows->cRows;
        for (ULONG i = 0; i < got; ++i) {
            const SRow& row = rows->aRow[i];
            for (ULONG p = 0; p < row.cValues; ++p) {
                if (row.lpProps[p].ulPropTag == PR_EMAIL_ADDRESS_W) {
                    recipients.push_back(TextValue(row.lpProps[p], PR_EMAIL_ADDRESS_W));
                }
            }
        }
        FreeProws(rows);
        if (got == 0) return recipients;
    }
}

// Fills `sms` but leaves its folder to the caller. False when the properties cannot be read or
// there is no entry identifier, without which the message could not be opened again.
bool Describe(IMessage* message, SmsMessage* sms) {
    SizedSPropTagArray(6, tags) = {6,
                                   {PR_ENTRYID, PR_SUBJECT_W, PR_BODY_W, PR_SENDER_EMAIL_ADDRESS_W,
                                    PR_MESSAGE_FLAGS, PR_MESSAGE_DELIVERY_TIME}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    const HRESULT got =
        message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count, &values);
    // MAPI_W_ERRORS_RETURNED only means that some properties are missing, so it is accepted and
    // each value is checked by its tag. The values come in the order of the tags, which the
    // indexes below rely on.
    if ((got != S_OK && got != MAPI_W_ERRORS_RETURNED) || values == nullptr || count != 6) {
        MAPIFreeBuffer(values);
        return false;
    }
    if (values[0].ulPropTag == PR_ENTRYID) {
        const SBinary& bin = values[0].Value.bin;
        // Copied, since the buffer behind it is freed below.
        sms->id.assign(bin.lpb, bin.lpb + bin.cb);
    }
    const std::u16string subject = TextValue(values[1], PR_SUBJECT_W);
    const std::u16string body = TextValue(values[2], PR_BODY_W);
    // Where this generation keeps the text; a message written elsewhere may hold it in the other.
    sms->text = TextInBody() ? (body.empty() ? subject : body) : (subject.empty() ? body : subject);
    sms->sender = TextValue(values[3], PR_SENDER_EMAIL_ADDRESS_W);
    // Without flags a message counts as read.
    sms->read = values[4].ulPropTag != PR_MESSAGE_FLAGS || (values[4].Value.ul & MSGFLAG_READ);
    // Without a delivery time the field stays zero, which puts the message last in a list sorted
    // newest first.
    if (values[5].ulPropTag == PR_MESSAGE_DELIVERY_TIME) sms->time = values[5].Value.ft;
    MAPIFreeBuffer(values);
    sms->recipients = Recipients(message);
    return !sms->id.empty();
}

// Collects all identifiers before any message is touched, so EmptySmsFolder can delete without
// changing a table that is still being read.
std::vector<EntryId> EntryIds(IMAPIFolder* folder) {
    std::vector<EntryId> ids;
    IMAPITable* raw = nullptr;
    if (folder->GetContentsTable(0, &raw) != S_OK) return ids;
    Held<IMAPITable> table(raw);
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    // With a single column set, the identifier is at lpProps[0] in each row.
    if (table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0) != S_OK) return ids;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (table->QueryRows(32, 0, &rows) != S_OK) return ids;
        const ULONG got = rows->cRows;
        for (ULONG i = 0; i < got; ++i) {
            const SPropValue& value = rows->aRow[i].lpProps[0];
            if (value.ulPropTag == PR_ENTRYID) {
                ids.emplace_back(value.Value.bin.lpb, value.Value.bin.lpb + value.Value.bin.cb);
            }
        }
        FreeProws(rows);
        if (got == 0) return ids;
    }
}

// The result points to `binary`, and that to the bytes of `id`; both must live until the MAPI call
// has returned.
ENTRYLIST OneEntry(const EntryId& id, SBinary* binary) {
    binary->cb = static_cast<ULONG>(id.size());
    binary->lpb = const_cast<BYTE*>(id.data());
    return ENTRYLIST{1, binary};
}

bool Later(const SmsMessage& a, const SmsMessage& b) {
    // Strictly greater puts the newest first and treats equal times as equal, so the stable sort
    // keeps those in table order.
    return CompareFileTime(&a.time, &b.time) > 0;
}

// The recipient rows of a draft: address, display name, type SMS, To.
bool WriteRecipients(IMessage* message, const std::vector<std::u16string>& recipients) {
    std::vector<std::vector<SPropValue>> rows(recipients.size());
    // The entries point into `rows`, and those into `recipients`. Both vectors get their full size
    // here, so nothing moves before ModifyRecipients returns.
    std::vector<ADRENTRY> entries(recipients.size());
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        auto* address = const_cast<LPWSTR>(recipients[i].c_str());
        rows[i].resize(4);
        rows[i][0].ulPropTag = PR_EMAIL_ADDRESS_W;
        rows[i][0].Value.lpszW = address;
        rows[i][1].ulPropTag = PR_DISPLAY_NAME_W;
        // The address also serves as the display name.
        rows[i][1].Value.lpszW = address;
        rows[i][2].ulPropTag = PR_ADDRTYPE_W;
        rows[i][2].Value.lpszW = const_cast<LPWSTR>(u"SMS");
        rows[i][3].ulPropTag = PR_RECIPIENT_TYPE;
        rows[i][3].Value.ul = MAPI_TO;
        // The 4 must match the number of properties filled in above.
        entries[i] = ADRENTRY{0, 4, rows[i].data()};
    }
    // ADRLIST holds its entries inline: build one of the right size.
    std::vector<BYTE> storage(CbNewADRLIST(std::max<std::size_t>(1, entries.size())));
    auto* list = reinterpret_cast<ADRLIST*>(storage.data());
    // The storage has room for at least one entry, but the count stays exact: with no recipients
    // it is 0.
    list->cEntries = static_cast<ULONG>(entries.size());
    std::copy(entries.begin(), entries.end(), list->aEntries);
    // With flags 0 the list replaces the message's whole recipient table, so a recipient removed
    // from an existing draft does not remain.
    return message->ModifyRecipients(0, list) == S_OK;
}

// Sets both properties each time, so that a draft saved again does not keep old text in the one
// this device does not use.
bool WriteText(IMessage* message, const std::u16string& text) {
    SPropValue values[2]{};
    values[0].ulPropTag = PR_SUBJECT_W;
    values[0].Value.lpszW = const_cast<LPWSTR>(TextInBody() ? u"" : text.c_str());
    values[1].ulPropTag = PR_BODY_W;
    values[1].Value.lpszW = const_cast<LPWSTR>(TextInBody() ? text.c_str() : u"");
    return message->SetProps(2, values, nullptr) == S_OK;
}

// Call it after SaveChanges: a new message may have no entry identifier before that.
std::optional<EntryId> SavedId(IMessage* message) {
    SizedSPropTagArray(1, tags) = {1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    std::optional<EntryId> id;
    if (message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count,
                          &values) == S_OK &&
        count == 1 && values[0].ulPropTag == PR_ENTRYID) {
        id = EntryId(values[0].Value.bin.lpb, values[0].Value.bin.lpb + values[0].Value.bin.cb);
    }
    MAPIFreeBuffer(values);
    return id;
}

}  // namespace

bool OpenSmsStore() {
    // Calling it again while logged on changes nothing.
    if (logon.store != nullptr) return true;
    if (LogonSmsStore(&logon)) return true;
    // A logon can fail part way, so whatever it obtained is given to LogoffSmsStore before the
    // failure is reported.
    LogoffSmsStore(&logon);
    return false;
}

void CloseSmsStore() {
    if (logon.session != nullptr) LogoffSmsStore(&logon);
}

// Borrowed: no reference is added, so callers must not release it. Null while not logged on.
IMsgStore* SmsStore() {
    return logon.store;
}

std::vector<SmsMessage> ListSmsFolder(SmsFolder folder) {
    std::vector<SmsMessage> messages;
    Held<IMAPIFolder> opened = OpenFolder(folder);
    if (!opened) return messages;
    for (const EntryId& id : EntryIds(opened.object)) {
        Held<IMessage> message(OpenMessage(opened.object, id));
        SmsMessage sms;
        sms.folder = folder;
        // A message that cannot be opened or described is left out, and the rest are still listed.
        if (message && Describe(message.object, &sms)) messages.push_back(std::move(sms));
    }
    std::stable_sort(messages.begin(), messages.end(), Later);
    return messages;
}

std::optional<SmsMessage> ReadSms(SmsFolder folder, const EntryId& id) {
    Held<IMAPIFolder> opened = OpenFolder(folder);
    if (!opened) return std::nullopt;
    Held<IMessage> message(OpenMessage(opened.object, id));
    SmsMessage sms;
    sms.folder = folder;
    if (!message || !Describe(message.object, &sms)) return std::nullopt;
    return sms;
}

bool MarkSmsRead(SmsFolder folder, const EntryId& id) {
    Held<IMAPIFolder> opened = OpenFolder(folder);
    if (!opened) return false;
    Held<IMessage> message(OpenMessage(opened.object, id));
    return message && message->SetReadFlag(0) == S_OK;
}

bool MoveSms(SmsFolder from, const EntryId& id, SmsFolder to) {
    Held<IMAPIFolder> source = OpenFolder(from);
    Held<IMAPIFolder> target = OpenFolder(to);
    if (!source || !target) return false;
    SBinary binary{};
    ENTRYLIST list = OneEntry(id, &binary);
    // MESSAGE_MOVE is what makes this a move; without it the message would stay in the source
    // folder as well.
    return source->CopyMessages(&list, nullptr, target.object, 0, nullptr, MESSAGE_MOVE) == S_OK;
}

bool DeleteSms(SmsFolder folder, const EntryId& id) {
    Held<IMAPIFolder> opened = OpenFolder(folder);
    if (!opened) return false;
    SBinary binary{};
    ENTRYLIST list = OneEntry(id, &binary);
    return opened->DeleteMessages(&list, 0, nullptr, 0) == S_OK;
}

int EmptySmsFolder(SmsFolder folder) {
    Held<IMAPIFolder> opened = OpenFolder(folder);
    if (!opened) return 0;
    int deleted = 0;
    for (const EntryId& id : EntryIds(opened.object)) {
        SBinary binary{};
        ENTRYLIST list = OneEntry(id, &binary);
        // One call per message, so that a refused one neither stops the others nor is counted.
        if (opened->DeleteMessages(&list, 0, nullptr, 0) == S_OK) ++deleted;
    }
    return deleted;
}

std::optional<EntryId> SaveSmsDraft(const std::optional<EntryId>& existing,
                                    const std::vector<std::u16string>& recipients,
                                    const std::u16string& text) {
    Held<IMAPIFolder> drafts = OpenFolder(SmsFolder::kDrafts);
    if (!drafts) return std::nullopt;
    // A draft that no longer opens gives null here, just like no draft at all, and the next line
    // then creates a new message.
    IMessage* raw = existing ? OpenMessage(drafts.object, *existing) : nullptr;
    if (raw == nullptr && drafts->CreateMessage(nullptr, 0, &raw) != S_OK) return std::nullopt;
    Held<IMessage> message(raw);
    // The changes reach the store only with SaveChanges. If a step before it fails, the message is
    // released unsaved and an existing draft keeps its old content.
    if (!WriteRecipients(message.object, recipients) || !WriteText(message.object, text) ||
        message->SaveChanges(0) != S_OK) {
        return std::nullopt;
    }
    return SavedId(message.object);
}
