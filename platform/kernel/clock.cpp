// The device clock: the host's local clock plus the device offset kept in <root>/clock_offset
// (milliseconds as decimal text). SetLocalTime replaces the file and then counts the change in
// the shared counters; a process reads the file again only when that count moved since its
// last read, so a change made in one device process is seen at once by all of them. The host
// clock is never changed.
#include "device/clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "civil_time.h"
#include "device/process_wide.h"
#include "device/root.h"
#include "device/shared_counters.h"
#include "errhandlingapi.h"
#include "synchapi.h"
#include "sysinfoapi.h"
#include "winerror.h"

namespace {

struct FrozenClock {
    std::mutex lock;
    std::optional<SYSTEMTIME> time;
};

FrozenClock& Frozen() {
    static FrozenClock* frozen = new FrozenClock;  // lives to the end of the process
    return *frozen;
}

std::int64_t ReadOffsetFile() {
    int fd = open(device::ClockOffsetPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[32];
    ssize_t got = read(fd, text, sizeof text);
    close(fd);
    if (got <= 0) return 0;
    std::int64_t offset = 0;
    const char* end = text + got;
    if (std::from_chars(text, end, offset).ec != std::errc()) return 0;
    return offset;
}

// The offset as last read from the file, and the count of changes read just before it.
class CachedOffset {
  public:
    std::int64_t Get() {
        if (!device::HaveSharedCounters()) return ReadOffsetFile();
        const std::uint64_t changes = device::ReadCounter(device::SharedCounter::kClockOffsetSet);
        std::lock_guard guard(lock_);
        if (!known_ || changes != changes_) {
            // Read after the count: a change counted later makes the next call read again.
            offset_ = ReadOffsetFile();
            changes_ = changes;
            known_ = true;
        }
        return offset_;
    }
    void OnRootChanged() {
        std::lock_guard guard(lock_);
        known_ = false;
    }

  private:
    std::mutex lock_;
    bool known_ = false;
    std::uint64_t changes_ = 0;
    std::int64_t offset_ = 0;
};

std::int64_t ReadOffset() {
    return device::ProcessWide<CachedOffset>().Get();
}

// Replaces the offset file as a whole, so a reader never sees half a number.
bool WriteOffset(std::int64_t offset) {
    std::filesystem::path file = device::ClockOffsetPath();
    std::filesystem::path temporary = file;
    temporary += ".new." + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text = std::to_string(offset) + "\n";
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    device::AddToCounter(device::SharedCounter::kClockOffsetSet, 1);
    return true;
}

// Milliseconds since 1601 of the host clock, as local time or as UTC.
std::int64_t HostMilliseconds(bool local) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::int64_t seconds = now.tv_sec;
    if (local) {
        tm fields{};
        time_t t = now.tv_sec;
        localtime_r(&t, &fields);
        seconds += fields.tm_gmtoff;
    }
    return (seconds / 86400 + kernel::kDaysFrom1601To1970) * kernel::kMillisecondsPerDay +
           seconds % 86400 * 1000 + now.tv_nsec / 1'000'000;
}

// The device time from a host time; kept within the calendar's range.
SYSTEMTIME DeviceTime(std::int64_t hostMilliseconds) {
    std::int64_t value = 0;
    if (__builtin_add_overflow(hostMilliseconds, ReadOffset(), &value) || value < 0) value = 0;
    static const std::int64_t kLast =
        kernel::ToMilliseconds1601(SYSTEMTIME{30827, 12, 0, 31, 23, 59, 59, 999});
    if (value > kLast) value = kLast;
    return kernel::FromMilliseconds1601(value);
}

}  // namespace

namespace device {

void FreezeLocalTime(const SYSTEMTIME* time) {
    FrozenClock& frozen = Frozen();
    std::lock_guard guard(frozen.lock);
    frozen.time.reset();
    if (time) frozen.time = *time;
}

}  // namespace device

void GetLocalTime(LPSYSTEMTIME systemTime) {
    if (!systemTime) return;
    {
        FrozenClock& frozen = Frozen();
        std::lock_guard guard(frozen.lock);
        if (frozen.time) {
            *systemTime = *frozen.time;
            return;
        }
    }
    *systemTime = DeviceTime(HostMilliseconds(true));
}

void GetSystemTime(LPSYSTEMTIME systemTime) {
    if (systemTime) *systemTime = DeviceTime(HostMilliseconds(false));
}

BOOL SetLocalTime(const SYSTEMTIME* systemTime) {
    if (!systemTime || !kernel::IsValidSystemTime(*systemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t offset = kernel::ToMilliseconds1601(*systemTime) - HostMilliseconds(true);
    if (!WriteOffset(offset)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    FrozenClock& frozen = Frozen();
    std::lock_guard guard(frozen.lock);
    if (frozen.time) {
        frozen.time = *systemTime;
        frozen.time->wDayOfWeek =
            kernel::FromMilliseconds1601(kernel::ToMilliseconds1601(*systemTime)).wDayOfWeek;
    }
    return TRUE;
}

DWORD GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                        static_cast<std::uint64_t>(now.tv_nsec / 1'000'000);
    return static_cast<DWORD>(milliseconds & 0xFFFFFFFFu);
}

void Sleep(DWORD milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1'000'000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}
