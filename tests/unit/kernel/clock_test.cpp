// The device clock (offset shared by every process, host clock untouched, the frozen test
// clock) and the file-time conversions.
#include "device/clock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include "temp_root.h"
#include "windows.h"

// Sets, freezes and reads the device clock through the Win32 time calls, and converts between
// SYSTEMTIME and FILETIME with fixed tables. Tests that touch the clock derive from TempRootTest,
// while the pure conversions need no device root. A running clock moves between two calls, so
// those checks accept a drift below 60 seconds, and only the frozen clock must match to the
// millisecond. Differences go through MillisecondsBetween, which relies on the same
// SystemTimeToFileTime that the tables check. This printer stays outside the unnamed namespace
// because gtest finds it through SYSTEMTIME's own namespace.
void PrintTo(const SYSTEMTIME& t, std::ostream* out) {
    *out << t.wYear << '-' << t.wMonth << '-' << t.wDay << ' ' << t.wHour << ':' << t.wMinute << ':'
         << t.wSecond << '.' << t.wMilliseconds;
}

namespace {

// The third member of SYSTEMTIME is wDayOfWeek, ahead of the day. It is left 0 here, so a weekday
// checked after a call has to come from that call and not from the input.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                WORD millisecond = 0) {
    return SYSTEMTIME{year, month, 0, day, hour, minute, second, millisecond};
}

// The cast comes before the shift because a 32-bit DWORD can't be shifted by 32. A high word of 1
// with a low word of 0 gives 4294967296.
ULONGLONG Ticks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Milliseconds between two times of the device clock, through file times.
long long MillisecondsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    FILETIME a{}, b{};
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this function
    // returns one.
    EXPECT_TRUE(SystemTimeToFileTime(&from, &a));
    EXPECT_TRUE(SystemTimeToFileTime(&to, &b));
    // Both sides become signed before the subtraction, so a `to` earlier than `from` gives a
    // negative result and not a huge one. A tick is 100 ns, hence 10'000 to the millisecond.
    return (static_cast<long long>(Ticks(b)) - static_cast<long long>(Ticks(a))) / 10'000;
}

using ClockTest = TempRootTest;

TEST_F(ClockTest, SetLocalTimeIsSeenByAnotherRunningProcess) {
    // The pipe holds the child back until the parent has set the clock; without it the child could
    // take its second reading too early.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    if (child == 0) {
        SYSTEMTIME before{};
        GetLocalTime(&before);  // the child reads the clock before the change, too
        char c = 0;
        if (read(go[0], &c, 1) != 1) _exit(2);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        long long drift = MillisecondsBetween(Time(2031, 3, 14, 15, 9, 26), now);
        // Exit status 0 means the new time was seen, 1 a wrong time and 2 a failed read. _exit
        // ends the child here, so it doesn't return into gtest and run the rest of the tests a
        // second time.
        _exit(drift >= 0 && drift < 60'000 ? 0 : 1);
    }
    time_t hostBefore = time(nullptr);
    SYSTEMTIME target = Time(2031, 3, 14, 15, 9, 26);
    ASSERT_TRUE(SetLocalTime(&target));
    // Written only after SetLocalTime has returned, so the byte tells the child that the new time
    // is in force.
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The host clock did not move with the device clock.
    EXPECT_LT(time(nullptr) - hostBefore, 60);
    // Together with the check above this catches a host clock moved either way, forward or back.
    EXPECT_GE(time(nullptr), hostBefore);
    close(go[0]);
    close(go[1]);
}

