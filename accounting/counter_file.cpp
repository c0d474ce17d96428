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

// The name a new counter file is written under before it is moved into place: `path` and
// ".new". False when that does not fit.
static bool AsidePath(LPCWSTR path, WCHAR* aside, int size) {
    static const WCHAR kSuffix[] = u".new";
    int length = 0;
    while (path[length] != 0) {
        ++length;
    }
    const int suffixLength = static_cast<int>(sizeof kSuffix / sizeof kSuffix[0]);
    if (length + suffixLength > size) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        aside[i] = path[i];
    }
    for (int i = 0; i < suffixLength; ++i) {
        aside[length + i] = kSuffix[i];
    }
    return true;
}

enum class CreateResult {
    Created,   // the whole record is in place
    Existing,  // another writer created the file meanwhile: write into it
    Failed,
};

// A missing file is created complete: the record goes into a file aside, which is then moved
// to `path`, so the file never exists shorter than a record, not even when the process is
// killed in the middle. The move never replaces a file that appeared meanwhile.
static CreateResult CreateCounterFile(LPCWSTR path, const BYTE* bytes) {
    WCHAR aside[MAX_PATH + 8];
    if (!AsidePath(path, aside, MAX_PATH + 8)) {
        return CreateResult::Failed;
    }
    HANDLE file = CreateFileW(aside, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return CreateResult::Failed;
    }
    DWORD written = 0;
    const BOOL complete = WriteFile(file, bytes, kCounterBytes, &written, nullptr) &&
                          written == kCounterBytes && FlushFileBuffers(file);
    CloseHandle(file);
    if (complete && MoveFileW(aside, path)) {
        return CreateResult::Created;
    }
    const DWORD error = GetLastError();
    DeleteFileW(aside);
    return complete && error == ERROR_ALREADY_EXISTS ? CreateResult::Existing
                                                     : CreateResult::Failed;
}

bool WriteCounterFile(LPCWSTR path, const CounterRecord* record, int attempts) {
    // One snapshot, written by one call: the file never holds half of a record.
    BYTE bytes[kCounterBytes];
    EncodeCounterRecord(record, bytes);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, bytes, kCounterBytes, &written, nullptr);
            CloseHandle(file);
            return true;
        }
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            const CreateResult created = CreateCounterFile(path, bytes);
            if (created == CreateResult::Created) {
                return true;
            }
            if (created == CreateResult::Existing) {
                continue;
            }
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
