// The accounting tests' device root, clock and counter file helpers.
#include "accounting_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "accounting/billing_period.h"
#include "accounting/screen_hooks.h"
#include "counter_place.h"
#include "device/root.h"

namespace fs = std::filesystem;

// Gives the accounting tests a known starting state and a view of the counter file that bypasses
// the accounting code. SetUp makes the device, places the counter file's folder in it, resets the
// accounting globals and freezes the clock; the byte helpers then read, write or remove the file
// through its host path. RecordOn and LittleEndianBytes supply a filled record and the bytes to
// compare it with.
CounterRecord RecordOn(int year, int month, int day, int billingDay) {
    CounterRecord record{};
    record.year = year;
    record.month = month;
    record.day = day;
    for (int i = 0; i < 31; ++i) {
        // The slots run from 100 to 130, so a shifted or swapped day total shows in a comparison.
        record.dayTotals[i] = 100 + i;
    }
    record.periodTotal = 1234;
    record.lastPeriodTotal = 777;
    record.lifetimeTotal = 98765;
    record.reserved = 42;
    record.billingDay = billingDay;
    record.monthlyAllowance = 300;
    return record;
}

bool SameRecord(const CounterRecord& a, const CounterRecord& b) {
    // Every byte counts, the reserved field and all 31 day totals included.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void AccountingTest::SetUp() {
    TempDeviceTest::SetUp();
    // A failed assertion in the base SetUp returns from that function alone; without this check
    // the lines below would use a device that was not made.
    if (HasFatalFailure()) return;
    test_support::PlaceCounterFile(u"\\Program Files\\Quorvel\\counter.dat");
    // These globals outlive a test, so what the previous case left in them must be cleared.
    counterRecord = CounterRecord{};
    timeUpdateInProgress = false;
    SetScreenHooks(ScreenHooks{});
    SetClock(At(2007, 3, 15, 12));
}

void AccountingTest::TearDown() {
    SetScreenHooks(ScreenHooks{});
    TempDeviceTest::TearDown();
}

void AccountingTest::SetClock(const SYSTEMTIME& now) {
    device().FreezeClock(now);
}

fs::path AccountingTest::CounterHostPath() const {
    return device::FileSystemRoot() / "Program Files" / "Quorvel" / "counter.dat";
}

std::optional<std::vector<uint8_t>> AccountingTest::CounterBytes() const {
    std::ifstream in(CounterHostPath(), std::ios::binary);
    // A missing file gives nothing, while an empty one gives an empty vector.
    if (!in) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void AccountingTest::WriteCounterBytes(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(CounterHostPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void AccountingTest::RemoveCounterFile() const {
    std::error_code ignored;
    fs::remove(CounterHostPath(), ignored);
}

std::vector<uint8_t> LittleEndianBytes(const CounterRecord& record) {
    std::vector<int32_t> words = {record.year, record.month, record.day};
    words.insert(words.end(), std::begin(record.dayTotals), std::end(record.dayTotals));
    for (int32_t w : {record.periodTotal, record.lastPeriodTotal, record.lifetimeTotal,
                      record.reserved, record.billingDay, record.monthlyAllowance}) {
        words.push_back(w);
    }
    std::vector<uint8_t> bytes;
    for (int32_t w : words) {
        // Shifting the unsigned value brings in zeros and keeps the bit pattern of negative
        // numbers. The year 2007, 0x7D7, becomes D7 07 00 00.
        const uint32_t u = static_cast<uint32_t>(w);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>((u >> shift) & 0xFF));
        }
    }
    return bytes;
}
