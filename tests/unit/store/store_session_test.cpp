// The message store session: the start sequence, the choice of the SMS store by platform code,
// the folder identifiers, and the ordered shut-down on every way out.
#include "store/store_session.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "store/app_context.h"
#include "store/change_sink.h"
#include "store/folder_table.h"
#include "store/start_messaging.h"
#include "store_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Writes a property tag as the fake's log shows it, eight upper-case hexadecimal digits with
// leading zeros; the Drafts tag becomes "81040102".
std::string Tag8(ULONG tag) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(tag));
    return text;
}

// Builds the log lines of one folder's recount, from reading its identifier to releasing it, for a
// folder that holds the given number of messages.
std::vector<std::string> RecountLines(const std::string& folder, ULONG tag, const std::string& id,
                                      int rows) {
    std::vector<std::string> lines = {
        "store GetProps " + Tag8(tag) + " 80000000", "store OpenEntry " + id + " null 10",
        "folder:" + folder + " GetContentsTable 0", "contents:" + folder + " SetColumns 0E070003 0",
        "contents:" + folder + " GetRowCount 0"};
    // The loop runs once more than there are rows, because the read that finds nothing is what
    // ends the recount: an empty folder takes 1 read, and one message takes 2.
    for (int i = 0; i <= rows; ++i) lines.push_back("contents:" + folder + " QueryRows 1 0");
    lines.push_back("contents:" + folder + " Release");
    lines.push_back("folder:" + folder + " Release");
    return lines;
}

// The order matters: the subscription ends while the store is still open, the store goes before
// the session it came from, and MAPI is shut down last. The count of 1 after the store lets go of
// the sink is the program's own reference.
const std::vector<std::string> kShutDown = {
    "store Unadvise 7", "sink released by the store, count 1",
    "store Release",    "session Logoff 0 0 0",
    "session Release",  "MAPIUninitialize"};

}  // namespace

TEST_F(StoreTest, StartMessagingRunsTheWholeSequenceInOrderAndStopUndoesIt) {
    // The second stores row is the one opened, so two rows are read. The five GetProps calls at
    // the end load all folder identifiers before the first recount begins, and each recount then
    // reads its identifier once more.
    std::vector<std::string> expected = {"MAPIInitialize null",
                                         "MAPILogonEx 0 null null 0",
                                         "session GetMsgStoresTable 80000000",
                                         "stores SetColumns 0FFF0102,3001001F 0",
                                         "stores QueryRows 1 0",
                                         "stores QueryRows 1 0",
                                         "session OpenEntry store-sms null 10",
                                         "stores Release",
                                         "store Advise null 3C",
                                         "store GetProps 81040102 80000000",
                                         "store GetProps 35E20102 80000000",
                                         "store GetProps 81060102 80000000",
                                         "store GetProps 35E30102 80000000",
                                         "store GetProps 35E40102 80000000"};
    // The order has to match that of the folder slots, since the recounts are appended to the
    // expected log in this order.
    const struct {
        const char* name;
        ULONG tag;
        const char* id;
    } folders[] = {{"Drafts", PR_CE_IPM_DRAFTS_ENTRYID, "fld-drafts"},
                   {"Outbox", PR_IPM_OUTBOX_ENTRYID, "fld-outbox"},
                   {"Inbox", PR_CE_IPM_INBOX_ENTRYID, "fld-inbox"},
                   {"Deleted", PR_IPM_WASTEBASKET_ENTRYID, "fld-deleted"},
                   {"Sent", PR_IPM_SENTMAIL_ENTRYID, "fld-sent"}};
    // A single unread message makes the Inbox differ from the empty folders: its recount has one
    // more read, and both its counts become 1.
    fake::FolderNamed("Inbox").messages.push_back(fake::SmsMessage("a", u"hi", 0));
    for (const auto& folder : folders) {
        auto lines = RecountLines(folder.name, folder.tag, folder.id,
                                  std::string(folder.name) == "Inbox" ? 1 : 0);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }

    ASSERT_TRUE(StartMessaging());
    EXPECT_THAT(fake::Log(), ElementsAreArray(expected));
    EXPECT_NE(appContext.changeSink, nullptr);
    // The sink subscribed at the store must be the very object the program holds, not a second
    // one.
    EXPECT_EQ(fake::AdvisedSink(), appContext.changeSink);
    EXPECT_EQ(storeSession.connection, 7u);
    EXPECT_EQ(folderTable.folders[Inbox].totalCount, 1);
    EXPECT_EQ(folderTable.folders[Inbox].unreadCount, 1);

    // Without clearing, the log would still hold the start sequence and could not be compared with
    // kShutDown alone.
    fake::ClearLog();
    EXPECT_TRUE(StopMessaging());
    EXPECT_THAT(fake::Log(), ElementsAreArray(kShutDown));
}

