// The meter between real processes: every case on a device of its own with Quorvel.exe
// installed at \Program Files\Quorvel\Quorvel.exe, driven through devicectl only and read
// through the process list, the window tree and counter.dat.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounting/counter_record.h"
#include "temp_device_test.h"
#include "tool_run.h"

namespace e2e {

constexpr auto kPatience = std::chrono::seconds(60);

// One window of `devicectl windows --json`.
struct Window {
    std::string handle, owner, parent, className, text;
    unsigned pid = 0;
    bool visible = false;
    bool focused = false;
    int z = 0;
};

// One process of `devicectl ps --json`.
struct Process {
    unsigned pid = 0;
    std::string name, path;
};

std::vector<Window> ParseWindows(const std::string& json);
std::vector<Process> ParseProcesses(const std::string& json);

class MeterTest : public test_support::TempDeviceTest {
  protected:
    explicit MeterTest(const char* profile = "smartphone5")
        : TempDeviceTest({.prefix = "quorvel-e2e", .profile = profile}) {}
    void SetUp() override;

    test_support::ToolRun Devicectl(std::vector<std::string> args);

    // Installs Quorvel.exe under another file name beside the real one's place.
    void InstallMeterAs(const std::string& fileName);
    // `devicectl run` of the installed meter; its pid, or 0.
    unsigned Launch(const std::vector<std::string>& arguments = {});

    std::vector<Process> Processes();
    // The live processes whose file name is Quorvel.exe in any case.
    std::vector<Process> Meters();
    std::vector<Window> Windows();
    // The top-level windows whose title is `text`.
    std::vector<Window> WindowsTitled(const std::string& text);

    // Polls `done` until it holds or the patience runs out; whether it held.
    bool Await(const std::function<bool()>& done);
    // Waits until the process `pid` is gone from the device.
    bool AwaitEnd(unsigned pid);
    // Waits until one meter is resident: its receiver window exists. That meter's pid, or 0.
    unsigned AwaitResident();
    // Waits until a visible main window titled "Quorvel" exists; it, or nothing.
    // The visible top-level window titled `title` (with `unowned`, one without an owner) once
    // its process has a focused window, so that keys reach it; none after the patience.
    std::optional<Window> AwaitWindowTakingKeys(const std::string& title, bool unowned);
    std::optional<Window> AwaitMainWindow();

    // A second launch that opens the resident's main window; the main window, or nothing.
    std::optional<Window> OpenMainWindow();
    // Opens the main window's menu (right soft key) and chooses the item `downs` steps below
    // its first: 2 Reset Counter, 3 Options.
    void ChooseMenuItem(int downs);
    // Waits until a window of process `pid` shows `text`.
    bool AwaitText(unsigned pid, const std::string& text);
    // The visible top-level windows owned by `owner`, front first.
    std::vector<Window> OwnedWindows(const std::string& owner);
    // The visible top-level windows, front first.
    std::vector<Window> VisibleTopLevel();

    // counter.dat beside the executable, or nothing while it cannot be read whole.
    std::optional<CounterRecord> Counter();
    // Waits until counter.dat's lifetime total is `total`.
    bool AwaitLifetimeTotal(int total);

    // Writes and sends `text` to `to` in the SMS application (\Windows\tmail.exe, installed
    // on first use): a new message from its command line, sent with the left soft key.
    void SendInTmail(const std::string& to, const std::string& text);

    // Sends `text` to each address through the device's transport (Drafts -> Outbox).
    void SendSms(const std::string& text, const std::vector<std::string>& to = {"+15550100"});
};

}  // namespace e2e
