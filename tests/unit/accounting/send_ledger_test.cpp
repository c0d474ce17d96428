// Send ledger: the move table, charge arithmetic with clamping and saturation, and the order
// of BookCharge's steps as seen through the screen hooks and counter.dat.
#include "accounting/send_ledger.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "accounting/billing_period.h"
#include "accounting/counter_file.h"
#include "accounting/screen_hooks.h"
#include "accounting_fixture.h"

namespace {

// Walks all 25 pairs of slots 0 to 4. Only 0 -> 1 adds and 1 -> 0 withdraws; staying in a slot,
// such as 1 -> 1, counts as nothing.
TEST(ClassifyMove, OnlyDraftsToOutboxAndBackCount) {
    for (int oldSlot = 0; oldSlot <= 4; ++oldSlot) {
        for (int newSlot = 0; newSlot <= 4; ++newSlot) {
            MoveKind expected = MoveKind::None;
            if (oldSlot == 0 && newSlot == 1) {
                expected = MoveKind::Add;
            } else if (oldSlot == 1 && newSlot == 0) {
                expected = MoveKind::Withdraw;
            }
            EXPECT_EQ(ClassifyMove(oldSlot, newSlot), expected) << oldSlot << " -> " << newSlot;
        }
    }
}

struct ChargeCase {
    const char* name;
    MoveKind kind;
    int32_t segments, recipients;
    int32_t day, period, lifetime;  // before
    int32_t dayAfter, periodAfter, lifetimeAfter;
};

// The whole record is compared, so a charge that touches a field other than the three totals fails
// as well.
TEST(ApplyCharge, ChangesTheStoredDayPeriodAndLifetime) {
    const MoveKind Add = MoveKind::Add, Withdraw = MoveKind::Withdraw, None = MoveKind::None;
    // The charge is segments times recipients, held within int32_t, and each total is then
    // adjusted on its own. Withdrawing 5 x 1 from 2, 4 and 40 leaves 0, 0 and 35. Adding 10 to
    // INT32_MAX - 3 stops at INT32_MAX, while the period total in the same row still has room and
    // ends at INT32_MAX - 10. Only a withdrawal clamps at zero: adding 4 to -10 gives -6.
    const std::vector<ChargeCase> cases = {
        {"add 2 x 3", Add, 2, 3, 1, 10, 100, 7, 16, 106},
        {"withdraw clamps each total", Withdraw, 5, 1, 2, 4, 40, 0, 0, 35},
        {"withdraw exact", Withdraw, 2, 2, 4, 4, 4, 0, 0, 0},
        {"no recipients", Add, 3, 0, 1, 2, 3, 1, 2, 3},
        {"none changes nothing", None, 3, 3, 1, 2, 3, 1, 2, 3},
        {"product saturates", Add, INT32_MAX, 2, 0, 0, 0, INT32_MAX, INT32_MAX, INT32_MAX},
        {"sum saturates", Add, 1, 10, INT32_MAX - 3, INT32_MAX - 20, 5, INT32_MAX, INT32_MAX - 10,
         15},
        {"negative product saturates", Add, INT32_MIN, -1, 0, -5, 0, INT32_MAX, INT32_MAX - 5,
         INT32_MAX},
        {"withdraw below the minimum", Withdraw, INT32_MAX, 3, INT32_MIN + 1, -1, 5, 0, 0, 0},
        {"withdraw a negative charge", Withdraw, -1, INT32_MAX, INT32_MAX, 1, 0, INT32_MAX,
         INT32_MAX, INT32_MAX},
        {"negative total plus charge", Add, 2, 2, -10, INT32_MIN, -1, -6, INT32_MIN + 4, 3},
    };
    for (const ChargeCase& c : cases) {
        counterRecord = RecordOn(2007, 3, 15, 1);
        // Copied before the totals are set, so both records agree in everything but the three
        // totals. Index 14 is day 15, as the day slots count from zero.
        CounterRecord expected = counterRecord;
        counterRecord.dayTotals[14] = c.day;
        counterRecord.periodTotal = c.period;
        counterRecord.lifetimeTotal = c.lifetime;
        expected.dayTotals[14] = c.dayAfter;
        expected.periodTotal = c.periodAfter;
        expected.lifetimeTotal = c.lifetimeAfter;
        ApplyCharge(c.kind, c.segments, c.recipients);
        EXPECT_TRUE(SameRecord(counterRecord, expected))
            << c.name << ": day " << counterRecord.dayTotals[14] << " period "
            << counterRecord.periodTotal << " lifetime " << counterRecord.lifetimeTotal;
    }
    // The record is a global that outlives this test, so the extreme totals are cleared for
    // whichever test runs next.
    counterRecord = CounterRecord{};
}

// The steps BookCharge takes, in order, as the hooks and the file see them.
struct Step {
    std::string what;
    CounterRecord record;  // the record at that moment
    bool fileHoldsRecord;  // counter.dat already holds that record
};

// Drives BookCharge with hooks that log each screen step along with a copy of the record at that
// moment. The hook lambdas capture nothing and reach the running test through the static current,
// which SetUp must set before any hook can fire.
class BookChargeTest : public AccountingTest {
  protected:
    void SetUp() override {
        AccountingTest::SetUp();
        current = this;
        steps.clear();
        mainWindowOpen = true;
        ScreenHooks hooks{};
        hooks.mainWindowOpen = [] { return current->mainWindowOpen; };
        hooks.refreshMainWindow = [] { current->Log("refresh"); };
        // Reports the dialog as closed throughout, so a request to open it shows up as a logged
        // step.
        hooks.timeChangeDialogOpen = [] { return false; };
        hooks.openTimeChangeDialog = [] { current->Log("time change dialog"); };
        SetScreenHooks(hooks);
    }
    void Log(const std::string& what) {
        const auto bytes = CounterBytes();
        // If there is no file content to read, the first operand is false and the step counts as
        // not yet saved.
        steps.push_back({what, counterRecord, bytes && *bytes == LittleEndianBytes(counterRecord)});
    }
    std::vector<std::string> StepNames() const {
        std::vector<std::string> names;
        for (const Step& step : steps) {
            names.push_back(step.what);
        }
        return names;
    }

