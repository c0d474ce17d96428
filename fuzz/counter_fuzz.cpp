// Fuzz target: a counter.dat image of 0-200 bytes, decoded and repaired as the counter file
// reader does, then one billing check against a valid clock reading.
//
// Input: 16 control bytes (today's date for the repair, the clock reading for the check), then
// the file image. Shorter inputs are padded with zeros.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "accounting/billing_period.h"
#include "accounting/counter_bytes.h"
#include "accounting/counter_repair.h"
#include "device/clock.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t kControlBytes = 16;
constexpr size_t kMaxImage = 200;
constexpr int kFirstUsableYear = 1602;
constexpr int kLastUsableYear = 30826;
constexpr int kFirstClockYear = 1601;
constexpr int kLastClockYear = 30827;

int MonthLength(int year, int month) {
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
}

uint16_t Word16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

int InRange(int value, int first, int last) {
    return first +
           static_cast<int>(static_cast<unsigned>(value) % static_cast<unsigned>(last - first + 1));
}

// A valid local time from six control bytes, its year within [firstYear, lastYear].
SYSTEMTIME MakeTime(const uint8_t* at, int year, int firstYear, int lastYear) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year < firstYear  ? firstYear
                                   : year > lastYear ? lastYear
                                                     : year);
    time.wMonth = static_cast<WORD>(InRange(at[0], 1, 12));
    time.wDay = static_cast<WORD>(InRange(at[1], 1, MonthLength(time.wYear, time.wMonth)));
    time.wHour = static_cast<WORD>(InRange(at[2], 0, 23));
    time.wMinute = static_cast<WORD>(InRange(at[3], 0, 59));
    time.wSecond = static_cast<WORD>(InRange(at[4], 0, 59));
    time.wMilliseconds = static_cast<WORD>(InRange(Word16(at + 4) >> 6, 0, 999));
    return time;
}

bool SameRecord(const CounterRecord& a, const CounterRecord& b) {
    BYTE first[kCounterBytes];
    BYTE second[kCounterBytes];
    EncodeCounterRecord(&a, first);
    EncodeCounterRecord(&b, second);
    return std::memcmp(first, second, kCounterBytes) == 0;
}

bool DayTotalsZero(const CounterRecord& record) {
    for (int32_t total : record.dayTotals) {
        if (total != 0) return false;
    }
    return true;
}

bool StoredDateIs(const CounterRecord& record, const SYSTEMTIME& time) {
    return record.year == time.wYear && record.month == time.wMonth && record.day == time.wDay;
}

int32_t WordAt(const uint8_t* image, size_t word) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | image[word * 4 + static_cast<size_t>(i)];
    return static_cast<int32_t>(bits);
}

// The invariants the billing engine and the ledger rely on, and what the repair keeps.
void CheckRepaired(const CounterRecord& record, const uint8_t* image, size_t imageSize,
                   const SYSTEMTIME& today) {
    FUZZ_CHECK(record.year >= kFirstUsableYear && record.year <= kLastUsableYear);
    FUZZ_CHECK(record.month >= 1 && record.month <= 12);
    FUZZ_CHECK(record.day >= 1 && record.day <= MonthLength(record.year, record.month));
    FUZZ_CHECK(record.billingDay >= 1 && record.billingDay <= 31);
    const size_t wordsRead = imageSize / 4 > 40 ? 40 : imageSize / 4;
    if (wordsRead < 3) FUZZ_CHECK(StoredDateIs(record, today));
    // Every total that was read is kept as read; an unread one takes its default.
    for (size_t i = 0; i < 31; ++i) {
        const size_t word = 3 + i;
        FUZZ_CHECK(record.dayTotals[i] == (word < wordsRead ? WordAt(image, word) : 0));
    }
    FUZZ_CHECK(record.periodTotal == (34 < wordsRead ? WordAt(image, 34) : 0));
    FUZZ_CHECK(record.lastPeriodTotal == (35 < wordsRead ? WordAt(image, 35) : 0));
    FUZZ_CHECK(record.lifetimeTotal == (36 < wordsRead ? WordAt(image, 36) : 0));
    FUZZ_CHECK(record.monthlyAllowance == (39 < wordsRead ? WordAt(image, 39) : 500));
}

