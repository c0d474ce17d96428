// devicectl clock: shows or sets the device clock (GetLocalTime, SetLocalTime).
#include <cstdio>
#include <string>

#include "sysinfoapi.h"
#include "verb_registry.h"

namespace {

// Prints the device's local time, or parses a time from the command line and hands it to
// SetLocalTime. The text passes a shape check and then a range check built on the leap-year and
// month-length helpers, so a malformed or impossible date is refused before the clock is touched.
// After a successful set the clock is read again and printed, so the output shows what the device
// now reports.
bool IsLeapYear(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, because it indexes the table as month - 1; ParseTime tests it earlier
// in its && chain. February has 29 days in 2000, divisible by 400, but 28 in 1900.
unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Exactly "YYYY-MM-DD hh:mm:ss", each field in range.
bool ParseTime(const std::string& text, SYSTEMTIME* time) {
    // A 'd' stands for any digit, other characters for themselves. sizeof counts the terminating
    // null, hence the - 1: 19 characters.
    static const char kShape[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != sizeof kShape - 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    // The shape check has left only digits here, so stoi cannot throw, and the largest value,
    // 9999, fits a WORD.
    auto field = [&](std::size_t at, std::size_t length) {
        return static_cast<WORD>(std::stoi(text.substr(at, length)));
    };
    *time = SYSTEMTIME{field(0, 4),  field(5, 2),  0, field(8, 2), field(11, 2),
                       field(14, 2), field(17, 2), 0};
    return time->wYear >= 1601 && time->wMonth >= 1 && time->wMonth <= 12 && time->wDay >= 1 &&
           time->wDay <= DaysInMonth(time->wYear, time->wMonth) && time->wHour < 24 &&
           time->wMinute < 60 && time->wSecond < 60;
}

void PrintNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::printf("%04u-%02u-%02u %02u:%02u:%02u\n", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
}

int RunClock(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("clock [set \"YYYY-MM-DD hh:mm:ss\"]",
                      "Shows the device's local time, or sets it. Setting moves the device clock\n"
                      "for every process of the device; the host clock is not touched.\n");
        return kExitSuccess;
    }
    if (args.empty()) {
        PrintNow();
        return kExitSuccess;
    }
    if (args[0] != "set") return UsageError("clock", "unexpected argument \"" + args[0] + "\"");
    SYSTEMTIME time{};
    if (args.size() != 2 || !ParseTime(args[1], &time)) {
        return UsageError("clock", "set needs one time as \"YYYY-MM-DD hh:mm:ss\"");
    }
    if (!SetLocalTime(&time)) return Fail("clock", "the device clock could not be set");
    PrintNow();
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"clock", "show or set the device clock", RunClock});

}  // namespace
