// Message store access on the real device store: sends made with devicectl are counted into
// counter.dat, the transport's delivery only recounts the folders, a failed send is withdrawn,
// and a received message shows in the Inbox's unread count.
#include "store_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/counter_record.h"
#include "accounting/screen_hooks.h"
#include "device/message_store.h"
#include "store/folder_statistics.h"
#include "store/folder_table.h"
#include "store/store_session.h"

namespace {

constexpr int kPeriodTotalWord = 34;
constexpr int kLifetimeTotalWord = 36;

// The period total at each refresh of the (pretended open) main window.
std::vector<std::int32_t> periodAtRefresh;

void PretendMainWindowOpen() {
    periodAtRefresh.clear();
    ScreenHooks hooks{};
    hooks.mainWindowOpen = [] { return true; };
    hooks.refreshMainWindow = [] { periodAtRefresh.push_back(counterRecord.periodTotal); };
    SetScreenHooks(hooks);
}

const FolderEntry& Folder(FolderSlot slot) {
    return folderTable.folders[slot];
}

}  // namespace

TEST_F(StoreHostTest, ASentMessageIsCountedAndItsDeliveryOnlyRecounts) {
    PretendMainWindowOpen();
    // 161 GSM characters are 2 parts; to 2 recipients that is a charge of 4.
    int status = RunDevicectl(
        {"sms", "send", "--to", "+15550101", "--to", "+15550102", std::string(161, 'a')},
        [] { return Folder(SentItems).totalCount == 1; });
    EXPECT_EQ(status, 0);

    EXPECT_EQ(counterRecord.periodTotal, 4);
    EXPECT_EQ(counterRecord.lifetimeTotal, 4);
    EXPECT_EQ(counterRecord.dayTotals[counterRecord.day - 1], 4);
    EXPECT_EQ(CounterFileWord(kPeriodTotalWord), 4);
    EXPECT_EQ(CounterFileWord(kLifetimeTotalWord), 4);
    EXPECT_EQ(CounterFileWord(counterRecord.day + 2), 4);
    // Booked once, then the move to Sent Items recounted and refreshed without booking.
    EXPECT_EQ(periodAtRefresh, (std::vector<std::int32_t>{4, 4}));
    EXPECT_EQ(Folder(Drafts).totalCount, 0);
    EXPECT_EQ(Folder(Outbox).totalCount, 0);
    EXPECT_EQ(Folder(SentItems).totalCount, 1);
}

TEST_F(StoreHostTest, AFailedSendIsWithdrawn) {
    ASSERT_EQ(RunDevicectl({"sms", "fail-next", "1"}), 0);
    PretendMainWindowOpen();
    int status = RunDevicectl(
        {"sms", "send", "--to", "+15550101", "--to", "+15550102", "--to", "+15550103", "hello"},
        [] { return periodAtRefresh.size() == 2; });
    EXPECT_EQ(status, 1);  // devicectl reports the failed send

    // Added on the way into the Outbox, taken off again on the way back to Drafts.
    EXPECT_EQ(periodAtRefresh, (std::vector<std::int32_t>{3, 0}));
    EXPECT_EQ(counterRecord.periodTotal, 0);
    EXPECT_EQ(counterRecord.lifetimeTotal, 0);
    EXPECT_EQ(CounterFileWord(kPeriodTotalWord), 0);
    EXPECT_EQ(CounterFileWord(kLifetimeTotalWord), 0);
    std::string error;
    EXPECT_EQ(device::ListSms(device::SmsFolder::kDrafts, &error).size(), 1u) << error;
}

TEST_F(StoreHostTest, AReceivedMessageRaisesTheInboxUnreadCount) {
    ASSERT_EQ(RunDevicectl({"sms", "receive", "--from", "+15550199", "hi there"}), 0);
    // A creation is no move: the counts change at the next recount, as on the main window's
    // activation.
    ASSERT_TRUE(RefreshAllFolderStatistics(storeSession.store));
    EXPECT_EQ(Folder(Inbox).totalCount, 1);
    EXPECT_EQ(Folder(Inbox).unreadCount, 1);
    EXPECT_EQ(counterRecord.periodTotal, 0);
}

TEST_F(StoreHostTest, AReceivedMessageMovedAwayByAnotherProcessIsRecountedAtOnce) {
    ASSERT_EQ(RunDevicectl({"sms", "receive", "--from", "+15550199", "hi there"}), 0);
    std::string error;
    std::vector<device::SmsRecord> inbox = device::ListSms(device::SmsFolder::kInbox, &error);
    ASSERT_EQ(inbox.size(), 1u) << error;
    EXPECT_EQ(RunDevicectl({"sms", "move", std::to_string(inbox[0].number), "deleted"},
                           [] { return Folder(DeletedItems).totalCount == 1; }),
              0);
    EXPECT_EQ(Folder(Inbox).totalCount, 0);
    EXPECT_EQ(Folder(DeletedItems).totalCount, 1);
    EXPECT_EQ(Folder(DeletedItems).unreadCount, 1);
    EXPECT_EQ(counterRecord.periodTotal, 0);
}

// The same send made in this process through the interfaces, with a message that carries all
// six message columns.
TEST_F(StoreHostTest, AMessageMovedIntoTheOutboxIsCountedAndItsDeliveryOnlyRecounts) {
    PretendMainWindowOpen();
    std::vector<std::uint8_t> id =
        ComposeWithAllColumns(std::u16string(161, u'a'), {u"+15550101", u"+15550102"});
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(MoveMessage(id, Drafts, Outbox));
    EXPECT_TRUE(PumpUntil([] { return Folder(SentItems).totalCount == 1; }));

    EXPECT_EQ(periodAtRefresh, (std::vector<std::int32_t>{4, 4}));
    EXPECT_EQ(counterRecord.periodTotal, 4);
    EXPECT_EQ(CounterFileWord(kPeriodTotalWord), 4);
    EXPECT_EQ(CounterFileWord(kLifetimeTotalWord), 4);
    EXPECT_EQ(Folder(Outbox).totalCount, 0);
}

TEST_F(StoreHostTest, AMessageTakenBackFromTheOutboxIsWithdrawn) {
    std::string error;
    ASSERT_TRUE(device::SetSmsFailNext(1, &error)) << error;
    PretendMainWindowOpen();
    std::vector<std::uint8_t> id = ComposeWithAllColumns(u"hello", {u"+1", u"+2", u"+3"});
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(MoveMessage(id, Drafts, Outbox));
    EXPECT_TRUE(PumpUntil([] { return periodAtRefresh.size() == 2; }));

    EXPECT_EQ(periodAtRefresh, (std::vector<std::int32_t>{3, 0}));
    EXPECT_EQ(CounterFileWord(kPeriodTotalWord), 0);
    EXPECT_EQ(CounterFileWord(kLifetimeTotalWord), 0);
}
