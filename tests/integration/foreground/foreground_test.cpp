// Activation and the device's foreground between real processes: the home screen and the SMS
// application run as device processes, driven with `devicectl key` and read with
// `devicectl windows --json`. When the window in front leaves, the one that comes forward takes
// the keys; the windows of an ended process are gone at once.
#include <ostream>
#include <string>
#include <vector>

#include "handleapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "tmail_device.h"
#include "winuser.h"

namespace {

constexpr DWORD kEndWaitMs = 60000;
const std::string kHomeList = "\"id\": 1004, ";  // the home screen's program list

class HandOverTest : public TmailTest {
  protected:
    void SetUp() override {
        TmailTest::SetUp();
        if (HasFatalFailure()) return;
        test_support::ToolRun installed = Devicectl({"install", HOME_PROGRAM, "\\Windows"});
        ASSERT_EQ(installed.status, 0) << installed.err;
    }

    // Starts the home screen and waits until its program list has the focus; its pid, or -1.
    int StartHome() {
        test_support::ToolRun run = Devicectl({"run", "\\Windows\\home.exe"});
        if (run.status != 0) {
            ADD_FAILURE() << run.err;
            return -1;
        }
        const int pid = std::stoi(run.out);
        if (!HomeListFocused(pid)) return -1;
        return pid;
    }

    bool HomeListFocused(int home) {
        return !AwaitWindow(
                    {"\"pid\": " + std::to_string(home) + ",", kHomeList, "\"focused\": true"})
                    .empty();
    }

    // Starts the message list in front of the home screen.
    int StartList(int home) {
        const int pid = StartTmail({"-service", "SMS"});
        EXPECT_FALSE(AwaitWindow({"\"class\": \"Static\"", "Inbox ("}).empty());
        EXPECT_FALSE(
            AwaitWindow({"\"pid\": " + std::to_string(home) + ",", kHomeList, "\"focused\": false"})
                .empty());
        return pid;
    }

    bool TmailRunning() { return Contains(Devicectl({"ps", "--json"}).out, "\"tmail.exe\""); }
};

// The program in front leaves the way given; afterwards the home screen has the focus and its
// action key starts the first program of its list, the SMS application, again.
struct Leaving {
    const char* name;
    bool back;  // Back in the list, else the process is ended from outside
};

void PrintTo(const Leaving& leaving, std::ostream* out) {
    *out << leaving.name;
}

class ProgramLeavesTest : public HandOverTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(ProgramLeavesTest, TheHomeScreenTakesTheKeysAgain) {
    const int home = StartHome();
    ASSERT_GT(home, 0);
    const int tmail = StartList(home);
    ASSERT_GT(tmail, 0);
    // The process's real end, not only its leaving the process list: a start before it would
    // find its single-instance mutex still held.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(tmail));
    ASSERT_NE(process, nullptr);

    if (GetParam().back) {
        Keys({"back"});
    } else {
        EndProcess(tmail);
    }
    EXPECT_EQ(WaitForSingleObject(process, kEndWaitMs), WAIT_OBJECT_0);
    CloseHandle(process);
    if (GetParam().back) {
        EXPECT_TRUE(HomeListFocused(home));
    }

    Keys({"action"});  // Messages, the list's first row
    EXPECT_TRUE(Await([&] { return TmailRunning(); }));
    EXPECT_FALSE(AwaitWindow({"\"class\": \"Static\"", "Inbox ("}).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramLeavesTest,
                         ::testing::Values(Leaving{"Back", true}, Leaving{"Killed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandOverTest, AWindowOfATerminatedProcessIsNotFoundRightAfter) {
    const int home = StartHome();
    ASSERT_GT(home, 0);
    HWND window = FindWindowW(nullptr, u"Home");
    ASSERT_NE(window, nullptr);

    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(home));
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(TerminateProcess(process, 1));
    CloseHandle(process);

    EXPECT_EQ(FindWindowW(nullptr, u"Home"), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