// An image of a complete, valid record comes back from decode, repair and encode unchanged.
void CheckValidImageSurvives(const CounterRecord& decoded, bool repaired, const uint8_t* image,
                             size_t imageSize) {
    if (imageSize < kCounterBytes) return;
    const bool usableDate = decoded.year >= kFirstUsableYear && decoded.year <= kLastUsableYear &&
                            decoded.month >= 1 && decoded.month <= 12 && decoded.day >= 1 &&
                            decoded.day <= MonthLength(decoded.year, decoded.month);
    const bool usableBillingDay = decoded.billingDay >= 1 && decoded.billingDay <= 31;
    if (!usableDate || !usableBillingDay) {
        FUZZ_CHECK(repaired);
        return;
    }
    FUZZ_CHECK(!repaired);
    BYTE encoded[kCounterBytes];
    EncodeCounterRecord(&decoded, encoded);
    FUZZ_CHECK(std::memcmp(encoded, image, kCounterBytes) == 0);
}

// What one billing check may do to the record, by the action it reports.
void CheckAdvance(const CounterRecord& before, const CounterRecord& after, BillingAction action,
                  const SYSTEMTIME& now) {
    CounterRecord expected = before;
    switch (action) {
        case BillingAction::None:
            FUZZ_CHECK(StoredDateIs(before, now));
            break;
        case BillingAction::TimeChange:
            FUZZ_CHECK(!StoredDateIs(before, now));
            break;
        case BillingAction::MoveDate:
            break;
        case BillingAction::Rollover:
            std::memset(expected.dayTotals, 0, sizeof expected.dayTotals);
            expected.lastPeriodTotal = before.periodTotal;
            expected.periodTotal = 0;
            break;
        case BillingAction::Reset:
            std::memset(expected.dayTotals, 0, sizeof expected.dayTotals);
            expected.lastPeriodTotal = 0;
            expected.periodTotal = 0;
            break;
    }
    if (action != BillingAction::None && action != BillingAction::TimeChange) {
        FUZZ_CHECK(StoredDateIs(after, now));
        expected.year = after.year;
        expected.month = after.month;
        expected.day = after.day;
    }
    FUZZ_CHECK(SameRecord(expected, after));
    if (action == BillingAction::Rollover || action == BillingAction::Reset) {
        FUZZ_CHECK(DayTotalsZero(after));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t control[kControlBytes] = {};
    std::memcpy(control, data, size < kControlBytes ? size : kControlBytes);
    const uint8_t* image = size > kControlBytes ? data + kControlBytes : nullptr;
    size_t imageSize = size > kControlBytes ? size - kControlBytes : 0;
    if (imageSize > kMaxImage) imageSize = kMaxImage;

    const SYSTEMTIME today =
        MakeTime(control + 2, InRange(Word16(control), kFirstUsableYear, kLastUsableYear),
                 kFirstUsableYear, kLastUsableYear);
    device::FreezeLocalTime(&today);

    BYTE bytes[kCounterBytes] = {};
    if (image) std::memcpy(bytes, image, imageSize < kCounterBytes ? imageSize : kCounterBytes);
    CounterRecord record{};
    DecodeCounterRecord(bytes, &record);
    const CounterRecord decoded = record;
    const bool repaired = RepairCounterRecord(&record, static_cast<int32_t>(imageSize / 4));
    CheckRepaired(record, bytes, imageSize, today);
    CheckValidImageSurvives(decoded, repaired, bytes, imageSize);

    // The clock reading: near the stored date when the low bit says so, anywhere otherwise.
    const int delta = static_cast<int>(control[8] % 5) - 2;
    const int year = (control[9] & 1)
                         ? record.year + delta
                         : InRange(Word16(control + 8) >> 1, kFirstClockYear, kLastClockYear);
    const SYSTEMTIME now = MakeTime(control + 10, year, kFirstClockYear, kLastClockYear);
    const CounterRecord before = record;
    const BillingAction action = AdvanceBillingPeriod(&record, now);
    CheckAdvance(before, record, action, now);
    // A second check at the same moment finds the record up to date.
    if (action != BillingAction::TimeChange) {
        const CounterRecord advanced = record;
        FUZZ_CHECK(AdvanceBillingPeriod(&record, now) == BillingAction::None);
        FUZZ_CHECK(SameRecord(advanced, record));
    }
    return 0;
}
