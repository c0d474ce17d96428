// Little-endian encoding and decoding of the 160-byte counter record.
#include "accounting/counter_bytes.h"

#include <cstddef>

// Converts the counter record to and from its file bytes by shifting, so the result does not
// depend on the host's byte order. Both directions walk the fields through ForEachWord, whose
// visiting order alone fixes each word's offset, so encoding and decoding cannot disagree about
// the layout.
static void PutWord(BYTE* at, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    at[0] = static_cast<BYTE>(bits);
    at[1] = static_cast<BYTE>(bits >> 8);
    at[2] = static_cast<BYTE>(bits >> 16);
    at[3] = static_cast<BYTE>(bits >> 24);
}

static int32_t GetWord(const BYTE* at) {
    // The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more would
    // otherwise reach the sign bit of an int.
    const uint32_t bits = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                          (static_cast<uint32_t>(at[2]) << 16) |
                          (static_cast<uint32_t>(at[3]) << 24);
    return static_cast<int32_t>(bits);
}

// The words of a record in file order, 0 to 39.
template <typename Record, typename Visit>
static void ForEachWord(Record* record, Visit visit) {
    int32_t index = 0;
    visit(index++, record->year);
    visit(index++, record->month);
    visit(index++, record->day);
    // The day totals fill words 3 to 33, which puts periodTotal at word 34, byte 136.
    for (auto& total : record->dayTotals) {
        visit(index++, total);
    }
    visit(index++, record->periodTotal);
    visit(index++, record->lastPeriodTotal);
    visit(index++, record->lifetimeTotal);
    visit(index++, record->reserved);
    visit(index++, record->billingDay);
    visit(index++, record->monthlyAllowance);
}

void EncodeCounterRecord(const CounterRecord* record, BYTE bytes[kCounterBytes]) {
    ForEachWord(record, [bytes](int32_t index, int32_t value) {
        PutWord(bytes + std::ptrdiff_t{4} * index, value);
    });
}

void DecodeCounterRecord(const BYTE bytes[kCounterBytes], CounterRecord* record) {
    ForEachWord(record, [bytes](int32_t index, int32_t& value) {
        value = GetWord(bytes + std::ptrdiff_t{4} * index);
    });
}
