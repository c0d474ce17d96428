// The change sink: its COM identity and reference count, the folder lookup, and what each
// notification does — nothing, a recount, or a booked charge.
#include "store/change_sink.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

#include "accounting/counter_record.h"
#include "store/app_context.h"
#include "store/folder_table.h"
#include "store/start_messaging.h"
#include "store/store_session.h"
#include "store_fixture.h"

using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Sends notifications to the change sink that the fake store received at start-up and judges the
// result by the global counter record, the folder table, the saved file and the fake's log of
// store calls. A move into the Outbox from Drafts, or from a folder that counts as Drafts, adds
// the message's charge; a move the other way takes it off; the other moves tried here recount the
// folders and run the billing check. Most tests start messaging on the standard store, place
// messages, notify, check and stop messaging again. The first test alone uses a sink of its own,
// without a store.
const fake::Bytes kDrafts = fake::Id("fld-drafts");
const fake::Bytes kOutbox = fake::Id("fld-outbox");
const fake::Bytes kInbox = fake::Id("fld-inbox");
const fake::Bytes kDeleted = fake::Id("fld-deleted");
const fake::Bytes kSent = fake::Id("fld-sent");
const fake::Bytes kElsewhere = fake::Id("fld-other");
const fake::Bytes kMessageM = fake::Id("msg-m");
const fake::Bytes kTemporaryM = fake::Id("tmp-m");
// No test places a message under this identifier, so a lookup for it fails.
const fake::Bytes kGone = fake::Id("msg-gone");

// Takes the notification by value so that a temporary can be passed in, and hands the sink the
// address of that copy as a batch of one.
ULONG Notify(NOTIFICATION notification) {
    return fake::AdvisedSink()->OnNotify(1, &notification);
}

// A message of 2 GSM segments (161 characters) to 3 recipients: a charge of 6.
fake::Message PricedAtSix(const char* name) {
    // One character more than the 160 that fit a single GSM message, hence two segments; times 3
    // recipients that makes 6.
    fake::Message message = fake::SmsMessage(name, std::u16string(161, u'a'));
    for (int i = 0; i < 3; ++i) message.recipients.push_back(fake::Recipient(u"+15550100"));
    return message;
}

int32_t Today() {
    // Days count from 1 and the array from 0, so the 15th is held in entry 14.
    return counterRecord.dayTotals[counterRecord.day - 1];
}

}  // namespace

TEST(ChangeSinkIdentity, AnswersForItsTwoInterfacesOnly) {
    ChangeSink* sink = new ChangeSink();
    // The creator holds the first reference without calling AddRef, which is why the last Release
    // of this test brings the count to 0.
    EXPECT_EQ(sink->refCount.load(), 1);
    for (const IID* iid : {&IID_IUnknown, &IID_IMAPIAdviseSink}) {
        void* object = nullptr;
        EXPECT_EQ(sink->QueryInterface(*iid, &object), S_OK);
        // Both identifiers must give the same pointer. Each successful query also adds a reference
        // that the caller has to give back, so the count goes from 1 to 2 and back in every round.
        EXPECT_EQ(object, static_cast<IMAPIAdviseSink*>(sink));
        EXPECT_EQ(sink->refCount.load(), 2);
        EXPECT_EQ(sink->Release(), 1u);
    }
    // Starts non-null so that the check below shows the failed query clearing the pointer, as COM
    // requires, and not just leaving it alone.
    void* object = sink;
    EXPECT_EQ(sink->QueryInterface(IID_IStream, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(sink->refCount.load(), 1);
    EXPECT_EQ(sink->AddRef(), 2u);
    EXPECT_EQ(sink->Release(), 1u);
    EXPECT_EQ(sink->Release(), 0u);  // destroyed here; the leak checker sees it go
}

TEST_F(StoreTest, TheStoreHoldsItsOwnReferenceWhileSubscribed) {
    StartOnStandardStore();
    ASSERT_NE(appContext.changeSink, nullptr);
    // One reference belongs to the program and one to the store's subscription.
    EXPECT_EQ(appContext.changeSink->refCount.load(), 2);
    StopMessaging();
    // The store gave its reference back before the program's release destroyed the sink.
    EXPECT_THAT(fake::LogLinesStartingWith("sink released"),
                ::testing::ElementsAre("sink released by the store, count 1"));
}

// Drafts is both the first slot and the answer when nothing matches, so callers cannot tell a real
// Drafts folder from an unknown one. The six bytes of "fld-in" equal the start of "fld-inbox" and
// of no other entry, whereas "fld-" fits all five and the search stops at the first.
TEST_F(StoreTest, FindFolderSlotComparesOverTheNotificationsLength) {
    StartOnStandardStore();
    struct Case {
        fake::Bytes id;
        FolderSlot slot;
    } cases[] = {{kDrafts, Drafts},
                 {kOutbox, Outbox},
                 {kInbox, Inbox},
                 {kDeleted, DeletedItems},
                 {kSent, SentItems},
                 {kElsewhere, Drafts},
                 {fake::Id("fld-in"), Inbox},  // a leading part matches
                 {fake::Id("fld-"), Drafts},   // the first match wins
                 {fake::Bytes(65, 'f'), Drafts},
                 {{}, Drafts}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindFolderSlot(static_cast<ULONG>(c.id.size()), c.id.data()), c.slot)
            << std::string(c.id.begin(), c.id.end());
    }
    StopMessaging();
}

struct IgnoredCase {
    ULONG event;
    ULONG objectType;
};

void PrintTo(const IgnoredCase& c, std::ostream* out) {
    *out << "event " << c.event << ", object type " << c.objectType;
}

class IgnoredNotificationTest : public StoreTest,
                                public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredNotificationTest, ChangesNothingAtAll) {
    // The window is reported open and a priced message waits in the Outbox, so a notification that
    // slipped through the filter would leave a mark: a store call, a changed total or a refresh.
    InstallMainWindowHooks();
    mainWindowOpen = true;
    StartOnStandardStore();
    fake::FolderNamed("Outbox").messages.push_back(PricedAtSix("m"));
    counterRecord.day -= 1;  // a billing check would move the date
    CounterRecord before = counterRecord;

    // Built as a complete send from Drafts to the Outbox; only the event or the object type then
    // makes it one to ignore.
    NOTIFICATION notification =
        MovedNotification(kMessageM, &kOutbox, &kDrafts, GetParam().objectType);
    notification.ulEventType = GetParam().event;
    EXPECT_EQ(Notify(notification), 0u);

    // An empty log means the sink turned the notification away before making any store call, not
    // that it looked and found nothing.
    EXPECT_THAT(fake::Log(), IsEmpty());
    EXPECT_EQ(std::memcmp(&before, &counterRecord, sizeof before), 0);
    EXPECT_EQ(mainWindowRefreshes, 0);
    StopMessaging();
}

