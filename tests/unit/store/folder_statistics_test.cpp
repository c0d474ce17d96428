// Folder statistics and clearing: counts written only after a complete walk, the failures that
// leave them, and deletion row by row.
#include "store/folder_statistics.h"

#include <gmock/gmock.h>

#include "store/folder_table.h"
#include "store/start_messaging.h"
#include "store/store_session.h"
#include "store_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Checks the recounting and emptying of special folders against a fake store whose calls can be
// made to fail at a chosen point. The tests start messaging, fill folders with messages of which
// the first few are unread, preset the shared folder table with recognisable counts, run the
// operation and then see which counts changed and which calls were logged. The failures fall into
// two kinds: one before the rows are read makes a recount or a clearing return false, while one
// during the reading ends it early and still returns true.
void FillFolder(const char* name, int messages, int unread) {
    std::vector<fake::Message>& list = fake::FolderNamed(name).messages;
    for (int i = 0; i < messages; ++i) {
        std::string id = std::string(name) + std::to_string(i);
        // The first messages carry no flags at all and the rest the read flag. With 10 messages
        // and 3 unread, Inbox0 to Inbox2 are the unread ones.
        list.push_back(fake::SmsMessage(id, u"text", i < unread ? 0 : MSGFLAG_READ));
    }
}

// Gives all slots the same preset, so that a count left alone can be told from one freshly
// written, zero included.
void SetCounts(LONG total, LONG unread) {
    for (FolderEntry& entry : folderTable.folders) {
        entry.totalCount = total;
        entry.unreadCount = unread;
    }
}

}  // namespace

TEST_F(StoreTest, RecountGivesTheRowCountAndTheMessagesWithoutTheReadFlag) {
    StartOnStandardStore();
    FillFolder("Inbox", 10, 3);
    // Other flags do not count as read.
    fake::FolderNamed("Inbox").messages[0].props[PR_MESSAGE_FLAGS] = ULONG{MSGFLAG_UNSENT};
    SetCounts(-1, -1);

    EXPECT_TRUE(RefreshFolderStatistics(storeSession.store, Inbox));
    EXPECT_EQ(folderTable.folders[Inbox].totalCount, 10);
    EXPECT_EQ(folderTable.folders[Inbox].unreadCount, 3);
    // Rows are read one at a time: 10 calls bring a row each and the eleventh comes back empty,
    // which ends the walk.
    EXPECT_THAT(fake::LogLinesStartingWith("contents:Inbox QueryRows"), SizeIs(11));
    EXPECT_EQ(folderTable.folders[Outbox].totalCount, -1);

    EXPECT_TRUE(RefreshFolderStatistics(storeSession.store, Outbox));
    EXPECT_EQ(folderTable.folders[Outbox].totalCount, 0);
    EXPECT_EQ(folderTable.folders[Outbox].unreadCount, 0);
    StopMessaging();
}

// Folders are recounted in slot order, and a failure before the rows are read ends the whole run.
// Drafts and Outbox already have new counts by then; Inbox and the two after it keep the preset 9
// and 8, even though Sent holds 3 messages.
TEST_F(StoreTest, GetRowCountFailingForTheInboxStopsTheRecountThere) {
    StartOnStandardStore();
    FillFolder("Drafts", 2, 1);
    FillFolder("Inbox", 4, 4);
    FillFolder("Sent", 3, 0);
    SetCounts(9, 8);
    fake::Fail("contents:Inbox GetRowCount");

    EXPECT_FALSE(RefreshAllFolderStatistics(storeSession.store));
    EXPECT_EQ(folderTable.folders[Drafts].totalCount, 2);
    EXPECT_EQ(folderTable.folders[Drafts].unreadCount, 1);
    EXPECT_EQ(folderTable.folders[Outbox].totalCount, 0);
    for (int slot : {Inbox, DeletedItems, SentItems}) {
        EXPECT_EQ(folderTable.folders[slot].totalCount, 9) << slot;
        EXPECT_EQ(folderTable.folders[slot].unreadCount, 8) << slot;
    }
    EXPECT_THAT(fake::LogLinesStartingWith("folder:Deleted"), IsEmpty());
    StopMessaging();
}

