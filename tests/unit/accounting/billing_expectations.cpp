// What each billing action makes of a record, and readable names for test messages.
#include "billing_expectations.h"

// Supplies the billing tests with the record each action should leave behind and with readable
// text for clock readings and actions. Expected works on its own copy of the record, so the
// caller's stays as it was before the action.
std::string Text(const SYSTEMTIME& t) {
    return std::to_string(t.wYear) + "-" + std::to_string(t.wMonth) + "-" + std::to_string(t.wDay) +
           " " + std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + ":" +
           std::to_string(t.wSecond) + "." + std::to_string(t.wMilliseconds);
}

// The record after `action`, as the billing rules describe it.
CounterRecord Expected(CounterRecord record, BillingAction action, const SYSTEMTIME& now) {
    if (action == BillingAction::None || action == BillingAction::TimeChange) {
        return record;
    }
    record.year = now.wYear;
    record.month = now.wMonth;
    record.day = now.wDay;
    if (action == BillingAction::MoveDate) {
        return record;
    }
    for (int32_t& total : record.dayTotals) {
        total = 0;
    }
    // Read before periodTotal is cleared below. With a period total of 1234, a Rollover leaves
    // 1234 here and a Reset leaves 0; the lifetime total is kept in both.
    record.lastPeriodTotal = action == BillingAction::Rollover ? record.periodTotal : 0;
    record.periodTotal = 0;
    return record;
}

const char* Name(BillingAction action) {
    switch (action) {
        case BillingAction::None:
            return "None";
        case BillingAction::MoveDate:
            return "MoveDate";
        case BillingAction::Rollover:
            return "Rollover";
        case BillingAction::Reset:
            return "Reset";
        case BillingAction::TimeChange:
            return "TimeChange";
    }
    // Reached only by a value that is none of the named actions.
    return "?";
}