struct StoreChoice {
    const char* profile;
    std::vector<std::u16string> names;  // rows of the stores table, in order
    int opened;                         // 1-based row opened, 0 for none
    // Equals the opened row when one matches, because reading stops there. Without a match it is
    // the number of rows plus 1, as the last read finds the end of the table: two unsuitable rows
    // take 3 reads.
    int rowsRead;                       // QueryRows calls made
};

void PrintTo(const StoreChoice& choice, std::ostream* out) {
    *out << choice.profile << " with " << choice.names.size() << " stores";
}

class StoreChoiceTest : public StoreTest, public ::testing::WithParamInterface<StoreChoice> {};

TEST_P(StoreChoiceTest, OpensTheFirstRowOfTheSoughtNameAndReadsNoFurther) {
    const StoreChoice& choice = GetParam();
    // Replaces the profile chosen in SetUp, because OpenSmsStore picks the sought name by platform
    // code.
    UseProfile(choice.profile);
    fake::Script& script = fake::CurrentScript();
    script.storeRows.clear();
    // Identifiers are numbered from 1, so the "session OpenEntry" line in the log tells directly
    // which row was chosen.
    for (size_t i = 0; i < choice.names.size(); ++i)
        script.storeRows.push_back(
            {choice.names[i], false, fake::Id("row" + std::to_string(i + 1))});

    // Only the session is opened, not the whole start, so the log ends with the search and no sink
    // or folder takes part.
    ASSERT_TRUE(OpenSession());
    EXPECT_EQ(OpenSmsStore(storeSession.session), choice.opened != 0);

    EXPECT_EQ(fake::LogLinesStartingWith("stores QueryRows").size(), size_t(choice.rowsRead));
    std::vector<std::string> opens = fake::LogLinesStartingWith("session OpenEntry");
    if (choice.opened == 0) {
        EXPECT_THAT(opens, IsEmpty());
        EXPECT_EQ(storeSession.store, nullptr);
    } else {
        EXPECT_THAT(opens, ElementsAre("session OpenEntry row" + std::to_string(choice.opened) +
                                       " null 10"));
        EXPECT_NE(storeSession.store, nullptr);
    }
    // The stores table is released as the last step, whether or not a store was found.
    EXPECT_EQ(fake::Log().back(), "stores Release");
    StopMessaging();
}

INSTANTIATE_TEST_SUITE_P(
    ByPlatformCode, StoreChoiceTest,
    ::testing::Values(
        // 31: the lower-case "sms" in the third row; the fourth row is never read.
        StoreChoice{"smartphone4", {u"ActiveSync", u"Outlook", u"sms", u"SMS"}, 3, 3},
        // 21: only ".DEFAULT", whatever the case, and never "SMS".
        StoreChoice{"smartphone3", {u"SMS", u".default", u"x"}, 2, 2},
        StoreChoice{"smartphone3", {u"SMS", u"ActiveSync"}, 0, 3},
        // Every other code, 0 included: only "SMS".
        StoreChoice{"smartphone5", {u".DEFAULT", u"SMS"}, 2, 2},
        StoreChoice{"pocketpc4", {u".DEFAULT", u"SMS"}, 2, 2},
        StoreChoice{"pocketpc5", {u".DEFAULT", u"SMS"}, 2, 2},
        StoreChoice{"unknown", {u".DEFAULT", u"SMS"}, 2, 2},
        StoreChoice{"smartphone5", {u".DEFAULT"}, 0, 2},
        // The whole name counts.
        StoreChoice{"smartphone5", {u"SMS ", u"SMSX", u"SM", u"SMS"}, 4, 4},
        StoreChoice{"smartphone5", {}, 0, 1}));

