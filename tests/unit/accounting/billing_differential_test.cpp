// The billing check against an independent calendar computed with std::chrono: every stored
// date from 1900 to 2100, every billing day, clock readings at and around the boundaries.
#include <gtest/gtest.h>

#include <chrono>

#include "accounting/billing_period.h"
#include "accounting_fixture.h"
#include "billing_expectations.h"

namespace {

// An independent calendar: billing dates and actions computed with std::chrono.
namespace model {

using namespace std::chrono;
using Instant = sys_time<milliseconds>;

// Checks AdvanceBillingPeriod against a second calculation that shares none of its code. For each
// stored date and billing day, PeriodOf finds the period's bounds, Reading picks a clock time near
// or far from them, and ActionAt names the action due. The test then runs the real function on a
// copy of the record and compares both the action and the resulting record with the expected ones.
sys_days Billing(year_month month, int billingDay) {
    const unsigned last = static_cast<unsigned>((month / std::chrono::last).day());
    const unsigned wanted = static_cast<unsigned>(billingDay);
    return sys_days{month / day{wanted < last ? wanted : last}};
}

// The period runs from start up to but not including end; limit is the end of the period after it.
struct Period {
    sys_days start, end, limit;
};

Period PeriodOf(year_month_day stored, int billingDay) {
    year_month month = stored.year() / stored.month();
    // A date on the billing day itself already belongs to the new period. Stored March 15 with
    // billing day 20 lies before March 20, so the period starts on February 20, ends on March 20
    // and has its limit on April 20.
    if (sys_days{stored} < Billing(month, billingDay)) {
        month -= months{1};
    }
    // Each bound is clamped from the wanted day anew, so a short month does not shorten the next:
    // billing day 31 gives January 31, February 28 or 29, then March 31.
    return {Billing(month, billingDay), Billing(month + months{1}, billingDay),
            Billing(month + months{2}, billingDay)};
}

BillingAction ActionAt(const Period& period, year_month_day stored, Instant now) {
    // The same day must be tested first, since it lies inside the period and would otherwise count
    // as MoveDate.
    if (floor<days>(now) == sys_days{stored}) {
        return BillingAction::None;
    }
    if (now < period.start) {
        return BillingAction::TimeChange;
    }
    // The limit lies beyond the end, so it has to be tested before it, or a Reset would pass for a
    // Rollover.
    if (now >= period.limit) {
        return BillingAction::Reset;
    }
    // MoveDate also covers a clock set back to an earlier day, as long as that day is still within
    // the period.
    return now >= period.end ? BillingAction::Rollover : BillingAction::MoveDate;
}

SYSTEMTIME ToSystemTime(Instant now) {
    const sys_days date = floor<days>(now);
    const year_month_day ymd{date};
    // Milliseconds since midnight, split below into hours, minutes, seconds and the rest.
    const int64_t ms = (now - date).count();
    return At(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(ms / 3'600'000),
              static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
              static_cast<int>(ms % 1000));
}

// Clock readings around one stored date: the boundaries and a few days away.
constexpr int kReadingKinds = 12;
Instant Reading(int kind, const Period& period, year_month_day stored) {
    const Instant day = Instant{sys_days{stored}};
    switch (kind) {
        case 0:
            return Instant{period.start} - milliseconds{1};
        case 1:
            return Instant{period.start};
        case 2:
            return Instant{period.end} - milliseconds{1};
        case 3:
            return Instant{period.end};
        case 4:
            return Instant{period.limit} - milliseconds{1};
        case 5:
            return Instant{period.limit};
        case 6:
            return day + hours{23} + minutes{59};
        case 7:
            return day + days{1} + hours{5};
        case 8:
            return day - days{1} + hours{23};
        case 9:
            // Always past the end, but a Rollover or a Reset depending on how late in its period
            // the stored date lies.
            return day + days{45} + minutes{1};
        case 10:
            return day - days{400};
        default:
            return day + days{3000};
    }
}

}  // namespace model

TEST(BillingDifferential, EveryStoredDateFrom1900To2100) {
    using namespace std::chrono;
    const sys_days first = sys_days{year{1900} / January / 1};
    const sys_days last = sys_days{year{2100} / December / 31};
    int64_t checked = 0;
    int64_t failures = 0;
    int index = 0;
    for (sys_days date = first; date <= last; date += days{1}, ++index) {
        const year_month_day stored{date};
        const int y = static_cast<int>(stored.year());
        const int m = static_cast<int>(static_cast<unsigned>(stored.month()));
        const int d = static_cast<int>(static_cast<unsigned>(stored.day()));
        for (int billingDay = 1; billingDay <= 31; ++billingDay) {
            const model::Period period = model::PeriodOf(stored, billingDay);
            const CounterRecord before = RecordOn(y, m, d, billingDay);
            // One reading a case; over the 31 billing days of a date every kind comes up.
            {
                // 5 and 12 have no common factor, so any twelve billing days in a row meet all
                // twelve kinds. For index 0, billing days 1, 2 and 3 give kinds 5, 10 and 3.
                const int kind = (index + billingDay * 5) % model::kReadingKinds;
                const model::Instant now = model::Reading(kind, period, stored);
                const SYSTEMTIME clock = model::ToSystemTime(now);
                const BillingAction expectedAction = model::ActionAt(period, stored, now);
                CounterRecord record = before;
                const BillingAction action = AdvanceBillingPeriod(&record, clock);
                ++checked;
                if (action != expectedAction ||
                    !SameRecord(record, Expected(before, expectedAction, clock))) {
                    // Every failure is counted, but only the first ten are printed, as a single
                    // mistake could fail a great many cases.
                    if (++failures <= 10) {
                        ADD_FAILURE() << "stored " << y << "-" << m << "-" << d
                                      << " b=" << billingDay << " now " << Text(clock) << ": got "
                                      << Name(action) << ", expected " << Name(expectedAction);
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // 201 years of 365 days and 49 leap days make 73,414 dates, 1900 and 2100 not being leap
    // years. The count shows that the loops skipped nothing.
    EXPECT_EQ(checked, 73'414 * 31);
}

}  // namespace
