// Reading and writing counter.dat, and the record's save, reset and load.
#include "accounting/counter_file.h"

#include "accounting/counter_bytes.h"
#include "accounting/counter_repair.h"

// True when the record read had to be repaired.
static bool ReadOpenedCounterFile(HANDLE file, CounterRecord* record) {
    BYTE bytes[kCounterBytes] = {};
    DWORD bytesRead = 0;
    if (!ReadFile(file, bytes, kCounterBytes, &bytesRead, nullptr) || bytesRead > kCounterBytes) {
        bytesRead = 0;
    }
    DecodeCounterRecord(bytes, record);
    return RepairCounterRecord(record, static_cast<int32_t>(bytesRead / 4));
}

bool ReadCounterFile(LPCWSTR path, CounterRecord* record, int attempts) {
    bool repaired = false;
    return ReadCounterFileChecked(path, record, attempts, &repaired);
}

bool ReadCounterFileChecked(LPCWSTR path, CounterRecord* record, int attempts, bool* repaired) {
    *repaired = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            *repaired = ReadOpenedCounterFile(file, record);
            CloseHandle(file);
            return true;
        }
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return false;
        }
        Sleep(kCounterRetryWaitMs);
    }
    return false;
}

bool WriteCounterFile(LPCWSTR path, const CounterRecord* record, int attempts) {
    // One snapshot, written by one call: the file never holds half of a record.
    BYTE bytes[kCounterBytes];
    EncodeCounterRecord(record, bytes);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, bytes, kCounterBytes, &written, nullptr);
            CloseHandle(file);
            return true;
        }
        Sleep(kCounterRetryWaitMs);
    }
    return false;
}

void SaveCounter() {
    WriteCounterFile(counterPath, &counterRecord, kCounterAttempts);
}

void ResetCounter() {
    ResetTotals(&counterRecord);
    SaveCounter();
}

void LoadCounter() {
    bool repaired = false;
    if (!ReadCounterFileChecked(counterPath, &counterRecord, kCounterAttempts, &repaired)) {
        SetDefaults(&counterRecord);
        SaveCounter();
    } else if (repaired) {
        SaveCounter();
    }
}
