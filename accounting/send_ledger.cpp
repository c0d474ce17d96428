// The send ledger: move classification and the booking of charges.
#include "accounting/send_ledger.h"

#include "accounting/billing_period.h"
#include "accounting/counter_file.h"
#include "accounting/saturating.h"
#include "accounting/screen_hooks.h"

// Classifies slot moves and books their charges on the process-wide record. BookCharge runs the
// billing check first, so a new day or period has moved the stored date and rolled the totals
// before ApplyCharge changes them. The refresh and the save come last and see the charged totals.
MoveKind ClassifyMove(int oldSlot, int newSlot) {
    if (oldSlot == 0 && newSlot == 1) {
        return MoveKind::Add;
    }
    if (oldSlot == 1 && newSlot == 0) {
        return MoveKind::Withdraw;
    }
    return MoveKind::None;
}

static void AddTo(int32_t* total, int32_t charge) {
    *total = SaturatingAdd(*total, charge);
}

static void WithdrawFrom(int32_t* total, int32_t charge) {
    // Stopping at zero matters after a rollover: withdrawing 5 from a new period's total of 3
    // leaves 0, not -2.
    const int32_t result = SaturatingSubtract(*total, charge);
    *total = result < 0 ? 0 : result;
}

void ApplyCharge(MoveKind kind, int32_t segmentCount, int32_t recipientCount) {
    if (kind == MoveKind::None) {
        return;
    }
    void (*change)(int32_t*, int32_t) = kind == MoveKind::Add ? AddTo : WithdrawFrom;
    // The charge is segments times recipients: 2 segments to 3 recipients change each total by 6.
    const int32_t charge = SaturatingMultiply(segmentCount, recipientCount);
    const int32_t day = counterRecord.day;
    // The stored day is always 1-31; a record that says otherwise has no slot to charge.
    if (day >= 1 && day <= 31) {
        change(&counterRecord.dayTotals[day - 1], charge);
    }
    change(&counterRecord.periodTotal, charge);
    change(&counterRecord.lifetimeTotal, charge);
}

void BookCharge(MoveKind kind, int32_t segmentCount, int32_t recipientCount) {
    CheckBillingPeriod();
    ApplyCharge(kind, segmentCount, recipientCount);
    RefreshMainWindowIfOpen();
    SaveCounter();
}