    static BookChargeTest* current;
    std::vector<Step> steps;
    bool mainWindowOpen = true;
};
BookChargeTest* BookChargeTest::current = nullptr;

// The charge is 2 x 3 = 6. The stored day is the 14th and the clock says the 15th, so the 6 must
// land in index 14 (114 to 120) and leave index 13 at 113. The period goes from 1234 to 1240 and
// the lifetime from 98765 to 98771.
TEST_F(BookChargeTest, ChecksChargesRefreshesThenSaves) {
    counterRecord = RecordOn(2007, 3, 14, 1);  // yesterday, same period
    WriteCounterBytes(LittleEndianBytes(counterRecord));
    SetClock(At(2007, 3, 15, 9));
    BookCharge(MoveKind::Add, 2, 3);
    ASSERT_EQ(StepNames(), std::vector<std::string>{"refresh"});
    const Step& refresh = steps[0];
    EXPECT_EQ(refresh.record.day, 15) << "billing check ran first";
    EXPECT_EQ(refresh.record.dayTotals[14], 114 + 6) << "charged on today's slot";
    EXPECT_EQ(refresh.record.dayTotals[13], 113);
    EXPECT_EQ(refresh.record.periodTotal, 1240);
    EXPECT_EQ(refresh.record.lifetimeTotal, 98771);
    // The file lacks the charged record during the refresh but holds it after BookCharge returns,
    // which places the save after the refresh.
    EXPECT_FALSE(refresh.fileHoldsRecord) << "refreshed before the save";
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(counterRecord));
}

// One segment to no recipients charges 0. The totals stay as they were, yet the refresh and the
// save still take place.
TEST_F(BookChargeTest, ChargeOfZeroIsStillSaved) {
    counterRecord = RecordOn(2007, 3, 15, 1);
    const CounterRecord before = counterRecord;
    BookCharge(MoveKind::Add, 1, 0);
    EXPECT_EQ(StepNames(), std::vector<std::string>{"refresh"});
    EXPECT_TRUE(SameRecord(counterRecord, before));
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(before));
}

// A closed window skips only the refresh: the withdrawal still takes day 15 from 114 to 113 and
// reaches the file.
TEST_F(BookChargeTest, ClosedMainWindowIsNotRefreshed) {
    mainWindowOpen = false;
    counterRecord = RecordOn(2007, 3, 15, 1);
    BookCharge(MoveKind::Withdraw, 1, 1);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(counterRecord.dayTotals[14], 113);
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(counterRecord));
}

// The period starts on the 10th, so the rollover has to come before the charge. The old 1234 moves
// to lastPeriodTotal, and 3 x 2 = 6 opens the new total. The slot for 9 March is emptied, while
// the lifetime total carries on across the change.
TEST_F(BookChargeTest, FirstSendOfANewPeriodIsBookedOnIt) {
    counterRecord = RecordOn(2007, 3, 9, 10);  // period 10 Feb to 10 Mar, total 1234
    SetClock(At(2007, 3, 10, 0, 0, 0, 1));
    BookCharge(MoveKind::Add, 3, 2);
    EXPECT_EQ(counterRecord.lastPeriodTotal, 1234);
    EXPECT_EQ(counterRecord.periodTotal, 6);
    EXPECT_EQ(counterRecord.dayTotals[9], 6);
    EXPECT_EQ(counterRecord.dayTotals[8], 0);
    EXPECT_EQ(counterRecord.lifetimeTotal, 98765 + 6);
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(counterRecord));
}

// A clock months behind the record does not move the stored day back. The dialog is requested
// first, then 1 x 4 is added to day 15, taking it from 114 to 118.
TEST_F(BookChargeTest, EarlyClockOpensTheDialogThenBooksOnTheStoredDay) {
    counterRecord = RecordOn(2007, 3, 15, 1);
    SetClock(At(2007, 1, 2, 9));
    BookCharge(MoveKind::Add, 1, 4);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"time change dialog", "refresh"}));
    EXPECT_EQ(counterRecord.day, 15);
    EXPECT_EQ(counterRecord.dayTotals[14], 118);
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(counterRecord));
}

// With every hook left empty, both the direct refresh and the one inside BookCharge must cope, and
// the charge is still booked and saved.
TEST_F(BookChargeTest, RefreshWithNoMainWindowHookDoesNothing) {
    SetScreenHooks(ScreenHooks{});
    counterRecord = RecordOn(2007, 3, 15, 1);
    RefreshMainWindowIfOpen();
    BookCharge(MoveKind::Add, 1, 1);
    EXPECT_EQ(counterRecord.dayTotals[14], 115);
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(counterRecord));
}

}  // namespace