// The row marked true carries an error in place of its name. It must neither match nor end the
// search, so the second row is opened.
TEST_F(StoreTest, AStoreWhoseNameIsAnErrorValueIsPassedOver) {
    fake::CurrentScript().storeRows = {{u"", true, fake::Id("broken")},
                                       {u"SMS", false, fake::Id("good")}};
    ASSERT_TRUE(OpenSession());
    EXPECT_TRUE(OpenSmsStore(storeSession.session));
    EXPECT_THAT(fake::LogLinesStartingWith("session OpenEntry"),
                ElementsAre("session OpenEntry good null 10"));
    StopMessaging();
}

TEST_F(StoreTest, NoStoreOfTheSoughtNameFailsTheStartWithoutASink) {
    fake::CurrentScript().storeRows = {{u"ActiveSync", false, fake::Id("a")}};
    EXPECT_FALSE(StartMessaging());
    // The blank at the end of the prefix matters: it leaves out the "stores ..." lines of the
    // table and matches only calls on an opened store.
    EXPECT_THAT(fake::LogLinesStartingWith("store "), IsEmpty());
    EXPECT_EQ(appContext.changeSink, nullptr);
    const std::vector<std::string>& log = fake::Log();
    // Guards the next check, which steps back four entries from the end of the log.
    ASSERT_GE(log.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(log.end() - 4, log.end()),
                ElementsAre("stores Release", "session Logoff 0 0 0", "session Release",
                            "MAPIUninitialize"));
}

TEST_F(StoreTest, FailedAdviseStillUnadvisesThenReleasesStoreThenSinkThenLogsOff) {
    // No connection number is obtained, so the shut-down runs with connection 0 while the program
    // already holds a sink and an open store.
    fake::Fail("store Advise");
    // The sink's count as each call is made; -1 once the program holds no sink.
    std::vector<std::pair<std::string, LONG>> sinkCounts;
    // The observer sees the sink's reference count at the moment of each call, which the log alone
    // does not record. It refers to a local vector and is therefore removed right after the start.
    fake::SetCallObserver([&sinkCounts](const std::string& line) {
        ChangeSink* sink = appContext.changeSink;
        sinkCounts.emplace_back(line, sink == nullptr ? -1 : sink->refCount.load());
    });
    EXPECT_FALSE(StartMessaging());
    fake::SetCallObserver(nullptr);
    auto countAt = [&sinkCounts](const std::string& line) {
        for (const auto& [seen, count] : sinkCounts)
            if (seen == line) return count;
        // -2 means that the line was never logged, as distinct from -1 for no sink. It is written
        // as LONG because both returns of the lambda must have the same type.
        return LONG{-2};
    };
    // Unadvise is called even though the subscription failed. The count of 1 shows that the store
    // kept no reference and only the program's own is left.
    EXPECT_EQ(countAt("store Unadvise 0"), 1);
    EXPECT_EQ(countAt("store Release"), 1);          // the store goes first, the sink still held
    EXPECT_EQ(countAt("session Logoff 0 0 0"), -1);  // then the sink is released: count 1 to 0
    EXPECT_EQ(storeSession.connection, 0u);
    const std::vector<std::string>& log = fake::Log();
    auto advise = std::find(log.begin(), log.end(), "store Advise null 3C");
    // The range compared below starts one past this entry, so it must exist.
    ASSERT_NE(advise, log.end());
    // The program's release of the sink is its last: the leak checker of the test run proves
    // that it was destroyed.
    EXPECT_THAT(std::vector<std::string>(advise + 1, log.end()),
                ElementsAre("store Unadvise 0", "store Release", "session Logoff 0 0 0",
                            "session Release", "MAPIUninitialize"));
    EXPECT_EQ(appContext.changeSink, nullptr);
    EXPECT_EQ(storeSession.store, nullptr);
}

