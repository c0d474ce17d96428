// Sessions, stores, folders, messages, tables and streams of the message store.
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "device/mapi_buffers.h"
#include "device/message_store.h"
#include "device/profile.h"
#include "store_fixture.h"

namespace cemapi_test {
namespace {

// Checks the MAPI objects of the message store: return codes, property order, table walks,
// identifiers and reference counts. All cases but the plain logon one take a logged-on store from
// the fixture, make messages through MAPI or the device functions, and often confirm through one
// route what was done through the other. Exact row counts hold because each case has a device of
// its own. Interfaces, row sets and property arrays must be given back within the case, or
// TearDown's counts fail. Several cases use another thread or a sqlite3 handle as a second
// connection that changes or locks the database behind the first.
LPSPropTagArray Tags(void* sized) {
    return reinterpret_cast<LPSPropTagArray>(sized);
}

// Initializations are counted: after two of them and one undo a logon still works, and after the
// second undo it does not. This is a plain TEST because the fixture's logon would otherwise come
// first.
TEST(MapiLogon, NeedsAnInitializationThatWasNotUndone) {
    // Starts as a value that is not null, so the check below shows that a failed logon clears the
    // pointer.
    IMAPISession* session = reinterpret_cast<IMAPISession*>(0x1);
    EXPECT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), MAPI_E_NOT_INITIALIZED);
    EXPECT_EQ(session, nullptr);
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    MAPIUninitialize();
    ASSERT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), S_OK);
    session->Release();
    MAPIUninitialize();
    MAPIUninitialize();  // one too many does not go below zero
    EXPECT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), MAPI_E_NOT_INITIALIZED);
    // Had the extra undo taken the count to -1, this single initialization would only bring it
    // back to zero and the logon would fail.
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    EXPECT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), S_OK);
    session->Release();
    MAPIUninitialize();
    EXPECT_EQ(device::LiveMapiObjects(), 0);
}

// Runs the stores case once per device profile. The base SetUp reads profile_ as its first step,
// so the parameter has to be assigned before calling it.
class StoresTable : public StoreTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        profile_ = GetParam();
        StoreTest::SetUp();
    }
};

TEST_P(StoresTable, ListsTheProfileStoresInOrder) {
    IMAPITable* table = nullptr;
    ASSERT_EQ(session_->GetMsgStoresTable(MAPI_UNICODE, &table), S_OK);
    ULONG count = 0;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    // The expected names come from the active profile, so the case keeps no list of its own and
    // another profile needs only its name in the instantiation below.
    const auto& wanted = device::CurrentProfile().stores;
    ASSERT_EQ(count, wanted.size());
    // The table keeps its position between reads, so each turn gets the next store. The read after
    // the loop relies on this to show that nothing follows the last one.
    for (const auto& name : wanted) {
        LPSRowSet rows = nullptr;
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        ASSERT_EQ(rows->cRows, 1u);
        ASSERT_EQ(rows->aRow[0].cValues, 2u);  // PR_ENTRYID, PR_DISPLAY_NAME_W by default
        EXPECT_EQ(rows->aRow[0].lpProps[0].ulPropTag, PR_ENTRYID);
        EXPECT_LE(rows->aRow[0].lpProps[0].Value.bin.cb, 24u);
        EXPECT_EQ(rows->aRow[0].lpProps[1].ulPropTag, PR_DISPLAY_NAME_W);
        EXPECT_EQ(std::u16string(rows->aRow[0].lpProps[1].Value.lpszW), name);
        FreeProws(rows);
    }
    LPSRowSet rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 0u);
    FreeProws(rows);
    table->Release();
}

INSTANTIATE_TEST_SUITE_P(Profiles, StoresTable,
                         ::testing::Values("smartphone5", "smartphone3", "pocketpc4"));

using StoreObjects = StoreTest;

TEST_F(StoreObjects, FiveSpecialFoldersOpenWithTheirNames) {
    // Pairs the store property that holds a folder's id with the display name the folder itself
    // must report.
    struct Case {
        ULONG tag;
        const char16_t* name;
    } cases[] = {{PR_CE_IPM_DRAFTS_ENTRYID, u"Drafts"},
                 {PR_IPM_OUTBOX_ENTRYID, u"Outbox"},
                 {PR_CE_IPM_INBOX_ENTRYID, u"Inbox"},
                 {PR_IPM_WASTEBASKET_ENTRYID, u"Deleted Items"},
                 {PR_IPM_SENTMAIL_ENTRYID, u"Sent Items"}};
    std::vector<Bytes> ids;
    for (const auto& c : cases) {
        Bytes id = FolderId(c.tag);
        ASSERT_FALSE(id.empty());
        EXPECT_LE(id.size(), 24u);
        // Compares with the ids seen so far, which makes 0 + 1 + 2 + 3 + 4 = 10 comparisons for
        // the five folders, so each pair is covered once.
        for (const auto& other : ids) EXPECT_NE(id, other);
        ids.push_back(id);
        LPUNKNOWN object = nullptr;
        ULONG type = 0;
        // The id makes a full round: read from a store property, opened here, and read again from
        // the folder's own PR_ENTRYID, where the bytes must be the same.
        ASSERT_EQ(
            store_->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()),
                              nullptr, MAPI_BEST_ACCESS, &type, &object),
            S_OK);
        EXPECT_EQ(type, MAPI_FOLDER);
        auto* folder = static_cast<IMAPIFolder*>(object);
        SizedSPropTagArray(2, tags) = {2, {PR_DISPLAY_NAME_W, PR_ENTRYID}};
        ULONG count = 0;
        LPSPropValue values = nullptr;
        ASSERT_EQ(folder->GetProps(Tags(&tags), MAPI_UNICODE, &count, &values), S_OK);
        EXPECT_EQ(std::u16string(values[0].Value.lpszW), c.name);
        EXPECT_EQ(BytesOf(values[1].Value.bin), id);
        MAPIFreeBuffer(values);
        folder->Release();
    }
}