TEST_F(StoreTest, QueryRowsFailingDuringTheOutboxWalkKeepsItsCountsAndGoesOn) {
    StartOnStandardStore();
    FillFolder("Outbox", 3, 3);
    FillFolder("Sent", 2, 1);
    SetCounts(9, 8);
    // The last argument picks the call that fails: here the first row is read and the second read
    // fails. The partial result is dropped, so Outbox keeps its preset counts.
    fake::Fail("contents:Outbox QueryRows", E_FAIL, 2);

    EXPECT_TRUE(RefreshAllFolderStatistics(storeSession.store));
    EXPECT_EQ(folderTable.folders[Outbox].totalCount, 9);
    EXPECT_EQ(folderTable.folders[Outbox].unreadCount, 8);
    EXPECT_EQ(folderTable.folders[Drafts].totalCount, 0);
    EXPECT_EQ(folderTable.folders[SentItems].totalCount, 2);
    EXPECT_EQ(folderTable.folders[SentItems].unreadCount, 1);
    StopMessaging();
}

TEST_F(StoreTest, QueryRowsWarningIsNoFailure) {
    StartOnStandardStore();
    FillFolder("Inbox", 2, 2);
    // The code is a warning, which the FAILED test of an HRESULT does not catch. The total of 2
    // comes from the row count asked for before the walk, while the unread number comes from the
    // rows, of which none arrived.
    fake::Fail("contents:Inbox QueryRows", MAPI_W_ERRORS_RETURNED, 1);
    EXPECT_TRUE(RefreshFolderStatistics(storeSession.store, Inbox));
    // The warning came without rows: the walk ended and the row count stands.
    EXPECT_EQ(folderTable.folders[Inbox].totalCount, 2);
    EXPECT_EQ(folderTable.folders[Inbox].unreadCount, 0);
    StopMessaging();
}

class RecountFailureTest : public StoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecountFailureTest, LeavesTheCountsAndReleasesWhatWasObtained) {
    StartOnStandardStore();
    FillFolder("Inbox", 2, 1);
    SetCounts(9, 8);
    // Each parameter names one call made before the rows are read. Failing any of them has to
    // leave both counts at their presets.
    fake::Fail(GetParam());
    EXPECT_FALSE(RefreshFolderStatistics(storeSession.store, Inbox));
    EXPECT_EQ(folderTable.folders[Inbox].totalCount, 9);
    EXPECT_EQ(folderTable.folders[Inbox].unreadCount, 8);
    StopMessaging();
}

INSTANTIATE_TEST_SUITE_P(EachCall, RecountFailureTest,
                         ::testing::Values("store GetProps", "store OpenEntry",
                                           "folder:Inbox GetContentsTable",
                                           "contents:Inbox SetColumns",
                                           "contents:Inbox GetRowCount"));

TEST_F(StoreTest, OpenFolderReadsTheIdentifierAfreshEveryTime) {
    StartOnStandardStore();
    // The table's identifiers play no part in opening.
    folderTable.folders[Inbox] = FolderEntry{};
    IMAPIFolder* folder = nullptr;
    ASSERT_TRUE(OpenFolder(storeSession.store, Inbox, &folder));
    ASSERT_NE(folder, nullptr);
    // An opened folder belongs to the caller, who has to release it.
    folder->Release();
    EXPECT_THAT(fake::Log(),
                ElementsAre("store GetProps 81060102 80000000", "store OpenEntry fld-inbox null 10",
                            "folder:Inbox Release"));
    StopMessaging();
}

struct ClearCase {
    int messages;
    int failedDeletion;  // 1-based, 0 for none
    // Counts the deletions that succeeded, not the attempts.
    int reported;
};

void PrintTo(const ClearCase& c, std::ostream* out) {
    *out << c.messages << " messages, deletion " << c.failedDeletion << " fails";
}

class ClearFolderTest : public StoreTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearFolderTest, DeletesEachMessageAsItsRowIsRead) {
    const ClearCase& c = GetParam();
    StartOnStandardStore();
    FillFolder("Sent", c.messages, 0);
    if (c.failedDeletion > 0) fake::Fail("folder:Sent DeleteMessages", E_FAIL, c.failedDeletion);