// The first of the three stops is the one the failing start makes itself. The store, session and
// sink are gone after it, so the later stops skip their steps, while MAPIUninitialize runs on each
// stop.
TEST_F(StoreTest, StopMessagingThreeTimesAfterAFailedStartOnlyUninitialisesAgain) {
    fake::CurrentScript().storeRows.clear();
    EXPECT_FALSE(StartMessaging());
    fake::ClearLog();
    EXPECT_TRUE(StopMessaging());
    EXPECT_TRUE(StopMessaging());
    EXPECT_THAT(fake::Log(), ElementsAre("MAPIUninitialize", "MAPIUninitialize"));
}

// A session is released only once its logoff has succeeded. Until then the pointer is kept,
// although StopMessaging returns true and MAPI is uninitialised, and the next stop tries the
// logoff again.
TEST_F(StoreTest, FailedLogoffKeepsTheSessionForTheNextStop) {
    StartOnStandardStore();
    fake::Fail("session Logoff");
    EXPECT_TRUE(StopMessaging());
    EXPECT_NE(storeSession.session, nullptr);
    EXPECT_EQ(storeSession.store, nullptr);
    EXPECT_EQ(appContext.changeSink, nullptr);
    EXPECT_THAT(fake::Log(),
                ElementsAre("store Unadvise 7", "sink released by the store, count 1",
                            "store Release", "session Logoff 0 0 0", "MAPIUninitialize"));
    fake::ClearLog();
    // The failure was for one call only, so this stop logs off and releases the session, as
    // TearDown requires.
    EXPECT_TRUE(StopMessaging());
    EXPECT_THAT(fake::Log(),
                ElementsAre("session Logoff 0 0 0", "session Release", "MAPIUninitialize"));
}

// The log is compared as a whole, so it also shows that neither a logoff nor a release is tried
// for a session that never existed.
TEST_F(StoreTest, FailedInitialiseTriesNoLogonAndStillUninitialises) {
    fake::Fail("MAPIInitialize");
    EXPECT_FALSE(StartMessaging());
    EXPECT_THAT(fake::Log(), ElementsAre("MAPIInitialize null", "MAPIUninitialize"));
}

// Any one failing call of the start sequence: false, and everything obtained is given back
// (the fixture checks objects and buffers).
class StartFailureTest : public StoreTest,
                         public ::testing::WithParamInterface<std::pair<const char*, int>> {};

// The start cleans up after itself, so no StopMessaging follows here, and TearDown would report
// anything left open.
TEST_P(StartFailureTest, FailsTheStartAndReleasesEverything) {
    fake::FolderNamed("Outbox").messages.push_back(fake::SmsMessage("o", u"x"));
    fake::Fail(GetParam().first, E_FAIL, GetParam().second);
    EXPECT_FALSE(StartMessaging());
    EXPECT_EQ(fake::Log().back(), "MAPIUninitialize");
}

// The numbers pick a call within the sequence. The first five "store GetProps" calls load the
// identifiers, so 5 fails the last of these and 6 the first recount, that of Drafts; "store
// OpenEntry" 2 is the opening of the Outbox for its recount.
INSTANTIATE_TEST_SUITE_P(
    EachStep, StartFailureTest,
    ::testing::Values(std::pair{"MAPILogonEx", 1}, std::pair{"session GetMsgStoresTable", 1},
                      std::pair{"stores SetColumns", 1}, std::pair{"stores QueryRows", 1},
                      std::pair{"stores QueryRows", 2}, std::pair{"session OpenEntry", 1},
                      std::pair{"store GetProps", 1}, std::pair{"store GetProps", 5},
                      std::pair{"store GetProps", 6}, std::pair{"store OpenEntry", 2},
                      std::pair{"folder:Outbox GetContentsTable", 1},
                      std::pair{"contents:Outbox SetColumns", 1},
                      std::pair{"contents:Sent GetRowCount", 1}));

