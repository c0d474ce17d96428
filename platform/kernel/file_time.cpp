// File times: 100-nanosecond intervals since 1601, converted to and from calendar time.
#include "civil_time.h"
#include "errhandlingapi.h"
#include "timezoneapi.h"
#include "winerror.h"

namespace {

constexpr std::uint64_t kTicksPerMillisecond = 10'000;

// The high half is widened before the shift, because shifting a 32-bit DWORD by 32 is undefined.
// High 1 and low 0 give 4,294,967,296 ticks.
std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
    if (!systemTime || !fileTime || !kernel::IsValidSystemTime(*systemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The conversion relies on the validity check above having passed. The product is then split
    // into two 32-bit halves.
    auto ticks =
        static_cast<std::uint64_t>(kernel::ToMilliseconds1601(*systemTime)) * kTicksPerMillisecond;
    fileTime->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    fileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

// Times from 0x8000000000000000 on lie beyond the calendar's last year and are refused.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000u) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Integer division drops the part below a millisecond: 19,999 ticks become 1 ms, so converting
    // back yields 10,000.
    auto milliseconds = static_cast<std::int64_t>(Ticks(*fileTime) / kTicksPerMillisecond);
    *systemTime = kernel::FromMilliseconds1601(milliseconds);
    return TRUE;
}

// Both pointers must be non-null. The comparison is unsigned, so times that FileTimeToSystemTime
// refuses sort after the ones it accepts.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second) {
    std::uint64_t a = Ticks(*first);
    std::uint64_t b = Ticks(*second);
    return a < b ? -1 : a > b ? 1 : 0;
}
