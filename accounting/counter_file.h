// counter.dat: reading and writing the record with retries, and the record's saves.
#pragma once

#include "accounting/counter_record.h"

constexpr int kCounterAttempts = 5;
constexpr DWORD kCounterRetryWaitMs = 200;

// True when the file was opened and read into `record` (repaired if short or damaged).
// A missing file gives false at once; any other failed open waits 200 ms and tries again.
bool ReadCounterFile(LPCWSTR path, CounterRecord* record, int attempts);
// ReadCounterFile that also tells whether the file was short or damaged and had to be repaired.
bool ReadCounterFileChecked(LPCWSTR path, CounterRecord* record, int attempts, bool* repaired);
// True when the file was opened and the 160 bytes written at its start; never truncates. A
// missing file is created whole (written aside, then moved into place).
bool WriteCounterFile(LPCWSTR path, const CounterRecord* record, int attempts);

// WriteCounterFile(counterPath, &counterRecord, 5).
void SaveCounter();
// ResetTotals, then SaveCounter.
void ResetCounter();
// Reads counter.dat, or defaults the record and saves it when no file can be read. A file
// that had to be repaired is saved at once, so that the repair holds from now on.
void LoadCounter();
