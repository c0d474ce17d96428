// devicectl as people and scripts use it: the built tool run against a temporary device.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "device/message_store.h"
#include "temp_device_test.h"
#include "tool_run.h"

namespace {

using Outcome = test_support::ToolRun;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A temporary device per case (devicectl works only on a device that exists); probes still
// running at the end are ended with the device.
class DevicectlTest : public test_support::TempDeviceTest {
  protected:
    // The device starts as a smartphone5, which matters to the test that later chooses another
    // profile through init. The prefix goes to the base fixture, which makes the temporary device.
    DevicectlTest() : TempDeviceTest({.prefix = "quorvel-ctl", .profile = "smartphone5"}) {}

    // Runs devicectl; DEVICE_ROOT names this test's device.
    Outcome Run(std::vector<std::string> args) {
        // The tool's path goes in front, so callers pass only what a user would type after the
        // command name.
        args.insert(args.begin(), DEVICECTL_PROGRAM);
        return test_support::RunTool(args, device().base());
    }

    // Runs devicectl with DEVICE_ROOT, XDG_DATA_HOME and HOME as `environment` gives them
    // ({name, value} pairs; the others unset).
    Outcome RunWith(const std::vector<std::pair<std::string, std::string>>& environment,
                    std::vector<std::string> args) {
        // The environment belongs to the whole test process, so these three variables are saved,
        // cleared and put back around the run. A name outside this list would stay set afterwards,
        // so `environment` may hold only these.
        static const char* const kNames[] = {"DEVICE_ROOT", "XDG_DATA_HOME", "HOME"};
        std::vector<std::optional<std::string>> saved;
        for (const char* name : kNames) {
            const char* value = ::getenv(name);
            // An unset variable is kept apart from an empty one: nullopt is unset again at the
            // end, while an empty string is set again as empty.
            saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        // This must follow the clearing loop, or the values given by the caller would be removed
        // again.
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        const Outcome outcome = Run(std::move(args));
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) {
                ::setenv(kNames[i], saved[i]->c_str(), 1);
            } else {
                ::unsetenv(kNames[i]);
            }
        }
        return outcome;
    }

    // Installs the probe at the path the other tests start it from. The output check pins that
    // path: without --name the program becomes probe.exe in the given folder.
    void InstallProbe() {
        const Outcome installed = Run({"install", PROBE_PROGRAM, "\\Program Files\\Probe"});
        ASSERT_EQ(installed.status, 0) << installed.err;
        ASSERT_EQ(installed.out, "\\Program Files\\Probe\\probe.exe\n");
    }

    // Starts the probe in `mode` writing to a FIFO, and waits until it reports ready.
    pid_t StartProbe(const std::string& mode, std::ifstream& fifo) {
        // The FIFO is named after the mode, so a test can start each mode once; a second mkfifo on
        // the same path would fail. It has to exist before the program is started with its path.
        const auto path = device().base() / (mode + ".fifo");
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const Outcome run = Run({"run", "\\Program Files\\Probe\\probe.exe", path.string(), mode});
        EXPECT_EQ(run.status, 0) << run.err;
        // run prints the process id first; stoi reads the leading digits and ignores the line end
        // after them.
        const pid_t pid = std::stoi(run.out);
        // Opening a FIFO for reading blocks until the other side opens it for writing, and getline
        // then waits for the first line. After that the probe is known to be running. The stream
        // belongs to the caller, who can read further lines or wait for the end.
        fifo.open(path);
        std::string line;
        EXPECT_TRUE(std::getline(fifo, line));
        EXPECT_EQ(line, "ready");
        return pid;
    }
};

// Exit status 2 is for a command line that is wrong in itself, 1 for a well-formed command that
// fails.
TEST_F(DevicectlTest, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The clock rows each break one rule: 2030-02-30 has the right form but is no day, 2030-1-31
    // lacks a zero, 24:00:00 is past the last hour, and the T stands where a space belongs. "12x"
    // shows that a number followed by other characters is no PID.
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
        // Nothing may go to standard output on a usage error, so a script that reads it gets no
        // half answer.
        EXPECT_EQ(outcome.out, "") << shown;
    }
}