TEST_F(StoreObjects, GetPropsAnswersInOrderAndWarnsOfMissingOnes) {
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"hello");
    IMessage* message = OpenMessage(id);
    ASSERT_NE(message, nullptr);
    // The indexes used below follow the order of this array; 3 and 4 are the two properties that
    // are dropped next.
    SizedSPropTagArray(6, columns) = {
        6,
        {PR_ENTRYID, PR_SUBJECT_W, PR_LAST_MODIFICATION_TIME, PR_MESSAGE_DELIVERY_TIME,
         PR_SENDER_EMAIL_ADDRESS_W, PR_MESSAGE_FLAGS}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    // A new message carries all six.
    ASSERT_EQ(message->GetProps(Tags(&columns), MAPI_UNICODE, &count, &values), S_OK);
    // The same pointer receives the next answer, so this buffer has to be freed before it is
    // overwritten.
    MAPIFreeBuffer(values);
    SizedSPropTagArray(2, dropped) = {2, {PR_MESSAGE_DELIVERY_TIME, PR_SENDER_EMAIL_ADDRESS_W}};
    ASSERT_EQ(message->DeleteProps(Tags(&dropped), nullptr), S_OK);
    // Missing properties do not shorten the answer: all six slots still come back, and only the
    // return code changes to a warning. Code that tests for S_OK alone would miss the four good
    // values.
    ASSERT_EQ(message->GetProps(Tags(&columns), MAPI_UNICODE, &count, &values),
              MAPI_W_ERRORS_RETURNED);
    ASSERT_EQ(count, 6u);
    EXPECT_EQ(values[0].ulPropTag, PR_ENTRYID);
    EXPECT_EQ(BytesOf(values[0].Value.bin), id);
    EXPECT_EQ(values[1].ulPropTag, PR_SUBJECT_W);
    EXPECT_EQ(std::u16string(values[1].Value.lpszW), u"hello");
    EXPECT_EQ(values[2].ulPropTag, PR_LAST_MODIFICATION_TIME);
    EXPECT_NE(values[2].Value.ft.dwHighDateTime, 0u);
    // A slot without a value keeps the property's id but has its type replaced by PT_ERROR, and
    // the value then holds the reason.
    for (int i : {3, 4}) {
        EXPECT_EQ(values[i].ulPropTag, CHANGE_PROP_TYPE(columns.aulPropTag[i], PT_ERROR));
        EXPECT_EQ(values[i].Value.err, MAPI_E_NOT_FOUND);
    }
    EXPECT_EQ(values[5].ulPropTag, PR_MESSAGE_FLAGS);
    // A message made through CreateMessage counts as read from the start, unlike those from
    // ReceiveSms, which later cases find unread.
    EXPECT_EQ(values[5].Value.ul & MSGFLAG_READ, MSGFLAG_READ);
    MAPIFreeBuffer(values);

    // With only present properties asked for, the answer is S_OK again. The tags are swapped
    // compared with the first array, which shows that the order follows the request.
    SizedSPropTagArray(2, present) = {2, {PR_SUBJECT_W, PR_ENTRYID}};
    ASSERT_EQ(message->GetProps(Tags(&present), MAPI_UNICODE, &count, &values), S_OK);
    EXPECT_EQ(values[0].ulPropTag, PR_SUBJECT_W);
    EXPECT_EQ(values[1].ulPropTag, PR_ENTRYID);
    MAPIFreeBuffer(values);
    message->Release();
}

TEST_F(StoreObjects, BodyIsReadAsUtf16BytesThroughAStream) {
    // Eighteen characters of one UTF-16 unit each, so 36 bytes. UTF-8 would take 22, so a stream
    // serving the wrong encoding fails on the length already.
    std::u16string body = u"Zw\u00f6lf Boxk\u00e4mpfer \u20ac";
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"", {}, &body);
    IMessage* message = OpenMessage(id);
    ASSERT_NE(message, nullptr);
    LPUNKNOWN unknown = nullptr;
    ASSERT_EQ(message->OpenProperty(PR_BODY_W, &IID_IStream, 0, 0, &unknown), S_OK);
    auto* stream = static_cast<IStream*>(unknown);
    char16_t buffer[2000] = {};
    ULONG read = 0;
    ASSERT_EQ(stream->Read(buffer, 6, &read), S_OK);  // a short first read, then the rest
    EXPECT_EQ(read, 6u);
    ULONG more = 0;
    ASSERT_EQ(stream->Read(reinterpret_cast<char*>(buffer) + 6, 3998, &more), S_OK);
    // The first read gives 6 bytes and the second the other 30. A second read that began again at
    // the start would bring 36 and make the sum 42.
    EXPECT_EQ(read + more, body.size() * 2);
    // The stream delivers no terminator, as the byte count shows; the string ends correctly
    // because the buffer was zeroed.
    EXPECT_EQ(std::u16string(buffer), body);
    // Reading at the end succeeds with zero bytes, so a caller's loop has to stop on the count and
    // not on the return code.
    ASSERT_EQ(stream->Read(buffer, 10, &more), S_OK);
    EXPECT_EQ(more, 0u);
    stream->Release();

    // Preset to a value that is not null, to show that a refused interface clears the pointer.
    unknown = reinterpret_cast<LPUNKNOWN>(0x1);
    EXPECT_EQ(message->OpenProperty(PR_BODY_W, &IID_IMAPITable, 0, 0, &unknown),
              MAPI_E_INTERFACE_NOT_SUPPORTED);
    EXPECT_EQ(unknown, nullptr);
    message->Release();

    // Opened without MAPI_CREATE, a body that was never set is reported as not found and not as an
    // empty stream.
    Bytes plain = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"no body");
    message = OpenMessage(plain);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->OpenProperty(PR_BODY_W, &IID_IStream, 0, 0, &unknown), MAPI_E_NOT_FOUND);
    EXPECT_EQ(unknown, nullptr);
    message->Release();
}

TEST_F(StoreObjects, WritableStreamSavesTheBody) {
    IMAPIFolder* drafts = OpenFolder(PR_CE_IPM_DRAFTS_ENTRYID);
    IMessage* message = nullptr;
    ASSERT_EQ(drafts->CreateMessage(nullptr, 0, &message), S_OK);
    LPUNKNOWN unknown = nullptr;
    // MAPI_CREATE lets the stream open although the new message has no body yet, and MAPI_MODIFY
    // asks for it to be writable.
    ASSERT_EQ(
        message->OpenProperty(PR_BODY_W, &IID_IStream, 0, MAPI_CREATE | MAPI_MODIFY, &unknown),
        S_OK);
    auto* stream = static_cast<IStream*>(unknown);
    std::u16string text = u"streamed";
    ULONG written = 0;
    // Write counts bytes and not characters: the eight characters of the text are sixteen bytes,
    // and no terminator goes with them.
    ASSERT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size() * 2), &written), S_OK);
    // The stream is committed and released before SaveChanges, so the save finds the whole text in
    // the message.
    EXPECT_EQ(stream->Commit(0), S_OK);
    stream->Release();
    ASSERT_EQ(message->SaveChanges(0), S_OK);
    message->Release();
    drafts->Release();

    // Read back through the device functions and not through the message, which shows that the
    // text reached the store.
    auto records = device::ListSms(device::SmsFolder::kDrafts, nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].body, text);
}

