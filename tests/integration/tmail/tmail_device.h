// The SMS application's end-to-end fixture: every case on a device of its own with tmail.exe
// installed as \Windows\tmail.exe, devicectl run as a real process, and bounded waits for what
// the device shows (`devicectl windows --json`) and holds (`devicectl sms list --json`), both
// read line by line: one window, one message a line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "temp_device_test.h"
#include "tool_run.h"

class TmailTest : public test_support::TempDeviceTest {
  protected:
    TmailTest();
    void SetUp() override;

    // Moves the case to a new device of `profile`, tmail.exe installed.
    void UseProfile(const std::string& profile);

    test_support::ToolRun Devicectl(std::vector<std::string> args);
    // Starts tmail.exe with `args` through devicectl run; its process id, or -1.
    int StartTmail(const std::vector<std::string>& args);
    // Starts a program that holds the mutex `name` and owns no window; its process id, or -1.
    int StartMutexHolder(const std::string& name);
    // Ends the process and waits until the device no longer lists it.
    void EndProcess(int pid);
    bool Running(int pid);

    std::vector<std::string> WindowLines();
    std::vector<std::string> MessageLines();  // every folder's messages

    // Polls `read` until some line passes every test of `parts` (each text must occur in it);
    // that line, or empty after a generous wait.
    std::string AwaitLine(const std::function<std::vector<std::string>()>& read,
                          const std::vector<std::string>& parts);
    std::string AwaitWindow(const std::vector<std::string>& parts);
    std::string AwaitMessage(const std::vector<std::string>& parts);
    // Polls until `done` holds; false after the wait.
    bool Await(const std::function<bool()>& done);

    // The foreground window's title: the first top-level window line that is visible.
    std::string ForegroundTitle();

    // Presses keys (devicectl key NAME...) and types text (devicectl key --text TEXT).
    void Keys(const std::vector<std::string>& names);
    void Type(const std::string& text);
};

bool Contains(const std::string& text, const std::string& part);
// The message number of a `devicectl sms list --json` line, or empty.
std::string MessageId(const std::string& line);
// The JSON text of a string as devicectl writes it.
std::string JsonText(const std::string& text);