// The first five rows have the right object type with the wrong event, the last two the right
// event with the wrong object type, so each half of the filter is tested by itself.
INSTANTIATE_TEST_SUITE_P(Filter, IgnoredNotificationTest,
                         ::testing::Values(IgnoredCase{fnevObjectCreated, MAPI_MESSAGE},
                                           IgnoredCase{fnevObjectDeleted, MAPI_MESSAGE},
                                           IgnoredCase{fnevObjectModified, MAPI_MESSAGE},
                                           IgnoredCase{fnevObjectCopied, MAPI_MESSAGE},
                                           IgnoredCase{fnevNewMail, MAPI_MESSAGE},
                                           IgnoredCase{fnevObjectMoved, MAPI_FOLDER},
                                           IgnoredCase{fnevObjectMoved, MAPI_STORE}));

TEST_F(StoreTest, OnlyTheFirstNotificationOfABatchIsLookedAt) {
    StartOnStandardStore();
    fake::FolderNamed("Outbox").messages.push_back(PricedAtSix("m"));
    NOTIFICATION batch[2] = {MovedNotification(kMessageM, &kOutbox, &kDrafts),
                             MovedNotification(kMessageM, &kOutbox, &kDrafts)};
    // Puts a valid send behind an event that is ignored. If the sink walked the batch, the second
    // entry would book 6.
    batch[0].ulEventType = fnevObjectModified;
    EXPECT_EQ(fake::AdvisedSink()->OnNotify(2, batch), 0u);
    EXPECT_THAT(fake::Log(), IsEmpty());
    EXPECT_EQ(counterRecord.periodTotal, 0);

    // Exchanges only the event types, which brings the valid send to the front; the total of 6
    // shows that this same batch can be booked once its first entry qualifies.
    std::swap(batch[0].ulEventType, batch[1].ulEventType);
    EXPECT_EQ(fake::AdvisedSink()->OnNotify(2, batch), 0u);
    EXPECT_EQ(counterRecord.periodTotal, 6);
    StopMessaging();
}

