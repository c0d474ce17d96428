// Billing period engine: billing dates, the five actions of the billing check at their exact
// boundaries and the time-change hook.
#include "accounting/billing_period.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "accounting/counter_file.h"
#include "accounting/screen_hooks.h"
#include "accounting_fixture.h"
#include "billing_expectations.h"
#include "device/clock.h"

namespace {

// Compares the seven fields from year to milliseconds and leaves out wDayOfWeek, so two values
// that differ only in the weekday count as the same instant. The weekday of a billing date is
// asserted separately.
bool SameInstant(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// The macro ends without a semicolon so that a caller can stream more text after it. When the
// check fails, both arguments are evaluated a second time for the message, so they must be free of
// side effects.
#define EXPECT_INSTANT(actual, expected) \
    EXPECT_TRUE(SameInstant(actual, expected)) << Text(actual) << " != " << Text(expected)

struct DateCase {
    // The month may lie outside 1 to 12 and the billing day may exceed the month's length.
    int year, month, billingDay;
    SYSTEMTIME expected;
};

// The month is wrapped into its year first and the day is clamped afterwards, against the month
// that results. Month 14 of 2007 with day 31 becomes February 2008, a leap year, hence the 29th;
// clamping by 2007 would give the 28th. Month 0 is December of the year before and month -1 is
// November.
TEST(BillingDate, ClampsToTheMonthAndWrapsTheYear) {
    const std::vector<DateCase> cases = {
        {2007, 3, 15, At(2007, 3, 15)},   {2007, 4, 31, At(2007, 4, 30)},
        {2007, 2, 31, At(2007, 2, 28)},   {2016, 2, 31, At(2016, 2, 29)},
        {2000, 2, 30, At(2000, 2, 29)},   {2100, 2, 29, At(2100, 2, 28)},
        {2007, 2, 29, At(2007, 2, 28)},   {2016, 2, 29, At(2016, 2, 29)},
        {2007, 12, 31, At(2007, 12, 31)}, {2007, 13, 5, At(2008, 1, 5)},
        {2007, 14, 31, At(2008, 2, 29)},  {2007, 0, 31, At(2006, 12, 31)},
        {2007, -1, 31, At(2006, 11, 30)}, {2007, 6, 1, At(2007, 6, 1)},
    };
    for (const DateCase& c : cases) {
        const SYSTEMTIME date = BillingDate(c.year, c.month, c.billingDay);
        EXPECT_INSTANT(date, c.expected)
            << " for " << c.year << "/" << c.month << " b=" << c.billingDay;
        // The weekday stays 0 even when the date is not a Sunday: 15 March 2007 was a Thursday,
        // which would be 4. Callers cannot read a real weekday from a billing date.
        EXPECT_EQ(date.wDayOfWeek, 0);
    }
}

// The period runs from start up to but not including end, which is the next billing date; limit is
// the billing date after that. Tests that look only at the end leave the other two empty.
struct PeriodCase {
    SYSTEMTIME stored;
    int billingDay;
    SYSTEMTIME start, end, limit;
};

// The stored date belongs to the period opened by the latest billing date on or before it. With
// billing day 15, 10 March comes before 15 March, so the period starts on 15 February. Each date
// is clamped from the billing day itself, not from the date before it: 31 January leads to 28
// February and then to 31 March, not 28 March.
TEST(CurrentBillingPeriod, WorkedDates) {
    const std::vector<PeriodCase> cases = {
        {At(2007, 3, 15), 1, At(2007, 3, 1), At(2007, 4, 1), At(2007, 5, 1)},
        {At(2007, 3, 10), 15, At(2007, 2, 15), At(2007, 3, 15), At(2007, 4, 15)},
        {At(2007, 3, 31), 31, At(2007, 3, 31), At(2007, 4, 30), At(2007, 5, 31)},
        {At(2016, 1, 30), 30, At(2016, 1, 30), At(2016, 2, 29), At(2016, 3, 30)},
        {At(2006, 12, 31), 31, At(2006, 12, 31), At(2007, 1, 31), At(2007, 2, 28)},
        {At(2007, 1, 3), 5, At(2006, 12, 5), At(2007, 1, 5), At(2007, 2, 5)},
        {At(2000, 1, 31), 31, At(2000, 1, 31), At(2000, 2, 29), At(2000, 3, 31)},
        {At(2100, 1, 31), 31, At(2100, 1, 31), At(2100, 2, 28), At(2100, 3, 31)},
        // The last day of a month shorter than the billing day begins a period.
        {At(2007, 2, 28), 30, At(2007, 2, 28), At(2007, 3, 30), At(2007, 4, 30)},
        {At(2007, 4, 30), 31, At(2007, 4, 30), At(2007, 5, 31), At(2007, 6, 30)},
        {At(2007, 3, 1), 31, At(2007, 2, 28), At(2007, 3, 31), At(2007, 4, 30)},
        {At(2007, 12, 20), 15, At(2007, 12, 15), At(2008, 1, 15), At(2008, 2, 15)},
    };
    for (const PeriodCase& c : cases) {
        const CounterRecord record =
            RecordOn(c.stored.wYear, c.stored.wMonth, c.stored.wDay, c.billingDay);
        const BillingPeriod period = CurrentBillingPeriod(&record);
        SCOPED_TRACE(Text(c.stored) + " b=" + std::to_string(c.billingDay));
        EXPECT_INSTANT(period.start, c.start);
        EXPECT_INSTANT(period.end, c.end);
        EXPECT_INSTANT(period.limit, c.limit);
    }
}

TEST(NextBillingDate, IsTheEndOfThePeriod) {
    const std::vector<PeriodCase> cases = {
        {At(2007, 3, 10), 15, {}, At(2007, 3, 15), {}},
        {At(2007, 3, 20), 15, {}, At(2007, 4, 15), {}},
        {At(2007, 12, 20), 15, {}, At(2008, 1, 15), {}},
        {At(2007, 3, 15), 15, {}, At(2007, 4, 15), {}},
        {At(2007, 2, 28), 30, {}, At(2007, 3, 30), {}},
        {At(2007, 1, 31), 31, {}, At(2007, 2, 28), {}},
    };
    for (const PeriodCase& c : cases) {
        // NextBillingDate takes no argument and reads the shared counterRecord, so each case has
        // to be loaded there first.
        counterRecord = RecordOn(c.stored.wYear, c.stored.wMonth, c.stored.wDay, c.billingDay);
        EXPECT_INSTANT(NextBillingDate(), c.end) << " for " << Text(c.stored);
    }
    // This test has no fixture, so it clears the shared record itself instead of leaving the last
    // case behind for other tests.
    counterRecord = CounterRecord{};
}

// What the screen hooks were asked to do.
struct HookLog {
    int opened = 0;
    int broughtToFront = 0;
    // The answer given to the engine when it asks whether the dialog is open. A test can set it
    // directly, or it is true while onOpen runs.
    bool dialogOpen = false;
    // Stands in for what the user does in the dialog. It is a plain function pointer, so a lambda
    // assigned to it cannot capture and has to work through globals or statics.
    void (*onOpen)() = nullptr;
};
HookLog hookLog;

// Building the hooks also clears the log, so a test must set dialogOpen or onOpen after this call,
// or its setting is lost.
ScreenHooks LoggingHooks() {
    hookLog = HookLog{};
    ScreenHooks hooks{};
    hooks.timeChangeDialogOpen = [] { return hookLog.dialogOpen; };
    hooks.bringTimeChangeDialogToFront = [] { ++hookLog.broughtToFront; };
    hooks.openTimeChangeDialog = [] {
        ++hookLog.opened;
        // Without an onOpen the opening is only counted and dialogOpen keeps its value, as if the
        // dialog had closed at once. With one, the dialog counts as open for exactly the time the
        // callback runs, so checks made inside it see an open dialog.
        if (hookLog.onOpen != nullptr) {
            hookLog.dialogOpen = true;
            hookLog.onOpen();
            hookLog.dialogOpen = false;
        }
    };
    return hooks;
}

struct CheckCase {
    SYSTEMTIME stored;
    int billingDay;
    SYSTEMTIME now;
    BillingAction action;
};

class BillingCheckTest : public AccountingTest {};

// The record's date, its period and the clock decide the action. The same date gives None at any
// time of day; another date inside the period gives Move; from end up to limit gives Roll; limit
// or later gives Reset; before start gives Early. Each boundary is tried at midnight and a
// millisecond before, since midnight already belongs to the later range.
TEST_F(BillingCheckTest, ActsAtTheExactBoundaries) {
    const BillingAction None = BillingAction::None, Move = BillingAction::MoveDate,
                        Roll = BillingAction::Rollover, Reset = BillingAction::Reset,
                        Early = BillingAction::TimeChange;
    const std::vector<CheckCase> cases = {
        // 10 March 2007, b = 15: period 15 Feb to 15 Mar, limit 15 Apr.
        {At(2007, 3, 10), 15, At(2007, 3, 10, 23, 59, 59, 999), None},
        {At(2007, 3, 10), 15, At(2007, 3, 10, 0, 0, 0, 0), None},
        {At(2007, 3, 10), 15, At(2007, 3, 11, 8), Move},
        {At(2007, 3, 10), 15, At(2007, 3, 14, 23, 59, 59, 999), Move},
        {At(2007, 3, 10), 15, At(2007, 3, 15, 0, 0, 0, 0), Roll},
        {At(2007, 3, 10), 15, At(2007, 4, 14, 23, 59, 59, 999), Roll},
        {At(2007, 3, 10), 15, At(2007, 4, 15, 0, 0, 0, 0), Reset},
        {At(2007, 3, 10), 15, At(2010, 1, 1, 9), Reset},
        {At(2007, 3, 10), 15, At(2007, 2, 15, 0, 0, 0, 0), Move},  // set back, still inside
        {At(2007, 3, 10), 15, At(2007, 2, 20, 18), Move},
        {At(2007, 3, 10), 15, At(2007, 2, 14, 23, 59, 59, 999), Early},
        {At(2007, 3, 10), 15, At(2006, 6, 1), Early},
        // Short months and leap years.
        {At(2016, 1, 30), 30, At(2016, 2, 28, 23, 59, 59, 999), Move},
        {At(2016, 1, 30), 30, At(2016, 2, 29, 0, 0, 0, 0), Roll},
        {At(2016, 1, 30), 30, At(2016, 3, 30, 0, 0, 0, 0), Reset},
        {At(2100, 1, 31), 31, At(2100, 2, 27, 23, 59, 59, 999), Move},
        {At(2100, 1, 31), 31, At(2100, 2, 28, 0, 0, 0, 0), Roll},
        {At(2000, 1, 31), 31, At(2000, 2, 28, 23, 59, 59, 999), Move},
        {At(2000, 1, 31), 31, At(2000, 2, 29, 0, 0, 0, 0), Roll},
        {At(2007, 3, 31), 31, At(2007, 4, 30, 0, 0, 0, 0), Roll},
        {At(2007, 3, 31), 31, At(2007, 5, 30, 23, 59, 59, 999), Roll},
        {At(2007, 3, 31), 31, At(2007, 5, 31, 0, 0, 0, 0), Reset},
        // The year wrap.
        {At(2006, 12, 31), 31, At(2007, 1, 30, 23, 59, 59, 999), Move},
        {At(2006, 12, 31), 31, At(2007, 1, 31, 0, 0, 0, 0), Roll},
        {At(2006, 12, 31), 31, At(2007, 2, 27, 23, 59, 59, 999), Roll},
        {At(2006, 12, 31), 31, At(2007, 2, 28, 0, 0, 0, 0), Reset},
        {At(2007, 1, 3), 5, At(2006, 12, 4, 23, 59, 59, 999), Early},
        {At(2007, 1, 3), 5, At(2006, 12, 5, 0, 0, 0, 0), Move},
        {At(2007, 1, 3), 5, At(2007, 1, 5, 0, 0, 0, 0), Roll},
        // A period that begins on the last day of a short month: one rollover.
        {At(2007, 2, 28), 30, At(2007, 3, 1, 10), Move},
        {At(2007, 2, 28), 30, At(2007, 3, 29, 23, 59, 59, 999), Move},
        {At(2007, 2, 28), 30, At(2007, 3, 30, 0, 0, 0, 0), Roll},
        {At(2007, 2, 28), 30, At(2007, 2, 27, 23, 59, 59, 999), Early},
        // The clock's first and last months: billing dates outside its range lie before
        // (December 1600) or after (1 January 30828 on) every reading it can give.
        {At(30827, 11, 20), 15, At(30827, 11, 25), Move},
        {At(30827, 11, 20), 15, At(30827, 12, 15, 0, 0, 0, 0), Roll},
        {At(30827, 11, 20), 15, At(30827, 12, 31, 23, 59, 59, 999), Roll},
        {At(30827, 12, 20), 15, At(30827, 12, 31, 23, 59, 59, 999), Move},
        {At(30827, 12, 20), 15, At(30827, 12, 14, 23, 59, 59, 999), Early},
        {At(1601, 1, 10), 15, At(1601, 1, 1, 0, 0, 0, 0), Move},
        {At(1601, 1, 10), 15, At(1601, 1, 15, 0, 0, 0, 0), Roll},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(Text(c.stored) + " b=" + std::to_string(c.billingDay) + " now " + Text(c.now) +
                     " expecting " + Name(c.action));
        // Each case starts without a file, so finding one afterwards proves that this check saved.
        RemoveCounterFile();
        SetScreenHooks(LoggingHooks());
        // The check changes the shared record in place, so the starting values are kept apart to
        // work out the expected result.
        const CounterRecord before =
            RecordOn(c.stored.wYear, c.stored.wMonth, c.stored.wDay, c.billingDay);
        counterRecord = before;
        SetClock(c.now);
        CheckBillingPeriod();
        const CounterRecord expected = Expected(before, c.action, c.now);
        EXPECT_TRUE(SameRecord(counterRecord, expected));
        // Only a moved date, a rollover and a reset change the record and save it. An unchanged
        // date and an early clock must leave the disk alone.
        const bool saves = c.action != None && c.action != Early;
        const auto bytes = CounterBytes();
        EXPECT_EQ(bytes.has_value(), saves);
        if (bytes && saves) {
            EXPECT_EQ(*bytes, LittleEndianBytes(expected));
        }
        EXPECT_EQ(hookLog.opened, c.action == Early ? 1 : 0);
        EXPECT_EQ(hookLog.broughtToFront, 0);
    }
}

TEST_F(BillingCheckTest, SetBackInsideThePeriodKeepsTheDayTotals) {
    // With billing day 1 the period starts on 1 March, so a clock set back from the 10th to the
    // 4th is still inside it and only the date moves. Slots are indexed by day minus one, which
    // puts day 4 in slot 3.
    counterRecord = RecordOn(2007, 3, 10, 1);
    SetClock(At(2007, 3, 4, 9));
    CheckBillingPeriod();
    EXPECT_EQ(counterRecord.day, 4);
    EXPECT_EQ(counterRecord.dayTotals[3], 103);  // day 4's slot keeps what it held
    EXPECT_EQ(counterRecord.periodTotal, 1234);
}

TEST_F(BillingCheckTest, EarlyClockWithTheFlagSetResetsAndSaves) {
    SetScreenHooks(LoggingHooks());
    const CounterRecord before = RecordOn(2007, 3, 10, 15);
    counterRecord = before;
    SetClock(At(2007, 1, 20, 7));
    // 20 January lies before the period start of 15 February, which would normally open the
    // dialog. With this flag set the check resets the record instead, and it clears the flag
    // itself.
    timeUpdateInProgress = true;
    CheckBillingPeriod();
    // The clock stands at 7:00 but the expectation is built from midnight: only the date reaches
    // the record.
    const CounterRecord expected = Expected(before, BillingAction::Reset, At(2007, 1, 20));
    EXPECT_TRUE(SameRecord(counterRecord, expected));
    EXPECT_FALSE(timeUpdateInProgress);
    EXPECT_EQ(hookLog.opened, 0);
    EXPECT_EQ(hookLog.broughtToFront, 0);
    const auto bytes = CounterBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, LittleEndianBytes(expected));
}

TEST_F(BillingCheckTest, EarlyClockWithTheDialogOpenOnlyBringsItToTheFront) {
    SetScreenHooks(LoggingHooks());
    // Has to follow SetScreenHooks, because building the hooks clears the log.
    hookLog.dialogOpen = true;
    const CounterRecord before = RecordOn(2007, 3, 10, 15);
    WriteCounterBytes(LittleEndianBytes(before));
    // The write time is kept as well as the bytes, since a save of the same record would leave
    // identical contents and go unnoticed.
    const auto writeTime = std::filesystem::last_write_time(CounterHostPath());
    counterRecord = before;
    SetClock(At(2007, 1, 20, 7));
    // Two checks in a row show that each one brings the dialog forward and that neither opens a
    // second.
    CheckBillingPeriod();
    CheckBillingPeriod();
    EXPECT_TRUE(SameRecord(counterRecord, before));
    EXPECT_EQ(hookLog.broughtToFront, 2);
    EXPECT_EQ(hookLog.opened, 0);
    EXPECT_EQ(std::filesystem::last_write_time(CounterHostPath()), writeTime);
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(before));
}