TEST_F(DevicectlTest, EveryVerbHasHelp) {
    const Outcome overview = Run({"--help"});
    EXPECT_EQ(overview.status, 0);
    for (const char* verb : {"init", "profile", "install", "run", "ps", "kill", "quit", "clock"}) {
        // The spaces around the verb make this match a whole word in the indented list, so "run"
        // isn't found inside a longer word.
        EXPECT_TRUE(Contains(overview.out, std::string("  ") + verb + " ")) << verb;
        const Outcome help = Run({verb, "--help"});
        EXPECT_EQ(help.status, 0) << verb;
        // rfind with start 0 can match only at the beginning, so this requires the help to open
        // with the usage line.
        EXPECT_EQ(help.out.rfind(std::string("usage: devicectl ") + verb, 0), 0u) << help.out;
    }
}

TEST_F(DevicectlTest, InitChoosesTheProfileAndProfileShowsIt) {
    // init runs on the device the fixture already made, and must replace its smartphone5 profile
    // without refusing the directory.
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
    // Words after the device path belong to the program, not to devicectl. The argument with a
    // space must arrive quoted in the program's command line, as the last check shows.
    const Outcome run = Run({"run", "--wait", "\\Program Files\\Probe\\probe.exe", output.string(),
                             "report", "two words"});
    // The program's own code isn't passed on as the tool's status: any code is printed, and 7
    // turns into status 1.
    EXPECT_EQ(run.status, 1);  // the probe ends with 7
    // The line break in front requires the exit code to stand on a line of its own, after earlier
    // output.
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
    // The four --name rows cover what makes a name unusable: either kind of separator, no .exe
    // ending, and nothing before the ending. The two run rows tell a missing program in an
    // existing folder from a missing folder.
    const std::vector<Case> cases = {
        {{"install", (device().base() / "missing").string(), "\\Program Files\\X"}, "no such file"},
        {{"install", PROBE_PROGRAM, "relative\\dir"}, "absolute device path"},
        {{"install", PROBE_PROGRAM, "\\Named", "--name", "a\\b.exe"}, "cannot be started"},
        {{"install", PROBE_PROGRAM, "\\Named", "--name", "tool"}, "cannot be started"},
        {{"install", PROBE_PROGRAM, "\\Named", "--name", "sub/x.exe"}, "cannot be started"},
        {{"install", PROBE_PROGRAM, "\\Named", "--name", ".exe"}, "cannot be started"},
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
    // The refused installs all aimed at \Named, so its absence shows that the name is checked
    // before the folder is created.
    EXPECT_FALSE(std::filesystem::exists(root() / "fs" / "Named"));
    // After "--" every word is positional, so "ignored?" counts as a third one and the command is
    // a usage error.
    const Outcome upper =
        Run({"install", PROBE_PROGRAM, "\\Named", "--name", "Other.EXE", "--", "ignored?"});
    EXPECT_EQ(upper.status, 2) << "a third word after --";
    // Options may also stand before the positional words. The ending is accepted in upper case,
    // and the name keeps its spelling.
    const Outcome named = Run({"install", "--name", "Other.EXE", "--", PROBE_PROGRAM, "\\Named"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "\\Named\\Other.EXE\n");
}

// Files of a device are 0600 and its folders 0700, whatever made them: init, install, the
// message store with its journal files, a running program's registration and socket.
TEST_F(DevicectlTest, EverythingInTheDeviceIsTheUsersAlone) {
    InstallProbe();
    // The nested target makes install create more than one folder level, so intermediate folders
    // are checked too.
    ASSERT_EQ(Run({"install", PROBE_PROGRAM, "\\Program Files\\Other\\Deep"}).status, 0);
    std::ifstream fifo;
    // The program has to be running during the walk, so that its registration and socket are there
    // to be checked.
    const pid_t pid = StartProbe("sleep", fifo);
    const Outcome sent = Run({"sms", "send", "--to", "+1", "hello"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    // A connection of this process keeps the store's -wal and -shm files while they are looked at.
    std::string error;
    // Reading the store in this process opens the connection that the next two checks depend on;
    // the one message is the one just sent.
    EXPECT_EQ(device::ListSms(std::nullopt, &error).size(), 1u) << error;
    EXPECT_TRUE(std::filesystem::exists(root() / "store.db-wal"));
    EXPECT_TRUE(std::filesystem::exists(root() / "store.db-shm"));
    std::vector<std::string> wide;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        // A symbolic link's own permission bits don't protect anything and are usually 0777, so
        // links are left out. lstat is what makes them visible as links.
        if (S_ISLNK(info.st_mode)) continue;
        // Folders need the execute bit to be entered, hence 0700. The mask 07777 also takes in the
        // set-id and sticky bits, so an extra one of those counts as a difference.
        const unsigned wanted = S_ISDIR(info.st_mode) ? 0700 : 0600;
        if ((info.st_mode & 07777) != wanted) wide.push_back(entry.path().string());
        ++files;
    }
    // Offending paths are collected and compared with an empty list, so a failure names them all
    // at once.
    EXPECT_EQ(wide, std::vector<std::string>{});
    // Guards against a walk that found next to nothing and passed for that reason.
    EXPECT_GT(files, 10);
    EXPECT_EQ(Run({"kill", std::to_string(pid)}).status, 0);
}

TEST_F(DevicectlTest, PsListsARunningProgramUntilKillEndsIt) {
    InstallProbe();
    std::ifstream fifo;
    const pid_t pid = StartProbe("sleep", fifo);
    // JSON escapes each backslash of the device path by doubling it, and the C++ literal doubles
    // it once more, which gives four here for one in the path.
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
    // The process must be gone from the list by the time kill returns, with no waiting in between.
    // A second kill then finds no such process and fails with 1.
    EXPECT_FALSE(Contains(Run({"ps", "--json"}).out, "probe.exe"));
    EXPECT_EQ(Run({"kill", std::to_string(pid)}).status, 1);
}

TEST_F(DevicectlTest, QuitReachesTheProgramsChannel) {
    InstallProbe();
    std::ifstream fifo;
    const pid_t pid = StartProbe("wait-quit", fifo);
    // Without --wait, quit reports only that the request was delivered; the program's reaction is
    // read from the FIFO.
    const Outcome quit = Run({"quit", std::to_string(pid)});
    EXPECT_EQ(quit.status, 0) << quit.err;
    std::string line;
    ASSERT_TRUE(std::getline(fifo, line));
    EXPECT_EQ(line.rfind("quit ", 0), 0u) << line;
    // getline fails once the last writer has closed the FIFO, so this waits for the probe's end
    // without polling.
    EXPECT_FALSE(std::getline(fifo, line));  // the probe ended and closed its end
}

// A program with a plain message loop ends on quit, and quit waits for its end.
TEST_F(DevicectlTest, QuitEndsAPlainMessageLoop) {
    const Outcome installed = Run({"install", LOOP_PROGRAM, "\\Program Files\\Loop"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    const auto path = device().base() / "loop.fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const Outcome run = Run({"run", "\\Program Files\\Loop\\loop.exe", path.string()});
    // An ASSERT, not an EXPECT: if the program didn't start, nobody would open the FIFO for
    // writing and the open below would block for good.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string pid = std::to_string(std::stoi(run.out));
    std::ifstream fifo(path);
    std::string line;
    ASSERT_TRUE(std::getline(fifo, line));
    ASSERT_EQ(line, "ready");

    // 60 is an upper limit in seconds; the command returns as soon as the program has ended.
    const Outcome quit = Run({"quit", "--wait", "60", pid});
    EXPECT_EQ(quit.status, 0) << quit.err;
    ASSERT_EQ(quit.out, "quit posted to " + pid + "; it ended\n");
    ASSERT_TRUE(std::getline(fifo, line));
    EXPECT_EQ(line, "quit 0");
    // The ended program must be gone from ps at once, and a new quit to the same pid must fail as
    // for an unknown process.
    EXPECT_FALSE(Contains(Run({"ps"}).out, "loop.exe"));
    const Outcome again = Run({"quit", pid});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(Contains(again.err, "no device process with pid " + pid)) << again.err;
}

// A program that takes no messages is still running when the wait is over.
TEST_F(DevicectlTest, QuitSaysWhenTheProcessDoesNotEnd) {
    InstallProbe();
    std::ifstream fifo;
    const pid_t pid = StartProbe("sleep", fifo);
    // The "sleep" probe doesn't react to quit, so the one second runs out and the command fails
    // with 1. The process is left running, which the last check uses.
    const Outcome quit = Run({"quit", "--wait", "1", std::to_string(pid)});
    EXPECT_EQ(quit.status, 1);
    EXPECT_TRUE(Contains(quit.err, "still runs after 1 s")) << quit.err;
    // A wait that isn't a number is a usage error, 2, even though the pid is valid.
    EXPECT_EQ(Run({"quit", "--wait", "x", std::to_string(pid)}).status, 2);
}

// Counts the direct entries of a folder. With an error_code the iterator of a missing folder
// equals the end iterator, so such a folder counts as 0 and doesn't throw.
std::size_t EntriesIn(const std::filesystem::path& dir) {
    std::error_code ignored;
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(dir, ignored), {}));
}

// A process that ends normally takes its socket, registration, windows, their surfaces and its
// cursor with it, a sender (quit) too; what a killed process left is removed once it is found
// ended (here by devicectl windows).
TEST_F(DevicectlTest, TheRunDirectoryStaysClean) {
    const auto run = root() / "run";
    const char* const kFolders[] = {"proc", "sock", "windows", "surfaces", "cursors"};
    // Even a short command such as sms list may register itself while it runs, so the folders are
    // checked after it has ended.
    EXPECT_EQ(Run({"sms", "list"}).status, 0);
    EXPECT_EQ(EntriesIn(run / "proc"), 0u);
    EXPECT_EQ(EntriesIn(run / "sock"), 0u);

    ASSERT_EQ(Run({"install", LOOP_PROGRAM, "\\Program Files\\Loop"}).status, 0);
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "quit");
        // Each round needs a FIFO of its own, as the file of the first round still exists in the
        // second.
        const auto path = device().base() / (killed ? "killed.fifo" : "quit.fifo");
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const Outcome started =
            Run({"run", "\\Program Files\\Loop\\loop.exe", path.string(), "window"});
        ASSERT_EQ(started.status, 0) << started.err;
        const std::string pid = std::to_string(std::stoi(started.out));
        std::ifstream fifo(path);
        std::string line;
        // The first line arrives when the program is set up; counting earlier could find its
        // window or surface not there yet.
        ASSERT_TRUE(std::getline(fifo, line));
        // Exactly one entry each shows that the folders really were filled, which gives the later
        // check for 0 its meaning.
        for (const char* folder : kFolders) EXPECT_EQ(EntriesIn(run / folder), 1u) << folder;
        if (killed) {
            ASSERT_EQ(Run({"kill", pid}).status, 0);
            EXPECT_EQ(Run({"windows"}).status, 0);
        } else {
            // The wait matters: without it the folders could be counted while the program is still
            // cleaning up.
            const Outcome quit = Run({"quit", "--wait", "60", pid});
            ASSERT_EQ(quit.status, 0) << quit.err;
        }
        for (const char* folder : kFolders) EXPECT_EQ(EntriesIn(run / folder), 0u) << folder;
    }
}

TEST_F(DevicectlTest, ClockSetMovesTheDeviceClock) {
    const Outcome set = Run({"clock", "set", "2030-01-31 12:34:56"});
    EXPECT_EQ(set.status, 0) << set.err;
    const Outcome now = Run({"clock"});
    EXPECT_EQ(now.status, 0);
    // The clock keeps running after it is set, so only the start is compared. "12:3" accepts 12:30
    // to 12:39, which leaves about five minutes from 12:34:56.
    EXPECT_EQ(now.out.rfind("2030-01-31 12:3", 0), 0u) << now.out;
    EXPECT_EQ(Run({"clock", "set", "2028-02-29 00:00:00"}).status, 0);  // a leap day
}

// Permission bits of a path, or 0 if it can't be examined, which equals none of the modes expected
// below.
unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A directory that is no device is never taken over: only init makes a device, and only in a
// new or empty directory; every other verb says the root is no device.
TEST_F(DevicectlTest, ADirectoryThatIsNoDeviceIsLeftAlone) {
    const auto home = device().base() / "home";
    std::filesystem::create_directories(home);
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // command runs.
    std::ofstream(home / "notes.txt") << "mine";
    ::chmod(home.c_str(), 0755);
    const auto file = device().base() / "plain-file";
    std::ofstream(file) << "text";
    const auto empty = device().base() / "empty";
    std::filesystem::create_directories(empty);
    const auto broken = device().base() / "broken";  // a device whose run/ is a file
    // init has to succeed first, so that the directory is a device in every respect but the run
    // folder replaced next.
    ASSERT_EQ(RunWith({}, {"--root", broken.string(), "init"}).status, 0);
    std::filesystem::remove_all(broken / "run");
    std::ofstream(broken / "run") << "not a folder";
    struct Case {
        std::filesystem::path root;
        std::string message;
    };
    // The messages tell the cases apart: foreign files, an empty or missing directory, a plain
    // file as root, a path leading through a plain file, and a real device that can't be used.
    const std::vector<Case> cases = {
        {home, "is not a device (it holds other files)"},
        {empty, "is not a device"},
        {device().base() / "missing", "is not a device"},
        {file, "is not a directory"},
        {file / "below", "Not a directory"},
        {broken, "cannot create directory " + (broken / "run").string()},
    };
    for (const Case& c : cases) {
        // kill is given no PID, which is status 2 on a working device. The expected 1 shows that
        // the root is checked before the verb's arguments.
        for (const char* verb : {"ps", "clock", "profile", "kill"}) {
            // The root is named once by option and once by DEVICE_ROOT, and both must be refused
            // alike.
            for (bool byOption : {false, true}) {
                const Outcome outcome = byOption
                                            ? RunWith({}, {"--root", c.root.string(), verb})
                                            : RunWith({{"DEVICE_ROOT", c.root.string()}}, {verb});
                SCOPED_TRACE(c.root.string() + " " + verb + (byOption ? " (--root)" : ""));
                EXPECT_EQ(outcome.status, 1);
                EXPECT_TRUE(Contains(outcome.err, c.message)) << outcome.err;
                EXPECT_EQ(outcome.out, "");
            }
        }
    }
    // After all those refusals the directory must have its old permissions and its single file,
    // and the empty and missing ones must not have been filled or created.
    EXPECT_EQ(Mode(home), 0755u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home), {}), 1);
    EXPECT_TRUE(std::filesystem::is_empty(empty));
    EXPECT_FALSE(std::filesystem::exists(device().base() / "missing"));

    // Even init, the one verb that makes devices, refuses a directory with other files, and does
    // so before changing its mode or writing a profile.
    const Outcome refused = RunWith({}, {"--root", home.string(), "init"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "only in a new or empty directory")) << refused.err;
    EXPECT_EQ(Mode(home), 0755u);
    EXPECT_FALSE(std::filesystem::exists(home / "profile"));
    EXPECT_EQ(RunWith({}, {"--root", file.string(), "init"}).status, 1);

    // The same two paths that were refused above become devices through init. The directory that
    // already existed also ends with mode 0700.
    for (const auto& fresh : {empty, device().base() / "missing"}) {
        EXPECT_EQ(RunWith({}, {"--root", fresh.string(), "init"}).status, 0) << fresh;
        EXPECT_EQ(RunWith({}, {"--root", fresh.string(), "ps"}).status, 0) << fresh;
        EXPECT_EQ(Mode(fresh), 0700u);
    }
    // An empty --root is a usage error and doesn't fall back to the default device.
    const Outcome noRoot = RunWith({}, {"--root", "", "ps"});
    EXPECT_EQ(noRoot.status, 2);
    EXPECT_TRUE(Contains(noRoot.err, "--root needs a directory")) << noRoot.err;
}

// With neither --root nor DEVICE_ROOT set, the device lies under XDG_DATA_HOME, or under
// .local/share in HOME when that is unset. Here an ordinary verb may create it without init,
// including the parent folders that don't exist yet.
TEST_F(DevicectlTest, TheDefaultDeviceIsMadeOnFirstUse) {
    const auto data = device().base() / "data";
    const Outcome clock = RunWith({{"XDG_DATA_HOME", data.string()}}, {"clock"});
    EXPECT_EQ(clock.status, 0) << clock.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "quorvel-device" / "profile"));
    const Outcome ps = RunWith({{"HOME", (device().base() / "h").string()}}, {"ps"});
    EXPECT_EQ(ps.status, 0) << ps.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(device().base() /
                                                 "h/.local/share/quorvel-device/profile"));
}

}  // namespace
