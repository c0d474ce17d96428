// devicectl as people and scripts use it: the built tool run against a temporary device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_device_test.h"
#include "tool_run.h"

namespace {

using Outcome = test_support::ToolRun;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A bare temporary device per case, which devicectl makes on first use; probes still running
// at the end are ended with the device.
class DevicectlTest : public test_support::TempDeviceTest {
  protected:
    DevicectlTest() : TempDeviceTest({.prefix = "quorvel-ctl", .profile = nullptr}) {}

    // Runs devicectl; DEVICE_ROOT names this test's device.
    Outcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), DEVICECTL_PROGRAM);
        return test_support::RunTool(args, device().base());
    }

    void InstallProbe() {
        const Outcome installed = Run({"install", PROBE_PROGRAM, "\\Program Files\\Probe"});
        ASSERT_EQ(installed.status, 0) << installed.err;
        ASSERT_EQ(installed.out, "\\Program Files\\Probe\\probe.exe\n");
    }

    // Starts the probe in `mode` writing to a FIFO, and waits until it reports ready.
    pid_t StartProbe(const std::string& mode, std::ifstream& fifo) {
        const auto path = device().base() / (mode + ".fifo");
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const Outcome run = Run({"run", "\\Program Files\\Probe\\probe.exe", path.string(), mode});
        EXPECT_EQ(run.status, 0) << run.err;
        const pid_t pid = std::stoi(run.out);
        fifo.open(path);
        std::string line;
        EXPECT_TRUE(std::getline(fifo, line));
        EXPECT_EQ(line, "ready");
        return pid;
    }
};

TEST_F(DevicectlTest, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "no verb given"},
        {{"frobnicate"}, "unknown verb \"frobnicate\""},
        {{"--bogus", "ps"}, "unknown option --bogus"},
        {{"init", "extra"}, "unexpected argument \"extra\""},
        {{"init", "--profile", "nokia"}, "unknown profile \"nokia\""},
        {{"install", "only-one"}, "needs PROGRAM and DEVICE-DIR"},
        {{"run"}, "needs the DEVICE-PATH"},
        {{"run", "--fast", "\\x.exe"}, "unknown option --fast"},
        {{"ps", "--yaml"}, "unexpected argument \"--yaml\""},
        {{"kill"}, "needs the PID"},
        {{"kill", "12x"}, "needs the PID"},
        {{"quit", "-5"}, "needs the PID"},
        {{"clock", "set"}, "YYYY-MM-DD hh:mm:ss"},
        {{"clock", "set", "2030-02-30 00:00:00"}, "YYYY-MM-DD hh:mm:ss"},
        {{"clock", "set", "2030-1-31 12:00:00"}, "YYYY-MM-DD hh:mm:ss"},
        {{"clock", "set", "2030-01-31 24:00:00"}, "YYYY-MM-DD hh:mm:ss"},
        {{"clock", "set", "2030-01-31T12:00:00"}, "YYYY-MM-DD hh:mm:ss"},
        {{"clock", "later"}, "unexpected argument \"later\""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(outcome.status, 2) << shown;
        EXPECT_TRUE(Contains(outcome.err, c.message)) << shown << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << shown;
    }
}

TEST_F(DevicectlTest, EveryVerbHasHelp) {
    const Outcome overview = Run({"--help"});
    EXPECT_EQ(overview.status, 0);
    for (const char* verb : {"init", "profile", "install", "run", "ps", "kill", "quit", "clock"}) {
        EXPECT_TRUE(Contains(overview.out, std::string("  ") + verb + " ")) << verb;
        const Outcome help = Run({verb, "--help"});
        EXPECT_EQ(help.status, 0) << verb;
        EXPECT_EQ(help.out.rfind(std::string("usage: devicectl ") + verb, 0), 0u) << help.out;
    }
}