// Here the clock is early and no hooks are installed by the test. The check must cope with having
// no dialog to ask, and must not fall back to resetting or saving.
TEST_F(BillingCheckTest, NoHooksMeansNoDialogAndNoChange) {
    const CounterRecord before = RecordOn(2007, 3, 10, 15);
    counterRecord = before;
    SetClock(At(2007, 1, 20, 7));
    CheckBillingPeriod();
    EXPECT_TRUE(SameRecord(counterRecord, before));
    EXPECT_FALSE(CounterBytes().has_value());
}

// The dialog's Update sets a clock that is still early and re-runs the check with the flag
// set; a notification meanwhile only brings the open dialog forward.
TEST_F(BillingCheckTest, UpdateFromTheOpenDialogResetsOnceStillEarly) {
    SetScreenHooks(LoggingHooks());
    // This runs nested inside the outer CheckBillingPeriod, called from its open hook. The first
    // inner check finds the dialog open and brings it forward. The clock then moves to 1 February,
    // still before the period start of 15 February, and with the flag set the second inner check
    // resets and saves.
    hookLog.onOpen = [] {
        CheckBillingPeriod();  // a notification while the dialog is open
        // Static storage keeps the time valid after the lambda returns, whatever use is made of
        // the pointer handed over.
        static const SYSTEMTIME picked = At(2007, 2, 1, 8);
        device::FreezeLocalTime(&picked);
        timeUpdateInProgress = true;
        CheckBillingPeriod();
        timeUpdateInProgress = false;
    };
    const CounterRecord before = RecordOn(2007, 3, 10, 15);
    counterRecord = before;
    SetClock(At(2007, 1, 20, 7));
    CheckBillingPeriod();
    // One opening in total: when the dialog returns, the outer check must not go round again and
    // open another.
    EXPECT_EQ(hookLog.opened, 1);
    EXPECT_EQ(hookLog.broughtToFront, 1);
    // The record carries the picked date, 1 February. If the outer check went on with the 20
    // January it started from, it would overwrite this result.
    const CounterRecord expected = Expected(before, BillingAction::Reset, At(2007, 2, 1));
    EXPECT_TRUE(SameRecord(counterRecord, expected));
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(expected));
}

}  // namespace