TEST_F(StoreTest, ASendFromDraftsIsPricedThroughTheOutboxAndBooked) {
    InstallMainWindowHooks();
    mainWindowOpen = true;
    StartOnStandardStore();
    fake::Message message = PricedAtSix("m");
    message.entryId = fake::Id("tmp-m");  // the store reports "msg-m" when asked again
    fake::FolderNamed("Outbox").messages.push_back(message);
    // Not zero, so that the 16 expected below shows the charge of 6 being added to the total and
    // not replacing it.
    counterRecord.lifetimeTotal = 10;

    EXPECT_EQ(Notify(MovedNotification(kTemporaryM, &kOutbox, &kDrafts)), 0u);

    EXPECT_EQ(Today(), 6);
    EXPECT_EQ(counterRecord.periodTotal, 6);
    EXPECT_EQ(counterRecord.lifetimeTotal, 16);
    EXPECT_EQ(mainWindowRefreshes, 1);
    EXPECT_TRUE(std::filesystem::exists(CounterHostPath()));
    EXPECT_EQ(std::filesystem::file_size(CounterHostPath()), 160u);
    // Located through the new folder, then priced by the identifier it reported.
    EXPECT_THAT(fake::LogLinesStartingWith("folder:Outbox OpenEntry"),
                ::testing::ElementsAre("folder:Outbox OpenEntry tmp-m null 10",
                                       "folder:Outbox OpenEntry msg-m null 10"));
    // No recount on this path.
    EXPECT_THAT(fake::LogLinesStartingWith("folder:Outbox GetContentsTable"), IsEmpty());
    EXPECT_THAT(fake::LogLinesStartingWith("contents:"), IsEmpty());
    StopMessaging();
}

// One segment to 5 recipients makes a charge of 5. The day total of 2 and the period total of 4
// are both smaller and stop at 0 instead of going negative, while the lifetime total has room and
// falls from 40 to 35.
TEST_F(StoreTest, AMessageBackFromTheOutboxIsWithdrawnDownToZero) {
    StartOnStandardStore();
    fake::Message message = fake::SmsMessage("m", u"short");
    for (int i = 0; i < 5; ++i) message.recipients.push_back(fake::Recipient(u"+15550100"));
    // The message stands in Drafts because a withdrawal is priced through the folder it has moved
    // to, not the Outbox it left.
    fake::FolderNamed("Drafts").messages.push_back(message);
    counterRecord.dayTotals[counterRecord.day - 1] = 2;
    counterRecord.periodTotal = 4;
    counterRecord.lifetimeTotal = 40;

    Notify(MovedNotification(kMessageM, &kDrafts, &kOutbox));

    EXPECT_EQ(Today(), 0);
    EXPECT_EQ(counterRecord.periodTotal, 0);
    EXPECT_EQ(counterRecord.lifetimeTotal, 35);
    EXPECT_TRUE(std::filesystem::exists(CounterHostPath()));
    StopMessaging();
}

struct OtherFolderCase {
    // A null pointer stands for a notification that carries no such parent identifier.
    const fake::Bytes* newParent;
    const fake::Bytes* oldParent;
    int32_t periodTotal;  // after the move, from 0
};

void PrintTo(const OtherFolderCase& c, std::ostream* out) {
    auto name = [](const fake::Bytes* id) {
        return id == nullptr ? std::string("none") : std::string(id->begin(), id->end());
    };
    *out << name(c.oldParent) << " to " << name(c.newParent);
}

class FolderOutsideTheFiveTest : public StoreTest,
                                 public ::testing::WithParamInterface<OtherFolderCase> {};

TEST_P(FolderOutsideTheFiveTest, CountsAsDrafts) {
    StartOnStandardStore();
    // Both totals start at 6, so the outcomes stay apart: a send gives 12, a withdrawal priced at
    // nothing leaves 6, and one that did find the price would give 0.
    counterRecord.periodTotal = 6;
    counterRecord.lifetimeTotal = 6;
    fake::Message message = PricedAtSix("m");
    fake::FolderNamed("Outbox").messages.push_back(message);
    // A folder outside the five holds its own copy for the withdrawal's pricing.
    fake::CurrentScript().folders.push_back(fake::Folder{"Other", kElsewhere, {message}});
    Notify(MovedNotification(kMessageM, GetParam().newParent, GetParam().oldParent));
    EXPECT_EQ(counterRecord.periodTotal, GetParam().periodTotal);
    StopMessaging();
}

// Only the side that is outside the five folders is replaced by Drafts. A missing old parent is
// treated the same way, so the third row is a send from Drafts and books 6 on top of the 6.
INSTANTIATE_TEST_SUITE_P(
    Moves, FolderOutsideTheFiveTest,
    ::testing::Values(OtherFolderCase{&kOutbox, &kElsewhere, 12},
                      // Withdrawn: priced through the new parent's slot, Drafts, where the
                      // message is not, so the charge is 0 and the totals stay.
                      OtherFolderCase{&kElsewhere, &kOutbox, 6},
                      OtherFolderCase{&kOutbox, nullptr, 12}));

struct RecountCase {
    const char* what;
    const fake::Bytes* newParent;
    const fake::Bytes* oldParent;
};

void PrintTo(const RecountCase& c, std::ostream* out) {
    *out << c.what;
}

class RecountMoveTest : public StoreTest, public ::testing::WithParamInterface<RecountCase> {};

