// The one usage record: stored date, 31 day totals, period, last-period and lifetime totals,
// and the two user settings. 40 signed 32-bit words, the layout of counter.dat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

struct CounterRecord {
    int32_t year, month, day;
    int32_t dayTotals[31];
    int32_t periodTotal, lastPeriodTotal, lifetimeTotal, reserved, billingDay, monthlyAllowance;
};

static_assert(sizeof(CounterRecord) == 160);
static_assert(offsetof(CounterRecord, year) == 0);
static_assert(offsetof(CounterRecord, month) == 4);
static_assert(offsetof(CounterRecord, day) == 8);
static_assert(offsetof(CounterRecord, dayTotals) == 12);
static_assert(offsetof(CounterRecord, periodTotal) == 136);
static_assert(offsetof(CounterRecord, lastPeriodTotal) == 140);
static_assert(offsetof(CounterRecord, lifetimeTotal) == 144);
static_assert(offsetof(CounterRecord, reserved) == 148);
static_assert(offsetof(CounterRecord, billingDay) == 152);
static_assert(offsetof(CounterRecord, monthlyAllowance) == 156);

constexpr int32_t kCounterWords = 40;
constexpr DWORD kCounterBytes = 160;
constexpr int32_t kDefaultBillingDay = 1;
constexpr int32_t kDefaultMonthlyAllowance = 500;

// The process-wide record, all zeros until LoadCounter fills it.
extern CounterRecord counterRecord;
// Full device path of counter.dat, built once at start-up.
extern WCHAR counterPath[MAX_PATH];

// Stored date := today; every total and `reserved` := 0; billing day 1, allowance 500.
void SetDefaults(CounterRecord* record);
// Stored date := today; day totals, period and last-period totals := 0; the rest is kept.
void ResetTotals(CounterRecord* record);
// ResetTotals with `today` as the local date.
void ResetTotalsOn(CounterRecord* record, const SYSTEMTIME& today);
// Stored date := the date of `today`.
void SetStoredDate(CounterRecord* record, const SYSTEMTIME& today);
// All 31 day totals := 0.
void ClearDayTotals(CounterRecord* record);