    int32_t deleted = -1;
    EXPECT_TRUE(ClearFolder(storeSession.store, SentItems, &deleted));
    EXPECT_EQ(deleted, c.reported);
    EXPECT_EQ(fake::FolderNamed("Sent").messages.size(), size_t(c.messages - c.reported));
    // One attempt is made for each message, even after one has failed, so a single message that
    // cannot be deleted does not keep the rest in the folder.
    EXPECT_THAT(fake::LogLinesStartingWith("folder:Sent DeleteMessages"), SizeIs(c.messages));
    EXPECT_THAT(fake::LogLinesStartingWith("contents:Sent SetColumns"),
                ElementsAre("contents:Sent SetColumns "
                            "0FFF0102,0037001F,30080040,0E060040,0C1F001F,0E070003 0"));
    if (c.messages > 0) {
        EXPECT_EQ(fake::LogLinesStartingWith("folder:Sent DeleteMessages")[0],
                  "folder:Sent DeleteMessages msg-Sent0 0 null 0");
    }
    StopMessaging();
}

// In the second row the third of four deletions fails: 4 attempts, 3 reported, 1 message left. The
// function still returns true, so only the reported number reveals the gap.
INSTANTIATE_TEST_SUITE_P(Cases, ClearFolderTest,
                         ::testing::Values(ClearCase{4, 0, 4}, ClearCase{4, 3, 3},
                                           ClearCase{0, 0, 0}));

TEST_F(StoreTest, ClearFolderStopsAtAFailedRowReadWithTheDeletionsSoFar) {
    StartOnStandardStore();
    FillFolder("Drafts", 4, 0);
    // The first two reads each bring a row that is deleted at once; the third fails and ends the
    // loop with 2 reported. A failed read stops the clearing, unlike a failed deletion.
    fake::Fail("contents:Drafts QueryRows", E_FAIL, 3);
    int32_t deleted = -1;
    EXPECT_TRUE(ClearFolder(storeSession.store, Drafts, &deleted));
    EXPECT_EQ(deleted, 2);
    StopMessaging();
}

TEST_F(StoreTest, ClearFolderFailsWithNothingDeletedWhenTheTableCannotBeHad) {
    for (const char* call :
         {"store OpenEntry", "folder:Drafts GetContentsTable", "contents:Drafts SetColumns"}) {
        StartOnStandardStore();
        FillFolder("Drafts", 2, 0);
        fake::Fail(call);
        // Starts at -1 so that the 0 expected below shows the function setting the result even
        // when it fails.
        int32_t deleted = -1;
        EXPECT_FALSE(ClearFolder(storeSession.store, Drafts, &deleted)) << call;
        EXPECT_EQ(deleted, 0) << call;
        EXPECT_THAT(fake::LogLinesStartingWith("folder:Drafts DeleteMessages"), IsEmpty());
        StopMessaging();
        // Has to come after StopMessaging, since the open session holds live objects of its own
        // until then. The errors are read before Reset prepares the fake for the next round.
        EXPECT_EQ(fake::LiveObjects(), 0) << call;
        for (const std::string& error : fake::Errors()) ADD_FAILURE() << error;
        fake::Reset();
        fake::UseStandardStore();
    }
}

TEST_F(StoreTest, AfterAFailedStartEveryOperationFailsAtOnceAndTouchesNothing) {
    // With no store rows the start finds no message store and fails, which leaves the session
    // without one for the calls below.
    fake::CurrentScript().storeRows.clear();
    ASSERT_FALSE(StartMessaging());
    fake::ClearLog();
    SetCounts(9, 8);
    // A non-null value that is never followed; it only makes the null check after the failed
    // OpenFolder mean something.
    IMAPIFolder* folder = reinterpret_cast<IMAPIFolder*>(this);
    EXPECT_FALSE(OpenFolder(storeSession.store, Inbox, &folder));
    EXPECT_EQ(folder, nullptr);
    EXPECT_FALSE(RefreshAllFolderStatistics(storeSession.store));
    int32_t deleted = -1;
    EXPECT_FALSE(ClearFolder(storeSession.store, Inbox, &deleted));
    EXPECT_EQ(deleted, 0);
    for (const FolderEntry& entry : folderTable.folders) EXPECT_EQ(entry.totalCount, 9);
    EXPECT_THAT(fake::Log(), IsEmpty());
}