TEST_F(StoreObjects, RecipientTableHasOneRowPerRecipient) {
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"hi", {u"+111", u"+222", u"+333"});
    IMessage* message = OpenMessage(id);
    ASSERT_NE(message, nullptr);
    IMAPITable* table = nullptr;
    ASSERT_EQ(message->GetRecipientTable(MAPI_UNICODE, &table), S_OK);
    std::vector<std::u16string> addresses;
    for (;;) {
        LPSRowSet rows = nullptr;
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        if (rows->cRows != 1) {
            FreeProws(rows);
            break;
        }
        const SRow& row = rows->aRow[0];
        bool typed = false;
        // This walk sets no columns, so it finds the values by tag and relies on no position
        // within the row.
        for (ULONG i = 0; i < row.cValues; ++i) {
            if (row.lpProps[i].ulPropTag == PR_EMAIL_ADDRESS_W) {
                addresses.emplace_back(row.lpProps[i].Value.lpszW);
            }
            if (row.lpProps[i].ulPropTag == PR_RECIPIENT_TYPE) {
                typed = row.lpProps[i].Value.l == static_cast<LONG>(MAPI_TO);
            }
        }
        EXPECT_TRUE(typed);
        FreeProws(rows);
    }
    table->Release();
    EXPECT_EQ(addresses, (std::vector<std::u16string>{u"+111", u"+222", u"+333"}));

    // Remove the middle one by its row id, then save and read back.
    SPropValue rowId{};
    // Row ids count from zero, so 1 names +222. The one-entry lists in this case live on the stack
    // and must not go to FreePadrlist.
    rowId.ulPropTag = PR_ROWID;
    rowId.Value.l = 1;
    ADRLIST list{1, {ADRENTRY{0, 1, &rowId}}};
    ASSERT_EQ(message->ModifyRecipients(MODRECIP_REMOVE, &list), S_OK);
    // The failed removal has to leave the other recipients alone, which the final comparison
    // confirms.
    rowId.Value.l = 7;  // no such row
    EXPECT_EQ(message->ModifyRecipients(MODRECIP_REMOVE, &list), MAPI_E_NOT_FOUND);
    // Change the first (row 0) and add one at the end.
    std::u16string changed = u"+999";
    std::u16string added = u"+444";
    // A change needs the row id to find the recipient and the property to replace. Row 0 is still
    // +111 here, as removing row 1 does not affect it.
    SPropValue modify[2] = {};
    modify[0].ulPropTag = PR_ROWID;
    modify[0].Value.l = 0;
    modify[1].ulPropTag = PR_EMAIL_ADDRESS_W;
    modify[1].Value.lpszW = changed.data();
    ADRLIST modifyList{1, {ADRENTRY{0, 2, modify}}};
    ASSERT_EQ(message->ModifyRecipients(MODRECIP_MODIFY, &modifyList), S_OK);
    // A new recipient carries no row id, and it ends up after the existing ones.
    SPropValue add{};
    add.ulPropTag = PR_EMAIL_ADDRESS_W;
    add.Value.lpszW = added.data();
    ADRLIST addList{1, {ADRENTRY{0, 1, &add}}};
    ASSERT_EQ(message->ModifyRecipients(MODRECIP_ADD, &addList), S_OK);
    // The edits are made on the open message and reach the store with this save. The list goes
    // from +111, +222, +333 to +111, +333, then to +999, +333 and finally to +999, +333, +444.
    ASSERT_EQ(message->SaveChanges(0), S_OK);
    message->Release();
    auto record =
        device::FindSms(device::ListSms(device::SmsFolder::kDrafts, nullptr)[0].number, nullptr);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->recipients, (std::vector<std::u16string>{u"+999", u"+333", u"+444"}));
}

TEST_F(StoreObjects, ContentsTableWalksInOrderAndCounts) {
    std::vector<Bytes> made;
    for (int i = 0; i < 5; ++i) made.push_back(MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"m"));
    // Comparing whole vectors checks two things at once: rows come in the order the messages were
    // made, and there are no extra ones.
    EXPECT_EQ(EntriesOf(PR_CE_IPM_INBOX_ENTRYID), made);
    EXPECT_TRUE(EntriesOf(PR_IPM_OUTBOX_ENTRYID).empty());

    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    IMAPITable* table = nullptr;
    ASSERT_EQ(inbox->GetContentsTable(0, &table), S_OK);
    ULONG count = 0;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 5u);
    LPSRowSet rows = nullptr;
    // Reading three rows leaves the position before row 3, and going back two puts it before row
    // 1. The read after SetColumns must therefore return made[1], which also shows that choosing
    // columns does not move the position.
    ASSERT_EQ(table->QueryRows(3, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 3u);
    FreeProws(rows);
    LONG sought = 0;
    ASSERT_EQ(table->SeekRow(BOOKMARK_CURRENT, -2, &sought), S_OK);
    EXPECT_EQ(sought, -2);
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    ASSERT_EQ(table->SetColumns(Tags(&columns), 0), S_OK);
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(BytesOf(rows->aRow[0].lpProps[0].Value.bin), made[1]);
    FreeProws(rows);
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, &sought), S_OK);
    // Asking for more rows than there are is no error: ten are wanted and the five that exist come
    // back.
    ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 5u);
    FreeProws(rows);
    // A request for zero rows is refused, because an empty row set would look like the end of the
    // table.
    EXPECT_EQ(table->QueryRows(0, 0, &rows), MAPI_E_INVALID_PARAMETER);
    table->Release();
    inbox->Release();
}

