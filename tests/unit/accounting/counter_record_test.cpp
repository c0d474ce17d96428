// Default and reset rules of the counter record: which words each one sets and which it keeps.
#include "accounting/counter_record.h"

#include <gtest/gtest.h>

#include "accounting/counter_file.h"
#include "accounting_fixture.h"

namespace {

class CounterRecordTest : public AccountingTest {};

TEST_F(CounterRecordTest, SetDefaultsClearsEverythingButToday) {
    SetClock(At(2016, 2, 29, 8, 30));
    // Starts from a filled record with another date, so a word that SetDefaults forgot would keep
    // its old value and show.
    CounterRecord record = RecordOn(2007, 3, 15, 20);
    SetDefaults(&record);
    CounterRecord expected{};
    expected.year = 2016;
    expected.month = 2;
    expected.day = 29;
    expected.billingDay = 1;
    expected.monthlyAllowance = 500;
    EXPECT_TRUE(SameRecord(record, expected));
}

TEST_F(CounterRecordTest, ResetTotalsKeepsLifetimeReservedAndSettings) {
    SetClock(At(2008, 1, 2, 23, 59, 59, 999));
    // The clock is a new year and a new month away from the stored date, so each part of the date
    // has to change.
    const CounterRecord before = RecordOn(2007, 12, 31, 20);
    CounterRecord record = before;
    ResetTotals(&record);
    // Starting from zero means that the day totals and both period totals must be cleared, the
    // last period's included; a reset is not a rollover.
    CounterRecord expected{};
    expected.year = 2008;
    expected.month = 1;
    expected.day = 2;
    expected.lifetimeTotal = before.lifetimeTotal;
    expected.reserved = before.reserved;
    expected.billingDay = before.billingDay;
    expected.monthlyAllowance = before.monthlyAllowance;
    EXPECT_TRUE(SameRecord(record, expected));
}

TEST_F(CounterRecordTest, ResetCounterResetsTheRecordAndSavesIt) {
    SetClock(At(2007, 4, 1, 10));
    counterRecord = RecordOn(2007, 3, 15, 20);
    CounterRecord expected = counterRecord;
    // The expectation comes from ResetTotals itself, so this test shows only that ResetCounter
    // applies that rule to the shared record and saves the result.
    ResetTotals(&expected);
    ResetCounter();
    EXPECT_TRUE(SameRecord(counterRecord, expected));
    EXPECT_EQ(counterRecord.day, 1);
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(expected));
}

}  // namespace
