// Repair of short or damaged counter records.
#include "accounting/counter_repair.h"

#include "accounting/calendar.h"
#include "accounting/counter_bytes.h"

// Words from `wordsRead` on take their default values.
static void DefaultUnreadWords(CounterRecord* record, const CounterRecord& defaults,
                               int32_t wordsRead) {
    BYTE readBytes[kCounterBytes];
    BYTE defaultBytes[kCounterBytes];
    // Working on the encoded bytes lets the cut fall at any word without naming fields: with 34
    // words read, bytes 136 to 159 come from the defaults, while the date and day totals stay as
    // read.
    EncodeCounterRecord(record, readBytes);
    EncodeCounterRecord(&defaults, defaultBytes);
    for (int32_t at = wordsRead * 4; at < static_cast<int32_t>(kCounterBytes); ++at) {
        readBytes[at] = defaultBytes[at];
    }
    DecodeCounterRecord(readBytes, record);
}

bool RepairCounterRecord(CounterRecord* record, int32_t wordsRead) {
    bool repaired = wordsRead < kCounterWords;
    if (wordsRead < 0) {
        wordsRead = 0;
    }
    if (wordsRead > kCounterWords) {
        wordsRead = kCounterWords;
    }
    CounterRecord defaults{};
    SetDefaults(&defaults);
    DefaultUnreadWords(record, defaults, wordsRead);
    // With fewer than three words, a year from the file could sit beside today's month and day and
    // still pass the calendar check, so the whole date is replaced.
    if (wordsRead < 3 || !IsUsableStoredDate(record->year, record->month, record->day)) {
        record->year = defaults.year;
        record->month = defaults.month;
        record->day = defaults.day;
        repaired = true;
    }
    // Day 31 is valid for every month, because BillingDate clamps it to the month's length.
    if (record->billingDay < 1 || record->billingDay > 31) {
        record->billingDay = kDefaultBillingDay;
        repaired = true;
    }
    return repaired;
}