TEST_F(StoreObjects, WalkThatDeletesEachRowAsItReadsDeletesThemAll) {
    // Guards against a position kept as a plain row index. With seven messages such a walk would
    // delete the first, third, fifth and seventh, find no row at index 4 and stop with three left.
    for (int i = 0; i < 7; ++i) MakeMessage(PR_IPM_WASTEBASKET_ENTRYID, u"old");
    Bytes other = MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"stays");
    IMAPIFolder* folder = OpenFolder(PR_IPM_WASTEBASKET_ENTRYID);
    IMAPITable* table = nullptr;
    ASSERT_EQ(folder->GetContentsTable(0, &table), S_OK);
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    ASSERT_EQ(table->SetColumns(Tags(&columns), 0), S_OK);
    int deleted = 0;
    for (;;) {
        LPSRowSet rows = nullptr;
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        if (rows->cRows != 1) {
            FreeProws(rows);
            break;
        }
        // The list borrows the id inside the row set, so the rows may be freed only after the
        // deletion.
        ENTRYLIST list{1, &rows->aRow[0].lpProps[0].Value.bin};
        if (folder->DeleteMessages(&list, 0, nullptr, 0) == S_OK) ++deleted;
        FreeProws(rows);
    }
    EXPECT_EQ(deleted, 7);
    // Starts at 99 so that a call which writes nothing cannot pass for a count of zero.
    ULONG count = 99;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 0u);
    table->Release();
    folder->Release();
    // The Inbox message has to survive, which shows that the deletions stayed within the walked
    // folder.
    EXPECT_EQ(EntriesOf(PR_CE_IPM_INBOX_ENTRYID), std::vector<Bytes>{other});
}

TEST_F(StoreObjects, RowsDeletedAheadOfTheWalkAreNotRead) {
    std::vector<Bytes> made;
    for (int i = 0; i < 4; ++i) made.push_back(MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"m"));
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    IMAPITable* table = nullptr;
    ASSERT_EQ(inbox->GetContentsTable(0, &table), S_OK);
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    table->SetColumns(Tags(&columns), 0);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    EXPECT_EQ(BytesOf(rows->aRow[0].lpProps[0].Value.bin), made[0]);
    FreeProws(rows);
    // After one read the walk stands before made[1], so made[2] lies beyond the next row. Any copy
    // of it read in advance must be dropped, leaving made[1] and made[3] to come.
    SBinary third{static_cast<ULONG>(made[2].size()), made[2].data()};
    ENTRYLIST list{1, &third};
    ASSERT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    std::vector<Bytes> rest;
    for (;;) {
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        bool end = rows->cRows != 1;
        if (!end) rest.push_back(BytesOf(rows->aRow[0].lpProps[0].Value.bin));
        FreeProws(rows);
        if (end) break;
    }
    EXPECT_EQ(rest, (std::vector<Bytes>{made[1], made[3]}));
    table->Release();
    inbox->Release();
}

// The walk reads ahead; changes made meanwhile by another connection (here another thread's)
// still show: a row deleted ahead is not read, a row added ahead is.
TEST_F(StoreObjects, AWalkSeesRowsChangedAheadOfItByAnotherConnection) {
    std::vector<Bytes> made;
    for (int i = 0; i < 4; ++i) made.push_back(MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"m"));
    // DeleteSms takes the store's number and not an entry id. The listing has the same order as
    // made, so numbered[2] belongs to made[2].
    std::vector<device::SmsRecord> numbered = device::ListSms(device::SmsFolder::kInbox, nullptr);
    ASSERT_EQ(numbered.size(), 4u);
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    IMAPITable* table = nullptr;
    ASSERT_EQ(inbox->GetContentsTable(0, &table), S_OK);
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    table->SetColumns(Tags(&columns), 0);
    LPSRowSet rows = nullptr;
    // This read starts the walk before the change is made, so rows read ahead at this point are
    // out of date afterwards.
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(BytesOf(rows->aRow[0].lpProps[0].Value.bin), made[0]);
    FreeProws(rows);
    bool changed = false;
    std::thread other([&] {
        changed = device::DeleteSms(numbered[2].number, nullptr) &&
                  device::ReceiveSms(u"+1", u"late", nullptr).has_value();
    });
    // Joined at once: the thread gives the change a connection of its own, and the change is
    // complete before the walk goes on.
    other.join();
    ASSERT_TRUE(changed);
    std::vector<Bytes> rest;
    for (;;) {
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        bool end = rows->cRows != 1;
        if (!end) rest.push_back(BytesOf(rows->aRow[0].lpProps[0].Value.bin));
        FreeProws(rows);
        if (end) break;
    }
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0], made[1]);
    EXPECT_EQ(rest[1], made[3]);
    // The id of the late message is not known beforehand, so it is recognised by not being among
    // the four made earlier.
    EXPECT_EQ(std::count(made.begin(), made.end(), rest[2]), 0);
    table->Release();
    inbox->Release();
}

// Opening the store in a fresh connection (another thread) while another process holds the
// write lock: a store whose schema is complete is read at once.
TEST_F(StoreObjects, ReadingDoesNotWaitForAnotherConnectionsWriteTransaction) {
    MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"m");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((root() / "store.db").c_str(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock right away, without waiting for a first write
    // statement.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Guards listed, released and found while both threads run. The final checks read them without
    // it, which is sound only because the reader has been joined by then.
    std::mutex lock;
    std::condition_variable listedOrTimedOut;
    bool listed = false;
    bool released = false;
    std::size_t found = 0;
    std::thread reader([&] {
        // The listing runs before the mutex is taken. If it held the mutex while blocked, the main
        // thread could not come back from its timed wait to end the transaction.
        std::size_t count = device::ListSms(device::SmsFolder::kInbox, nullptr).size();
        std::lock_guard guard(lock);
        found = count;
        // A listing that finishes only after the lock was given up does not count, so one that had
        // to wait for the writer leaves this false.
        listed = !released;
        if (!released) listedOrTimedOut.notify_all();
    });
    {
        // The write lock is held until the list is done, or for twenty seconds at most.
        std::unique_lock guard(lock);
        // The predicate covers a reader that finishes before the wait begins, as well as spurious
        // wake-ups. After a timeout the COMMIT still follows, so a blocked reader can finish and
        // the join returns.
        listedOrTimedOut.wait_for(guard, std::chrono::seconds(20), [&] { return listed; });
        released = true;
    }
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    reader.join();
    sqlite3_close(writer);
    EXPECT_TRUE(listed) << "the list waited for the writer";
    EXPECT_EQ(found, 1u);
}

// A value the store cannot keep fails the save with the platform's error; nothing is stored
// (a text dropped silently would be a failure reported as success).
TEST_F(StoreObjects, AValueTooLargeToKeepFailsTheSaveAndStoresNothing) {
    IMAPIFolder* drafts = OpenFolder(PR_CE_IPM_DRAFTS_ENTRYID);
    IMessage* message = nullptr;
    ASSERT_EQ(drafts->CreateMessage(nullptr, 0, &message), S_OK);
    std::u16string text(9 * 1024 * 1024, u'x');  // 18 MiB of UTF-16
    SPropValue subject{};
    subject.ulPropTag = PR_SUBJECT_W;
    subject.Value.lpszW = text.data();
    // Setting the value succeeds because it only touches the open message; the size is refused at
    // the save.
    ASSERT_EQ(message->SetProps(1, &subject, nullptr), S_OK);
    EXPECT_EQ(message->SaveChanges(0), MAPI_E_TOO_BIG);
    message->Release();
    drafts->Release();
    // Neither a shortened subject nor a message without one may be left behind in Drafts.
    EXPECT_TRUE(EntriesOf(PR_CE_IPM_DRAFTS_ENTRYID).empty());
    // The same store keeps what fits.
    EXPECT_FALSE(MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"fits").empty());
    EXPECT_EQ(EntriesOf(PR_CE_IPM_DRAFTS_ENTRYID).size(), 1u);
}

