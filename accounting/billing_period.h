// The billing period engine: billing dates, the billing check that brings the counter record
// up to date with the local clock, and the next billing date the main window shows.
#pragma once

#include "accounting/counter_record.h"

// What one billing check does to the record.
enum class BillingAction {
    None,        // same day as the stored date
    MoveDate,    // a new day inside the current period
    Rollover,    // the next period: period total becomes the last-period total
    Reset,       // two or more periods passed: ResetTotals
    TimeChange,  // the clock lies before the current period: the time-change hook runs
};

// Set by the Time change dialog around its re-run of CheckBillingPeriod.
extern bool timeUpdateInProgress;

// (year, month) at 00:00:00.000 on min(billingDay, length of that month). A month outside
// 1-12 is taken as the month that many steps away (0 is December of the year before).
SYSTEMTIME BillingDate(int year, int month, int billingDay);

// The date of the billing period that holds the stored date, with the two after it.
struct BillingPeriod {
    SYSTEMTIME start;  // beginning of the current period
    SYSTEMTIME end;    // beginning of the next period
    SYSTEMTIME limit;  // beginning of the period after that
};
BillingPeriod CurrentBillingPeriod(const CounterRecord* record);

// Brings `record` up to date with `now` in memory: moves the stored date, rolls over or
// resets as the check does. Saves nothing and leaves the record alone for None and
// TimeChange.
BillingAction AdvanceBillingPeriod(CounterRecord* record, const SYSTEMTIME& now);

// The billing check on the process-wide record, against the local clock. Saves after every
// change; runs the time-change hook when the clock lies before the current period.
void CheckBillingPeriod();

// The end of the current period: the next billing date after the stored date.
SYSTEMTIME NextBillingDate();
