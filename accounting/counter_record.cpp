// The process-wide counter record and its default and reset rules.
#include "accounting/counter_record.h"

// Holds the process-wide record and path, and layers the resets: SetDefaults goes through
// ResetTotalsOn, which sets the date and clears the day and period totals, then fills the
// remaining words.
CounterRecord counterRecord;
WCHAR counterPath[MAX_PATH];

void SetStoredDate(CounterRecord* record, const SYSTEMTIME& today) {
    record->year = today.wYear;
    record->month = today.wMonth;
    record->day = today.wDay;
}

void ClearDayTotals(CounterRecord* record) {
    for (int32_t& total : record->dayTotals) {
        total = 0;
    }
}

void SetDefaults(CounterRecord* record) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    ResetTotalsOn(record, today);
    // ResetTotalsOn leaves these last four words as they were, so the defaults have to set them
    // here.
    record->lifetimeTotal = 0;
    record->reserved = 0;
    record->billingDay = kDefaultBillingDay;
    record->monthlyAllowance = kDefaultMonthlyAllowance;
}

void ResetTotalsOn(CounterRecord* record, const SYSTEMTIME& today) {
    SetStoredDate(record, today);
    ClearDayTotals(record);
    record->periodTotal = 0;
    record->lastPeriodTotal = 0;
}

void ResetTotals(CounterRecord* record) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    ResetTotalsOn(record, today);
}