TEST_F(StoreObjects, DeleteMessagesReportsWhatIsGone) {
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"x");
    Bytes keep = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"y");
    IMAPIFolder* drafts = OpenFolder(PR_CE_IPM_DRAFTS_ENTRYID);
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    SBinary binary{static_cast<ULONG>(id.size()), id.data()};
    ENTRYLIST list{1, &binary};
    // The message exists, but in Drafts. The Inbox must answer not found and leave it alone, which
    // the successful deletion on the next line depends on.
    EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), MAPI_E_NOT_FOUND);  // not in there
    EXPECT_EQ(drafts->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    EXPECT_EQ(drafts->DeleteMessages(&list, 0, nullptr, 0), MAPI_E_NOT_FOUND);
    SBinary both[2] = {binary, {static_cast<ULONG>(keep.size()), keep.data()}};
    ENTRYLIST pair{2, both};
    // The first id of the pair is already gone and the second is not, so one of two is deleted and
    // the answer is a warning. When nothing at all can be deleted, as in the call before, it is an
    // error.
    EXPECT_EQ(drafts->DeleteMessages(&pair, 0, nullptr, 0), MAPI_W_PARTIAL_COMPLETION);
    EXPECT_TRUE(EntriesOf(PR_CE_IPM_DRAFTS_ENTRYID).empty());
    EXPECT_EQ(OpenMessage(id), nullptr);
    inbox->Release();
    drafts->Release();
}

TEST_F(StoreObjects, OpenEntryRejectsForeignAndUnknownIdentifiers) {
    // Ids that are malformed are told apart from a well-formed one whose message is gone: these
    // give MAPI_E_INVALID_ENTRYID, while the deleted message at the end gives MAPI_E_NOT_FOUND.
    struct Case {
        Bytes id;
        HRESULT expected;
    } cases[] = {
        {Bytes{1, 2, 3}, MAPI_E_INVALID_ENTRYID},
        {Bytes(16, 0), MAPI_E_INVALID_ENTRYID},
        {Bytes{}, MAPI_E_INVALID_ENTRYID},
    };
    Bytes gone = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"x");
    // The message just made is the only one in Drafts, so the first record is that one. Deleting
    // it leaves an id that is correct in form but names nothing.
    ASSERT_EQ(
        device::DeleteSms(device::ListSms(device::SmsFolder::kDrafts, nullptr)[0].number, nullptr),
        true);
    for (auto& c : cases) {
        LPUNKNOWN object = reinterpret_cast<LPUNKNOWN>(0x1);
        ULONG type = 0;
        EXPECT_EQ(store_->OpenEntry(static_cast<ULONG>(c.id.size()),
                                    reinterpret_cast<LPENTRYID>(c.id.data()), nullptr,
                                    MAPI_BEST_ACCESS, &type, &object),
                  c.expected)
            << Hex(c.id);
        EXPECT_EQ(object, nullptr);
    }
    // The helper turns any failure into null, so the exact code needs the direct call that
    // follows.
    EXPECT_EQ(OpenMessage(gone), nullptr);
    LPUNKNOWN object = nullptr;
    ULONG type = 0;
    EXPECT_EQ(
        store_->OpenEntry(static_cast<ULONG>(gone.size()), reinterpret_cast<LPENTRYID>(gone.data()),
                          nullptr, MAPI_BEST_ACCESS, &type, &object),
        MAPI_E_NOT_FOUND);
}