TEST_F(StoreTest, LoadFolderTableStopsAtTheFirstUnreadableFolder) {
    StartOnStandardStore();
    // Fills each entry with values that no load would give, so an entry that was written can be
    // told from one left alone.
    for (FolderEntry& entry : folderTable.folders) entry = FolderEntry{99, {}, 5, 4};
    // The prefix includes the tag, so the reads for Drafts and Outbox still succeed.
    fake::Fail("store GetProps 81060102");  // Inbox, slot 2

    EXPECT_FALSE(LoadFolderTable(storeSession.store));
    EXPECT_EQ(folderTable.folders[Drafts].entryIdLength, 10u);
    EXPECT_EQ(std::memcmp(folderTable.folders[Drafts].entryId, "fld-drafts", 10), 0);
    // Loading an entry also sets its counts back to 0; the 5 put in above is gone.
    EXPECT_EQ(folderTable.folders[Drafts].totalCount, 0);
    EXPECT_EQ(folderTable.folders[Outbox].entryIdLength, 10u);
    // The failing slot itself and those after it keep their old contents: nothing is cleared in
    // advance, and nothing is written for a failed read.
    for (int slot : {Inbox, DeletedItems, SentItems}) {
        EXPECT_EQ(folderTable.folders[slot].entryIdLength, 99u) << slot;
        EXPECT_EQ(folderTable.folders[slot].totalCount, 5) << slot;
    }
    // The failed read's values were freed too (the fixture counts the buffers).
    EXPECT_THAT(fake::LogLinesStartingWith("store GetProps"), ::testing::SizeIs(3));
    StopMessaging();
}

TEST_F(StoreTest, AFolderIdentifierLongerThanSixtyFourBytesFailsTheLoad) {
    fake::CurrentScript().storeProps[PR_IPM_OUTBOX_ENTRYID] = fake::Bytes(65, 0xAB);
    EXPECT_FALSE(StartMessaging());
    EXPECT_EQ(folderTable.folders[Outbox].entryIdLength, 0u);
    // An identifier that is too long is refused as a whole, so not even its first 64 bytes are
    // copied.
    for (BYTE byte : folderTable.folders[Outbox].entryId) EXPECT_EQ(byte, 0);
    // The load stops at the Outbox, the second slot, and no recount is started, as that would read
    // further properties.
    EXPECT_THAT(fake::LogLinesStartingWith("store GetProps"), ::testing::SizeIs(2));
}

TEST_F(StoreTest, AFolderIdentifierOfSixtyFourBytesIsKeptWhole) {
    fake::Bytes id(64, 0xCD);
    fake::CurrentScript().storeProps[PR_IPM_OUTBOX_ENTRYID] = id;
    // The folder has to be known under the new identifier as well, because the recount during the
    // start opens it by the value read from the store.
    fake::CurrentScript().folders[Outbox].entryId = id;
    StartOnStandardStore();
    // 64 bytes is the longest identifier accepted; one more fails the load, as the test before
    // shows.
    EXPECT_EQ(folderTable.folders[Outbox].entryIdLength, 64u);
    EXPECT_EQ(std::memcmp(folderTable.folders[Outbox].entryId, id.data(), 64), 0);
    StopMessaging();
}

// A null session or store is refused before any MAPI call, so the log stays empty. Nothing was
// opened, so there is nothing to stop either.
TEST_F(StoreTest, WithoutAStoreTheStepsFailAtOnce) {
    EXPECT_FALSE(OpenSmsStore(nullptr));
    EXPECT_FALSE(LoadFolderTable(nullptr));
    EXPECT_THAT(fake::Log(), IsEmpty());
}