// The messages in Sent Items and Deleted Items carry a price, so booking by mistake would show in
// the totals, and they give the recount something to find.
TEST_P(RecountMoveTest, BooksNothingButRecountsChecksAndRefreshes) {
    InstallMainWindowHooks();
    StartOnStandardStore();
    fake::FolderNamed("Sent").messages.push_back(PricedAtSix("m"));
    fake::FolderNamed("Deleted").messages.push_back(PricedAtSix("n"));
    counterRecord.day -= 1;  // yesterday: the billing check moves the date to today
    // The same move runs twice, first with the window closed and then open. Only the second may
    // refresh, so the running count of refreshes is 0 after the first pass and 1 after the second.
    for (bool open : {false, true}) {
        mainWindowOpen = open;
        // Clears the calls of the start or of the earlier pass, so that the five folder openings
        // expected below, one for each special folder, belong to a single recount.
        fake::ClearLog();
        Notify(MovedNotification(kMessageM, GetParam().newParent, GetParam().oldParent));
        EXPECT_EQ(counterRecord.periodTotal, 0) << GetParam().what;
        EXPECT_EQ(counterRecord.lifetimeTotal, 0) << GetParam().what;
        EXPECT_EQ(counterRecord.day, 15) << GetParam().what;
        EXPECT_THAT(fake::LogLinesStartingWith("store OpenEntry"), SizeIs(5)) << GetParam().what;
        EXPECT_EQ(folderTable.folders[SentItems].totalCount, 1) << GetParam().what;
        EXPECT_EQ(folderTable.folders[DeletedItems].totalCount, 1) << GetParam().what;
        EXPECT_EQ(mainWindowRefreshes, open ? 1 : 0) << GetParam().what;
    }
    StopMessaging();
}

// Outbox to Sent Items is how a finished send ends; treating it as a withdrawal would take back
// the charge just booked. With no parents at all, both sides count as Drafts, which makes it the
// same case as Drafts to Drafts.
INSTANTIATE_TEST_SUITE_P(Moves, RecountMoveTest,
                         ::testing::Values(RecountCase{"Outbox to Sent Items", &kSent, &kOutbox},
                                           RecountCase{"Inbox to Deleted Items", &kDeleted,
                                                       &kInbox},
                                           RecountCase{"Drafts to Drafts", &kDrafts, &kDrafts},
                                           RecountCase{"no parents", nullptr, nullptr}));

TEST_F(StoreTest, AMessageIdentifierLongerThanSixtyFourBytesChangesNothing) {
    StartOnStandardStore();
    // Puts the record a day behind, so that a billing check would change it and be caught by the
    // comparison of all its bytes.
    counterRecord.day -= 1;
    CounterRecord before = counterRecord;
    // One byte over the limit of 64. It is tried with a move that would otherwise book a charge
    // and with one that would otherwise recount, and both must end before any store call.
    fake::Bytes longId(65, 'q');
    Notify(MovedNotification(longId, &kOutbox, &kDrafts));
    Notify(MovedNotification(longId, &kSent, &kOutbox));
    EXPECT_THAT(fake::Log(), IsEmpty());
    EXPECT_EQ(std::memcmp(&before, &counterRecord, sizeof before), 0);
    StopMessaging();
}

TEST_F(StoreTest, AParentIdentifierLongerThanSixtyFourBytesIsNoneOfTheFive) {
    StartOnStandardStore();
    fake::FolderNamed("Outbox").messages.push_back(PricedAtSix("m"));
    // Each starts like a special folder's identifier, but is longer than any the table holds.
    fake::Bytes longOutbox = kOutbox;
    // The longer identifier keeps the real one as its leading bytes. A comparison limited to the
    // length of the stored identifier would take it for the Outbox, and the first move below would
    // book 6.
    longOutbox.resize(80, 0);
    fake::Bytes longSent = kSent;
    longSent.resize(80, 0);
    Notify(MovedNotification(kMessageM, &longOutbox, &kDrafts));
    EXPECT_EQ(counterRecord.periodTotal, 0);  // Drafts to Drafts: a recount
    EXPECT_THAT(fake::LogLinesStartingWith("store OpenEntry"), SizeIs(5));
    Notify(MovedNotification(kMessageM, &kOutbox, &longSent));
    EXPECT_EQ(counterRecord.periodTotal, 6);  // from "elsewhere" into the Outbox: a send
    StopMessaging();
}

// A charge of 0 leaves the total as it was, so the total alone could not show that anything
// happened; the saved file is the evidence that the booking went through to its end.
TEST_F(StoreTest, AnUnreadableCountedMessageBooksAChargeOfZeroAndStillSaves) {
    StartOnStandardStore();
    Notify(MovedNotification(kGone, &kOutbox, &kDrafts));
    EXPECT_EQ(counterRecord.periodTotal, 0);
    EXPECT_TRUE(std::filesystem::exists(CounterHostPath()));
    StopMessaging();
}