TEST_F(StoreObjects, MoveKeepsTheIdentifierAndCopyMakesANewOne) {
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"travels");
    ASSERT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID), S_OK);
    EXPECT_TRUE(EntriesOf(PR_CE_IPM_DRAFTS_ENTRYID).empty());
    EXPECT_EQ(EntriesOf(PR_IPM_WASTEBASKET_ENTRYID), std::vector<Bytes>{id});
    // Moving it again out of a folder it is no longer in does nothing.
    EXPECT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID), MAPI_E_NOT_FOUND);

    // Flags of zero leave out MESSAGE_MOVE, so the original stays and the same text now exists
    // under two ids.
    ASSERT_EQ(Move(id, PR_IPM_WASTEBASKET_ENTRYID, PR_CE_IPM_INBOX_ENTRYID, 0), S_OK);
    auto copies = EntriesOf(PR_CE_IPM_INBOX_ENTRYID);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], id);
    EXPECT_EQ(EntriesOf(PR_IPM_WASTEBASKET_ENTRYID), std::vector<Bytes>{id});
    IMessage* copy = OpenMessage(copies[0]);
    ASSERT_NE(copy, nullptr);
    SizedSPropTagArray(2, tags) = {2, {PR_SUBJECT_W, PR_PARENT_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    ASSERT_EQ(copy->GetProps(Tags(&tags), MAPI_UNICODE, &count, &values), S_OK);
    EXPECT_EQ(std::u16string(values[0].Value.lpszW), u"travels");
    // The parent has to be the folder the copy lives in, not the one it was copied from.
    EXPECT_EQ(BytesOf(values[1].Value.bin), FolderId(PR_CE_IPM_INBOX_ENTRYID));
    MAPIFreeBuffer(values);
    copy->Release();
}

TEST_F(StoreObjects, ReadFlagsChangeTheUnreadCount) {
    ASSERT_TRUE(device::ReceiveSms(u"+100", u"a", nullptr).has_value());
    ASSERT_TRUE(device::ReceiveSms(u"+100", u"b", nullptr).has_value());
    ASSERT_TRUE(device::ReceiveSms(u"+100", u"c", nullptr).has_value());
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    // Asks the folder afresh on each call. The total must stay at three throughout, since only the
    // read state changes.
    auto unread = [&] {
        SizedSPropTagArray(2, tags) = {2, {PR_CONTENT_COUNT, PR_CONTENT_UNREAD}};
        ULONG count = 0;
        LPSPropValue values = nullptr;
        EXPECT_EQ(inbox->GetProps(Tags(&tags), MAPI_UNICODE, &count, &values), S_OK);
        EXPECT_EQ(values[0].Value.l, 3);
        // Taken out before the buffer that holds it is freed.
        LONG result = values[1].Value.l;
        MAPIFreeBuffer(values);
        return result;
    };
    EXPECT_EQ(unread(), 3);
    auto entries = EntriesOf(PR_CE_IPM_INBOX_ENTRYID);
    IMessage* message = OpenMessage(entries[0]);
    // The folder's unread count follows at once, without a SaveChanges on the message.
    ASSERT_EQ(message->SetReadFlag(0), S_OK);
    EXPECT_EQ(unread(), 2);
    ASSERT_EQ(message->SetReadFlag(CLEAR_READ_FLAG), S_OK);
    EXPECT_EQ(unread(), 3);
    message->Release();
    // A null list stands for the whole folder, so one call takes the unread count from three to
    // zero.
    ASSERT_EQ(inbox->SetReadFlags(nullptr, 0, nullptr, 0), S_OK);
    EXPECT_EQ(unread(), 0);
    inbox->Release();
}

// A walk of the flags alone answers what each message says of its flags, however they came.
TEST_F(StoreObjects, AFlagsWalkAgreesWithEachMessageAfterEveryKindOfChange) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(device::ReceiveSms(u"+100", u"t", nullptr));
    auto entries = EntriesOf(PR_CE_IPM_INBOX_ENTRYID);
    ASSERT_EQ(entries.size(), 6u);
    // Opens a message by its place in entries, so the indexes stay tied to the first listing. A
    // failed assertion in here leaves only the lambda and not the test.
    auto withMessage = [&](std::size_t index, const std::function<void(IMessage*)>& change) {
        IMessage* message = OpenMessage(entries[index]);
        ASSERT_NE(message, nullptr);
        change(message);
        message->Release();
    };
    // Each message gets a history of its own: 0 is marked read, 1 is marked and cleared again, 2
    // has its flags written as a property, 3 has the property deleted, 4 is marked after the
    // folder-wide clear, and 5 sees only that clear.
    withMessage(0, [](IMessage* m) { EXPECT_EQ(m->SetReadFlag(0), S_OK); });
    withMessage(1, [](IMessage* m) {
        EXPECT_EQ(m->SetReadFlag(0), S_OK);
        EXPECT_EQ(m->SetReadFlag(CLEAR_READ_FLAG), S_OK);
    });
    withMessage(2, [](IMessage* m) {
        SPropValue flags{};
        flags.ulPropTag = PR_MESSAGE_FLAGS;
        flags.Value.l = MSGFLAG_READ | MSGFLAG_UNSENT;
        EXPECT_EQ(m->SetProps(1, &flags, nullptr), S_OK);
        EXPECT_EQ(m->SaveChanges(0), S_OK);
    });
    withMessage(3, [](IMessage* m) {
        SizedSPropTagArray(1, gone) = {1, {PR_MESSAGE_FLAGS}};
        EXPECT_EQ(m->DeleteProps(Tags(&gone), nullptr), S_OK);
        EXPECT_EQ(m->SaveChanges(0), S_OK);
    });
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    SBinary copied = {static_cast<ULONG>(entries[2].size()), entries[2].data()};
    ENTRYLIST list = {1, &copied};
    // Copies message 2 into its own folder, which raises the Inbox from six messages to seven and
    // adds a copy of flags that were written as a property.
    ASSERT_EQ(inbox->CopyMessages(&list, nullptr, inbox, 0, nullptr, 0), S_OK);
    // The folder-wide clear comes after the changes to messages 0 to 3 and before the one to
    // message 4, so both orders of folder and single changes occur.
    ASSERT_EQ(inbox->SetReadFlags(nullptr, 0, nullptr, CLEAR_READ_FLAG), S_OK);
    withMessage(4, [](IMessage* m) { EXPECT_EQ(m->SetReadFlag(0), S_OK); });

    IMAPITable* table = nullptr;
    ASSERT_EQ(inbox->GetContentsTable(0, &table), S_OK);
    SizedSPropTagArray(1, columns) = {1, {PR_MESSAGE_FLAGS}};
    ASSERT_EQ(table->SetColumns(Tags(&columns), 0), S_OK);
    ULONG counted = 0;
    ASSERT_EQ(table->GetRowCount(0, &counted), S_OK);
    EXPECT_EQ(counted, 7u);
    ASSERT_TRUE(device::ReceiveSms(u"+100", u"after the count", nullptr));  // seen by the walk
    // EntriesOf walks with a table of its own, so the flags table still stands at its first row.
    // Both have the same order, so each entry pairs with the next flags row. Six received, one
    // copied and one late make eight.
    std::vector<Bytes> walked = EntriesOf(PR_CE_IPM_INBOX_ENTRYID);
    ASSERT_EQ(walked.size(), 8u);
    for (const Bytes& entry : walked) {
        LPSRowSet rows = nullptr;
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        ASSERT_EQ(rows->cRows, 1u);
        const SPropValue& walkedFlags = rows->aRow[0].lpProps[0];
        IMessage* message = OpenMessage(entry);
        ASSERT_NE(message, nullptr);
        ULONG count = 0;
        LPSPropValue own = nullptr;
        // The result is not asserted because it would be a warning for a message whose flags are
        // missing; a count of one is what the comparison needs.
        message->GetProps(Tags(&columns), 0, &count, &own);
        ASSERT_EQ(count, 1u);
        // The tag includes the type, so a message without flags has to be reported in the same way
        // by the row and by the message itself.
        EXPECT_EQ(walkedFlags.ulPropTag, own[0].ulPropTag);
        EXPECT_EQ(walkedFlags.Value.l, own[0].Value.l);
        MAPIFreeBuffer(own);
        message->Release();
        FreeProws(rows);
    }
    LPSRowSet rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 0u);
    FreeProws(rows);
    table->Release();
    inbox->Release();
}

