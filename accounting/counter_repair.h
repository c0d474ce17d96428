// Repair of a counter record read from a short or damaged counter.dat, so that the billing
// engine and the ledger only ever meet a usable date and billing day.
#pragma once

#include "accounting/counter_record.h"

// `wordsRead` words (0-40) came from the file. Words the file did not cover take the value
// SetDefaults gives them (totals 0, billing day 1, allowance 500); a stored date that is not
// wholly read or not usable becomes today; a billing day outside 1-31 becomes 1. Every total
// that was read is kept as read. A complete, valid record is left exactly as it is.
// True when anything had to be repaired.
bool RepairCounterRecord(CounterRecord* record, int32_t wordsRead);
