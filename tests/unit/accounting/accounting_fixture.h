// A temporary device per test (a bare root), the counter path inside it, a frozen clock and helpers
// to look at counter.dat from the host side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "accounting/counter_record.h"
#include "system_time.h"
#include "temp_device_test.h"
#include "windows.h"

// A record with the stored date, billing day and distinct totals, for comparisons.
CounterRecord RecordOn(int year, int month, int day, int billingDay);

bool SameRecord(const CounterRecord& a, const CounterRecord& b);

class AccountingTest : public test_support::TempDeviceTest {
  protected:
    AccountingTest() : TempDeviceTest({.prefix = "quorvel-accounting", .profile = nullptr}) {}
    void SetUp() override;
    void TearDown() override;

    // Makes GetLocalTime return exactly `now`.
    void SetClock(const SYSTEMTIME& now);

    std::filesystem::path CounterHostPath() const;
    // Bytes of counter.dat, or nothing when it does not exist.
    std::optional<std::vector<uint8_t>> CounterBytes() const;
    void WriteCounterBytes(const std::vector<uint8_t>& bytes) const;
    void RemoveCounterFile() const;
};

// The little-endian bytes of a record, written out word by word.
std::vector<uint8_t> LittleEndianBytes(const CounterRecord& record);