// The flags of the Inbox as a walk with a fresh table reads them, a row at a time.
std::vector<LONG> WalkInboxFlags(IMAPIFolder* inbox) {
    std::vector<LONG> flags;
    IMAPITable* table = nullptr;
    if (inbox->GetContentsTable(0, &table) != S_OK) return flags;
    SizedSPropTagArray(1, columns) = {1, {PR_MESSAGE_FLAGS}};
    ULONG count = 0;
    // The loop ends on an empty read and not on the count. A call that fails leaves the vector
    // short, so the comparison with ListedInboxFlags fails instead of passing unnoticed.
    if (table->SetColumns(Tags(&columns), 0) == S_OK && table->GetRowCount(0, &count) == S_OK) {
        for (;;) {
            LPSRowSet rows = nullptr;
            if (table->QueryRows(1, 0, &rows) != S_OK || rows->cRows != 1) {
                FreeProws(rows);
                break;
            }
            flags.push_back(rows->aRow[0].lpProps[0].Value.l);
            FreeProws(rows);
        }
    }
    table->Release();
    return flags;
}

// The expected side of the comparison: the same flags through the device functions, without a MAPI
// table. They are cast to LONG, the type the rows carry, so the two vectors compare directly.
std::vector<LONG> ListedInboxFlags() {
    std::vector<LONG> flags;
    for (const auto& record : device::ListSms(device::SmsFolder::kInbox, nullptr)) {
        flags.push_back(static_cast<LONG>(record.flags));
    }
    return flags;
}

// A folder's statistics are taken with a fresh table every time, and the rows read by one walk
// may be served to the next: never once the folder has changed, by this connection or another,
// in the walk's first window or a later one (a window holds 1,024 rows).
TEST_F(StoreObjects, AFlagsWalkAfterAnotherSeesWhatChangedInBetween) {
    // 1100 rows fill the first window of 1,024 and leave 76 for the second. Indexes 3 and 5
    // therefore fall into the first window, 1050 and 1060 into the second.
    constexpr int kMessages = 1100;
    for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(device::ReceiveSms(u"+100", u"t", nullptr));
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    // Deletes one message, marks the one after it read and receives a new one, so a row goes, a
    // row changes and a row comes. The listing is taken before the deletion, so index + 1 still
    // names the old neighbour, and the size test keeps that index in range.
    auto change = [](std::size_t index) {
        auto listed = device::ListSms(device::SmsFolder::kInbox, nullptr);
        return listed.size() > index + 1 && device::DeleteSms(listed[index].number, nullptr) &&
               device::MarkSmsRead(listed[index + 1].number, true, nullptr) &&
               device::ReceiveSms(u"+200", u"new", nullptr).has_value();
    };
    // Makes the same change from a thread, which gives it another connection. The join ensures
    // that it is complete before the next walk starts.
    auto byAnother = [&change](std::size_t index) {
        bool changed = false;
        std::thread other([&] { changed = change(index); });
        other.join();
        return changed;
    };
    struct Case {
        const char* who;
        std::size_t index;
        std::function<bool(std::size_t)> run;
    };
    const Case cases[] = {{"this connection, first window", 3, change},
                          {"another connection, first window", 5, byAnother},
                          {"this connection, second window", 1050, change},
                          {"another connection, second window", 1060, byAnother}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // This walk is needed even though it comes before the change: it reads the rows that could
        // wrongly be served again to the walk that follows.
        ASSERT_EQ(WalkInboxFlags(inbox), ListedInboxFlags());
        ASSERT_TRUE(c.run(c.index));
        EXPECT_EQ(WalkInboxFlags(inbox), ListedInboxFlags());
    }
    // Each of the four changes removed one message and added one, so the total is where it began.
    EXPECT_EQ(ListedInboxFlags().size(), static_cast<std::size_t>(kMessages));
    inbox->Release();
}

// The store's write-ahead log is copied back into the database as it grows, so that it starts
// afresh instead of growing with every write.
TEST_F(StoreObjects, TheLogStaysBoundedUnderManyWrites) {
    const auto log = root() / "store.db-wal";
    constexpr int kMessages = 1500;
    for (int i = 0; i < kMessages; ++i) {
        ASSERT_TRUE(device::ReceiveSms(u"+100", u"a message among many", nullptr));
    }
    std::error_code error;
    // Measured while the store is open, because SQLite normally deletes the log when the last
    // connection closes.
    const auto size = std::filesystem::file_size(log, error);
    ASSERT_FALSE(error);
    // 12 MiB over 1500 messages is about 8,388 bytes each. A log that kept three pages of 4,096
    // bytes for every message would already be past the limit.
    EXPECT_LT(size, std::uintmax_t{12} * 1024 * 1024);
}

// Each folder's row count is kept as messages come, move, are copied and go.
TEST_F(StoreObjects, RowCountsFollowEveryWayMessagesComeAndGo) {
    // Drafts starts with four and loses one to the move, so three remain. The Inbox gains one
    // received message and one copy. Deleted Items gains the moved message and loses it again.
    std::vector<Bytes> drafts;
    for (int i = 0; i < 4; ++i) drafts.push_back(MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"d"));
    ASSERT_TRUE(device::ReceiveSms(u"+100", u"in", nullptr));
    ASSERT_EQ(Move(drafts[0], PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID), S_OK);
    ASSERT_EQ(Move(drafts[1], PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID, 0), S_OK);
    IMAPIFolder* deleted = OpenFolder(PR_IPM_WASTEBASKET_ENTRYID);
    SBinary gone = {static_cast<ULONG>(drafts[0].size()), drafts[0].data()};
    ENTRYLIST list = {1, &gone};
    ASSERT_EQ(deleted->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    deleted->Release();
    const ULONG folders[] = {PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID,
                             PR_IPM_OUTBOX_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID,
                             PR_IPM_SENTMAIL_ENTRYID};
    const ULONG expected[] = {3, 2, 0, 0, 0};  // the copy to the Inbox left its original
    for (std::size_t i = 0; i < std::size(folders); ++i) {
        SCOPED_TRACE(i);
        IMAPIFolder* folder = OpenFolder(folders[i]);
        IMAPITable* table = nullptr;
        ASSERT_EQ(folder->GetContentsTable(0, &table), S_OK);
        ULONG count = 99;
        ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
        EXPECT_EQ(count, expected[i]);
        // Holds the kept count against the rows a full walk finds, so a count that drifts away
        // from the contents is noticed.
        EXPECT_EQ(count, EntriesOf(folders[i]).size());
        table->Release();
        folder->Release();
    }
}