TEST_F(DevicectlTest, InitChoosesTheProfileAndProfileShowsIt) {
    Outcome init = Run({"init", "--profile", "pocketpc4-192"});
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_TRUE(std::filesystem::is_directory(root() / "fs"));
    Outcome profile = Run({"profile"});
    EXPECT_EQ(profile.status, 0);
    EXPECT_TRUE(Contains(profile.out, "pocketpc4-192")) << profile.out;
    EXPECT_TRUE(Contains(profile.out, "192 dpi")) << profile.out;
    const Outcome list = Run({"profile", "--list"});
    EXPECT_TRUE(Contains(list.out, "smartphone5")) << list.out;
}

TEST_F(DevicectlTest, RunWaitReportsTheExitCodeAndTheProgramSeesItsDevicePath) {
    InstallProbe();
    const auto output = device().base() / "report.txt";
    const Outcome run = Run({"run", "--wait", "\\Program Files\\Probe\\probe.exe", output.string(),
                             "report", "two words"});
    EXPECT_EQ(run.status, 1);  // the probe ends with 7
    EXPECT_TRUE(Contains(run.out, "\nexit code 7\n")) << run.out;
    std::ifstream in(output);
    std::string module, commandLine;
    std::getline(in, module);
    std::getline(in, commandLine);
    EXPECT_EQ(module, "\\Program Files\\Probe\\probe.exe");
    EXPECT_EQ(commandLine, output.string() + " report \"two words\"");
}

TEST_F(DevicectlTest, FailuresExitWithOneAndAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"install", (device().base() / "missing").string(), "\\Program Files\\X"}, "no such file"},
        {{"install", PROBE_PROGRAM, "relative\\dir"}, "absolute device path"},
        {{"run", "\\Windows\\absent.exe"}, "no program at \\Windows\\absent.exe"},
        {{"run", "\\Nowhere\\absent.exe"}, "no such device directory"},
        {{"kill", "1"}, "no device process with pid 1"},
        {{"quit", "1"}, "no device process with pid 1"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 1) << c.args[0];
        EXPECT_TRUE(Contains(outcome.err, c.message)) << c.args[0] << ": " << outcome.err;
    }
}

TEST_F(DevicectlTest, PsListsARunningProgramUntilKillEndsIt) {
    InstallProbe();
    std::ifstream fifo;
    const pid_t pid = StartProbe("sleep", fifo);
    const std::string entry = "{\"pid\": " + std::to_string(pid) +
                              ", \"name\": \"probe.exe\", \"path\": "
                              "\"\\\\Program Files\\\\Probe\\\\probe.exe\"}";
    Outcome ps = Run({"ps", "--json"});
    EXPECT_EQ(ps.status, 0);
    EXPECT_TRUE(Contains(ps.out, entry)) << ps.out;
    ps = Run({"ps"});
    EXPECT_TRUE(Contains(ps.out, std::to_string(pid))) << ps.out;

    const Outcome kill = Run({"kill", std::to_string(pid)});
    EXPECT_EQ(kill.status, 0) << kill.err;
    EXPECT_FALSE(Contains(Run({"ps", "--json"}).out, "probe.exe"));
    EXPECT_EQ(Run({"kill", std::to_string(pid)}).status, 1);
}

TEST_F(DevicectlTest, QuitReachesTheProgramsChannel) {
    InstallProbe();
    std::ifstream fifo;
    const pid_t pid = StartProbe("wait-quit", fifo);
    const Outcome quit = Run({"quit", std::to_string(pid)});
    EXPECT_EQ(quit.status, 0) << quit.err;
    std::string line;
    ASSERT_TRUE(std::getline(fifo, line));
    EXPECT_EQ(line.rfind("quit ", 0), 0u) << line;
    EXPECT_FALSE(std::getline(fifo, line));  // the probe ended and closed its end
}

TEST_F(DevicectlTest, ClockSetMovesTheDeviceClock) {
    const Outcome set = Run({"clock", "set", "2030-01-31 12:34:56"});
    EXPECT_EQ(set.status, 0) << set.err;
    const Outcome now = Run({"clock"});
    EXPECT_EQ(now.status, 0);
    EXPECT_EQ(now.out.rfind("2030-01-31 12:3", 0), 0u) << now.out;
    EXPECT_EQ(Run({"clock", "set", "2028-02-29 00:00:00"}).status, 0);  // a leap day
}

}  // namespace