TEST_F(ClockTest, LocalTimeFollowsTheNewSettingAndSystemTimeMovesAlike) {
    // One minute before midnight: within the drift allowed below the date is still 31 December, so
    // the weekday check holds.
    SYSTEMTIME target = Time(1999, 12, 31, 23, 59, 0);
    ASSERT_TRUE(SetLocalTime(&target));
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    long long drift = MillisecondsBetween(target, local);
    EXPECT_GE(drift, 0);
    EXPECT_LT(drift, 60'000);
    // Local and UTC differ by the host's time-zone offset only, at most 14 hours.
    EXPECT_LE(std::llabs(MillisecondsBetween(local, utc)), 14LL * 3'600'000);
    EXPECT_EQ(local.wDayOfWeek, 5u);  // a Friday
}

class InvalidTimeTest : public TempRootTest, public ::testing::WithParamInterface<SYSTEMTIME> {};

TEST_P(InvalidTimeTest, IsRefusedBySetLocalTimeAndSystemTimeToFileTime) {
    SYSTEMTIME before{};
    GetLocalTime(&before);
    SYSTEMTIME bad = GetParam();
    // Cleared before each of the two calls; otherwise the code left by the first refusal would
    // satisfy the check on the second.
    SetLastError(0);
    EXPECT_FALSE(SetLocalTime(&bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    FILETIME file{};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SYSTEMTIME after{};
    GetLocalTime(&after);
    EXPECT_LT(std::llabs(MillisecondsBetween(before, after)), 60'000);  // clock unchanged
}

// Each value breaks one rule. 2026 is no leap year, and 1900 isn't one either, as a century not
// divisible by 400. The last two are real dates just outside the range: the day before 1 January
// 1601, where file times start, and the day after the last one converted in the round trip table.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidTimeTest,
                         ::testing::Values(Time(2026, 0, 1), Time(2026, 13, 1), Time(2026, 1, 0),
                                           Time(2026, 1, 32), Time(2026, 4, 31), Time(2026, 2, 29),
                                           Time(1900, 2, 29), Time(2026, 6, 1, 24),
                                           Time(2026, 6, 1, 0, 60), Time(2026, 6, 1, 0, 0, 60),
                                           Time(2026, 6, 1, 0, 0, 0, 1000), Time(1600, 12, 31),
                                           Time(30828, 1, 1)));

TEST_F(ClockTest, FrozenClockStandsStillAndFollowsSetLocalTime) {
    // One millisecond before February, so a clock that still ran would soon show another month.
    SYSTEMTIME frozen = Time(2026, 1, 31, 23, 59, 59, 999);
    device::FreezeLocalTime(&frozen);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(MillisecondsBetween(frozen, now), 0);
    EXPECT_EQ(now.wMilliseconds, 999u);

    SYSTEMTIME moved = Time(2026, 2, 1, 0, 0, 0, 0);
    // Setting the time while the clock is frozen moves the frozen time; the exact comparison below
    // shows that it doesn't start running.
    ASSERT_TRUE(SetLocalTime(&moved));
    GetLocalTime(&now);
    EXPECT_EQ(MillisecondsBetween(moved, now), 0);
    EXPECT_EQ(now.wDayOfWeek, 0u);  // 1 February 2026 is a Sunday

    device::FreezeLocalTime(nullptr);
    GetLocalTime(&now);  // running again, from the offset SetLocalTime left
    long long drift = MillisecondsBetween(moved, now);
    EXPECT_GE(drift, 0);
    EXPECT_LT(drift, 60'000);
}

struct FileTimeCase {
    SYSTEMTIME time;
    // 100 ns units since 1 January 1601, the two FILETIME words joined as Ticks joins them.
    ULONGLONG ticks;
    // Counted from Sunday as 0, and held apart because Time() leaves the weekday in `time` at 0.
    WORD dayOfWeek;
};

void PrintTo(const FileTimeCase& c, std::ostream* out) {
    ::PrintTo(c.time, out);
}

class FileTimeRoundTripTest : public ::testing::TestWithParam<FileTimeCase> {};

TEST_P(FileTimeRoundTripTest, ConvertsBothWays) {
    const FileTimeCase& c = GetParam();
    FILETIME file{};
    // The input's weekday is 0 even where the date is no Sunday, so the conversion has to ignore
    // that field.
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &file));
    EXPECT_EQ(Ticks(file), c.ticks);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&file, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wHour, c.time.wHour);
    EXPECT_EQ(back.wMinute, c.time.wMinute);
    EXPECT_EQ(back.wSecond, c.time.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
}

// The first row is tick 0, a Monday. 29 February 2000 exists because 2000 is divisible by 400,
// while 1 March 2100 follows a February of 28 days. The 250 ms of the third row are the 2500000 at
// the end of its tick count.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTimeRoundTripTest,
    ::testing::Values(FileTimeCase{Time(1601, 1, 1), 0, 1},
                      FileTimeCase{Time(1970, 1, 1), 116444736000000000ULL, 4},
                      FileTimeCase{Time(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ULL, 2},
                      FileTimeCase{Time(2026, 12, 18, 10, 35, 30), 134420637300000000ULL, 5},
                      FileTimeCase{Time(2100, 3, 1), 157520160000000000ULL, 1},
                      FileTimeCase{Time(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ULL,
                                   5}));

TEST(FileTimeTest, TicksBelowAMillisecondAreDroppedAndTheHighBitRefused) {
    // The low word is the first member. 9'999 ticks are one short of a millisecond, so rounding
    // would give 1 where dropping gives 0.
    FILETIME file{9'999, 0};
    SYSTEMTIME time{};
    ASSERT_TRUE(FileTimeToSystemTime(&file, &time));
    EXPECT_EQ(time.wMilliseconds, 0u);
    // Only the top bit is set, which as a signed 64-bit count would be negative.
    FILETIME tooLate{0, 0x80000000u};
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &time));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FileTimeTest, CompareFileTimeOrdersBothWords) {
    struct Case {
        FILETIME a, b;
        LONG expected;
    };
    // Each pair lists the low word first, so {0, 1} is 4294967296 ticks and later than
    // {0xFFFFFFFF, 0}.
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0},
        {{1, 0}, {2, 0}, -1},
        {{2, 0}, {1, 0}, 1},
        {{0xFFFFFFFFu, 0}, {0, 1}, -1},  // the high word counts first
        {{0, 1}, {0xFFFFFFFFu, 0}, 1},
        {{5, 7}, {5, 7}, 0},
        {{0, 0x80000000u}, {0, 0x7FFFFFFFu}, 1},  // unsigned, not signed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareFileTime(&c.a, &c.b), c.expected)
            << c.a.dwHighDateTime << ":" << c.a.dwLowDateTime << " vs " << c.b.dwHighDateTime << ":"
            << c.b.dwLowDateTime;
    }
}

}  // namespace
