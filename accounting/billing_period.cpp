// The billing period engine: billing dates, the billing check and its time-change hook.
#include "accounting/billing_period.h"

#include "accounting/calendar.h"
#include "accounting/counter_file.h"
#include "accounting/screen_hooks.h"

bool timeUpdateInProgress = false;

SYSTEMTIME BillingDate(int year, int month, int billingDay) {
    int32_t y = year;
    int32_t m = month;
    StepMonth(&y, &m, 0);
    int32_t day = billingDay;
    const int32_t length = DaysInMonth(y, m);
    if (day > length) {
        day = length;
    }
    if (day < 1) {
        day = 1;
    }
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(y);
    date.wMonth = static_cast<WORD>(m);
    date.wDay = static_cast<WORD>(day);
    return date;
}

// The first month of the period holding the stored date. The stored day is compared with
// the billing date of its own month, clamped to the month's length: the last day of a month
// shorter than the billing day begins a period.
static void PeriodStartMonth(const CounterRecord* record, int32_t* year, int32_t* month) {
    *year = record->year;
    *month = record->month;
    StepMonth(year, month, 0);
    const SYSTEMTIME ownBillingDate = BillingDate(*year, *month, record->billingDay);
    if (record->day < ownBillingDate.wDay) {
        StepMonth(year, month, -1);
    }
}

BillingPeriod CurrentBillingPeriod(const CounterRecord* record) {
    int32_t year = 0;
    int32_t month = 0;
    PeriodStartMonth(record, &year, &month);
    BillingPeriod period;
    period.start = BillingDate(year, month, record->billingDay);
    period.end = BillingDate(year, month + 1, record->billingDay);
    period.limit = BillingDate(year, month + 2, record->billingDay);
    return period;
}

// Where a date the clock cannot give lies: the billing dates before 1601 come before every
// clock reading, those after 30827 after every one. 0 for a date the clock can give.
static int OutOfRangeSide(const SYSTEMTIME& date, BOOL converted) {
    if (converted) {
        return 0;
    }
    return date.wYear < 1601 ? -1 : 1;
}

// -1, 0 or 1 as `first` lies before, at or after `second`, to the millisecond.
static LONG CompareTimes(const SYSTEMTIME& first, const SYSTEMTIME& second) {
    FILETIME firstTime{};
    FILETIME secondTime{};
    const int firstSide = OutOfRangeSide(first, SystemTimeToFileTime(&first, &firstTime));
    const int secondSide = OutOfRangeSide(second, SystemTimeToFileTime(&second, &secondTime));
    if (firstSide != 0 || secondSide != 0) {
        return firstSide < secondSide ? -1 : firstSide > secondSide ? 1 : 0;
    }
    return CompareFileTime(&firstTime, &secondTime);
}

static bool IsStoredDay(const CounterRecord* record, const SYSTEMTIME& now) {
    return record->year == now.wYear && record->month == now.wMonth && record->day == now.wDay;
}

static void RollOver(CounterRecord* record, const SYSTEMTIME& now) {
    SetStoredDate(record, now);
    ClearDayTotals(record);
    record->lastPeriodTotal = record->periodTotal;
    record->periodTotal = 0;
}

BillingAction AdvanceBillingPeriod(CounterRecord* record, const SYSTEMTIME& now) {
    if (IsStoredDay(record, now)) {
        return BillingAction::None;
    }
    const BillingPeriod period = CurrentBillingPeriod(record);
    if (CompareTimes(now, period.start) < 0) {
        return BillingAction::TimeChange;
    }
    if (CompareTimes(now, period.limit) >= 0) {
        ResetTotalsOn(record, now);
        return BillingAction::Reset;
    }
    if (CompareTimes(now, period.end) >= 0) {
        RollOver(record, now);
        return BillingAction::Rollover;
    }
    SetStoredDate(record, now);
    return BillingAction::MoveDate;
}

static void RunTimeChangeHook(const SYSTEMTIME& now) {
    if (timeUpdateInProgress) {
        ResetTotalsOn(&counterRecord, now);
        SaveCounter();
        timeUpdateInProgress = false;
        return;
    }
    if (HookTimeChangeDialogOpen()) {
        HookBringTimeChangeDialogToFront();
        return;
    }
    HookOpenTimeChangeDialog();
}

void CheckBillingPeriod() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const BillingAction action = AdvanceBillingPeriod(&counterRecord, now);
    if (action == BillingAction::TimeChange) {
        RunTimeChangeHook(now);
    } else if (action != BillingAction::None) {
        SaveCounter();
    }
}

SYSTEMTIME NextBillingDate() {
    return CurrentBillingPeriod(&counterRecord).end;
}
