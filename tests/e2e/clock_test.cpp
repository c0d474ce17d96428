// The device clock under a resident meter: set back before the billing period with the main
// window closed, the next send brings up the Time change dialog by itself, and Update or
// Cancel settles it; a billing day passed while resident rolls the period over.
#include "meter_fixture.h"

namespace e2e {
namespace {

class MeterClockTest : public MeterTest {
  protected:
    // A resident meter that has counted one send on 10 June 2026 (billing day 1).
    void SetUp() override {
        MeterTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Devicectl({"clock", "set", "2026-06-10 10:00:00"}).status, 0);
        const unsigned pid = Launch();
        ASSERT_NE(pid, 0u);
        ASSERT_EQ(AwaitResident(), pid);
        SendSms("June");
        ASSERT_TRUE(AwaitLifetimeTotal(1));
    }

    // Sets the clock back into May and sends: the dialog comes up before the send is booked.
    void SendWithTheClockSetBack() {
        ASSERT_EQ(Devicectl({"clock", "set", "2026-05-20 10:00:00"}).status, 0);
        SendSms("May");
        ASSERT_TRUE(AwaitWindowTakingKeys("Update Time", false).has_value())
            << "the Time change dialog did not appear";
        const auto record = Counter();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->lifetimeTotal, 1) << "the send is booked once the dialog has closed";
    }

    bool AwaitDialogClosed() {
        return Await([&] { return WindowsTitled("Update Time").empty(); });
    }
};

TEST_F(MeterClockTest, CancelKeepsTheClockAndStartsTheCountingAfresh) {
    SendWithTheClockSetBack();
    ASSERT_EQ(Devicectl({"key", "softright"}).status, 0);
    ASSERT_TRUE(AwaitDialogClosed());
    ASSERT_TRUE(AwaitLifetimeTotal(2));
    const auto record = Counter();
    EXPECT_EQ(record->periodTotal, 1) << "the totals were reset, then the send booked";
    EXPECT_EQ(record->month, 5);
    EXPECT_EQ(record->day, 20);
    EXPECT_NE(Devicectl({"clock"}).out.find("2026-05-20"), std::string::npos);
}

TEST_F(MeterClockTest, UpdateSetsTheClockFromThePickers) {
    SendWithTheClockSetBack();
    // The date picker has the focus on its month: one step up gives 6/20/2026.
    ASSERT_EQ(Devicectl({"key", "up"}).status, 0);
    ASSERT_EQ(Devicectl({"key", "softleft"}).status, 0);
    ASSERT_TRUE(AwaitDialogClosed());
    ASSERT_TRUE(AwaitLifetimeTotal(2));
    EXPECT_NE(Devicectl({"clock"}).out.find("2026-06-20"), std::string::npos);
    const auto record = Counter();
    EXPECT_EQ(record->periodTotal, 2) << "back in June's period, nothing was reset";
    EXPECT_EQ(record->month, 6);
    EXPECT_EQ(record->day, 20);
}

TEST_F(MeterClockTest, ABillingDayPassedWhileResidentRollsThePeriodOver) {
    SendSms("June again", {"+15550100", "+15550101"});
    ASSERT_TRUE(AwaitLifetimeTotal(3));
    ASSERT_EQ(Devicectl({"clock", "set", "2026-07-02 09:00:00"}).status, 0);
    SendSms("July");
    ASSERT_TRUE(AwaitLifetimeTotal(4));
    const auto record = Counter();
    EXPECT_EQ(record->lastPeriodTotal, 3);
    EXPECT_EQ(record->periodTotal, 1);
    EXPECT_EQ(record->month, 7);
    const auto main = OpenMainWindow();
    ASSERT_TRUE(main.has_value());
    EXPECT_TRUE(AwaitText(main->pid, "Last Month: 3"));
    EXPECT_TRUE(AwaitText(main->pid, "Month: 1 / 500"));
}

}  // namespace
}  // namespace e2e