TEST_F(StoreObjects, SetPropsRefusesComputedAndUnsupportedValues) {
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"x");
    IMessage* message = OpenMessage(id);
    // Three kinds of value: one the store works out itself, one of a type it does not keep, and an
    // ordinary text. The first two must be refused without costing the third.
    SPropValue values[3] = {};
    values[0].ulPropTag = PR_ENTRYID;
    values[1].ulPropTag = PROP_TAG(PT_DOUBLE, 0x6001);
    values[2].ulPropTag = PR_SENDER_EMAIL_ADDRESS_W;
    std::u16string sender = u"+49";
    values[2].Value.lpszW = sender.data();
    LPSPropProblemArray problems = nullptr;
    // Refused values do not fail the call. They are listed in the problem array by their index in
    // values, so a caller that passes null for it cannot learn of them from the return code.
    ASSERT_EQ(message->SetProps(3, values, &problems), S_OK);
    ASSERT_NE(problems, nullptr);
    ASSERT_EQ(problems->cProblem, 2u);
    EXPECT_EQ(problems->aProblem[0].ulIndex, 0u);
    EXPECT_EQ(problems->aProblem[1].ulIndex, 1u);
    MAPIFreeBuffer(problems);
    ASSERT_EQ(message->SaveChanges(0), S_OK);
    message->Release();
    auto records = device::ListSms(device::SmsFolder::kDrafts, nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sender, sender);
    // The subject from MakeMessage has to survive a save that followed refused values.
    EXPECT_EQ(records[0].subject, u"x");
}

// A read the database fails is the call's failure, never an empty answer: each case sets one
// table aside (renamed by another connection, so every statement on it fails), makes the call,
// and makes it again once the table is back.
TEST_F(StoreObjects, AReadTheStoreFailsFailsTheCall) {
    Bytes made = MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"m", {u"+100"});
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    IMAPITable* table = nullptr;
    ASSERT_EQ(inbox->GetContentsTable(0, &table), S_OK);
    // This and the following lambdas each make one call and hand back its result, freeing whatever
    // came with it. They can therefore run twice, once with a table set aside and once with it
    // restored.
    auto openEntry = [&] {
        LPUNKNOWN object = nullptr;
        ULONG type = 0;
        Bytes id = made;
        HRESULT hr =
            store_->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()),
                              nullptr, MAPI_BEST_ACCESS, &type, &object);
        if (object != nullptr) object->Release();
        return hr;
    };
    auto rowCount = [&] {
        ULONG count = 0;
        return table->GetRowCount(0, &count);
    };
    auto seek = [&] {
        LONG sought = 0;
        HRESULT hr = table->SeekRow(BOOKMARK_BEGINNING, 1, &sought);
        // Puts the position back at the start without looking at the result, so later cases do not
        // depend on where this one left the shared table.
        table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr);
        return hr;
    };
    auto seekBack = [&] {
        LONG sought = 0;
        return table->SeekRow(BOOKMARK_END, -1, &sought);
    };
    auto position = [&] {
        ULONG row = 0;
        ULONG numerator = 0;
        ULONG denominator = 0;
        return table->QueryPosition(&row, &numerator, &denominator);
    };
    auto folderCount = [&] {
        SizedSPropTagArray(1, tags) = {1, {PR_CONTENT_COUNT}};
        ULONG count = 0;
        LPSPropValue values = nullptr;
        HRESULT hr = inbox->GetProps(Tags(&tags), MAPI_UNICODE, &count, &values);
        MAPIFreeBuffer(values);
        return hr;
    };
    auto markAllRead = [&] { return inbox->SetReadFlags(nullptr, 0, nullptr, 0); };
    auto listSms = [&] {
        std::string error;
        auto listed = device::ListSms(device::SmsFolder::kInbox, &error);
        // ListSms reports failure through a string, which is mapped here to the codes the other
        // calls return. S_OK needs both the one message made above and no error text.
        return listed.size() == 1 && error.empty() ? S_OK : MAPI_E_CALL_FAILED;
    };
    // Names the table to set aside, the call for the trace, and the call itself. OpenEntry is
    // listed with three tables because losing any one of them must fail it.
    struct Case {
        const char* table;
        const char* call;
        std::function<HRESULT()> run;
    };
    const Case cases[] = {
        {"messages", "OpenEntry", openEntry},      {"props", "OpenEntry", openEntry},
        {"recipients", "OpenEntry", openEntry},    {"folders", "GetRowCount", rowCount},
        {"messages", "SeekRow forward", seek},     {"messages", "SeekRow back", seekBack},
        {"messages", "QueryPosition", position},   {"props", "folder GetProps", folderCount},
        {"messages", "SetReadFlags", markAllRead}, {"messages", "ListSms", listSms},
        {"recipients", "ListSms", listSms},
    };
    // The renames go through a handle of their own, so the store's connection comes upon a schema
    // change that it did not make.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((root() / "store.db").c_str(), &other), SQLITE_OK);
    auto exec = [&](const std::string& sql) {
        return sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " without " + c.table);
        // SQL does not allow a table name as a bound parameter, so it is joined into the
        // statement; the names come from the fixed list above.
        ASSERT_EQ(exec(std::string("ALTER TABLE ") + c.table + " RENAME TO aside"), SQLITE_OK);
        EXPECT_EQ(c.run(), MAPI_E_CALL_FAILED);
        // Asserted because the later cases need the table back. The second run uses the same
        // folder and table objects, which shows that a failed read does not spoil them.
        ASSERT_EQ(exec(std::string("ALTER TABLE aside RENAME TO ") + c.table), SQLITE_OK);
        EXPECT_EQ(c.run(), S_OK);
    }
    sqlite3_close(other);
    table->Release();
    inbox->Release();
}

TEST_F(StoreObjects, ObjectsKeepTheSessionAlive) {
    IMAPIFolder* drafts = OpenFolder(PR_CE_IPM_DRAFTS_ENTRYID);
    store_->Release();
    // Cleared, as is session_ below, so that TearDown does not release either a second time.
    store_ = nullptr;
    ASSERT_EQ(session_->Logoff(0, 0, 0), S_OK);
    session_->Release();
    session_ = nullptr;
    // The folder is the only interface the case still holds, yet it must go on working. The count
    // of zero at the end shows that releasing the last interfaces also frees what they kept alive.
    EXPECT_GT(device::LiveMapiObjects(), 0);
    IMAPITable* table = nullptr;
    ASSERT_EQ(drafts->GetContentsTable(0, &table), S_OK);
    ULONG count = 99;
    EXPECT_EQ(table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 0u);
    table->Release();
    drafts->Release();
    EXPECT_EQ(device::LiveMapiObjects(), 0);
}

}  // namespace
}  // namespace cemapi_test
