// TerminateStaleInstance on a device: this process, attached as the meter, is never ended; a
// meter started after it makes it give way; another program's processes are left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/terminate_stale_instance.h"
#include "temp_device_test.h"
#include "tool_run.h"
#include "windows.h"

namespace {

// The test process runs under the meter's own program name, so each search has this process itself
// as a candidate to pass over.
class StaleInstanceSearchTest : public test_support::TempDeviceTest {
  protected:
    StaleInstanceSearchTest()
        : TempDeviceTest(
              {.prefix = "quorvel-stale", .process = u"\\Program Files\\Quorvel\\Quorvel.exe"}) {}

    // Installs the window-less mutex holder under `name` and starts it; its pid.
    unsigned StartHolder(const std::string& name, const std::string& folder) {
        // The copy carries the wanted name because the tests differ in the program name. copy_file
        // throws if the target exists, so a name works once per base folder.
        const auto copy = device().base() / name;
        std::filesystem::copy_file(MUTEX_HOLDER_PROGRAM, copy);
        const auto installed = test_support::RunTool(
            {DEVICECTL_PROGRAM, "install", copy.string(), folder}, device().base());
        EXPECT_EQ(installed.status, 0) << installed.err;
        const auto run = test_support::RunTool({DEVICECTL_PROGRAM, "run", folder + "\\" + name},
                                               device().base());
        EXPECT_EQ(run.status, 0) << run.err;
        // Zero marks a failed start, since EXPECT_EQ does not stop the helper; callers assert on
        // it.
        return run.status == 0 ? static_cast<unsigned>(std::stoul(run.out)) : 0;
    }

    bool Alive(unsigned pid) {
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
        if (!process) return false;
        // A process that has ended can still be opened while handles to it remain, so opening
        // proves nothing. A zero wait that times out means it is still running.
        const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        return running;
    }
};

TEST_F(StaleInstanceSearchTest, FindsNothingButThisProcess) {
    EXPECT_EQ(TerminateStaleInstance(), kNoStaleInstance);
}

TEST_F(StaleInstanceSearchTest, LeavesProcessesOfOtherNamesAlone) {
    const unsigned other = StartHolder("holder.exe", "\\Program Files\\Holder");
    ASSERT_NE(other, 0u);
    EXPECT_EQ(TerminateStaleInstance(), kNoStaleInstance);
    EXPECT_TRUE(Alive(other));
}

// The holder differs from this process in letter case and folder, yet must still count as a meter.
TEST_F(StaleInstanceSearchTest, GivesWayToAMeterStartedAfterIt) {
    const unsigned later = StartHolder("QUORVEL.exe", "\\Program Files\\Later");
    ASSERT_NE(later, 0u);
    // A higher process id is what makes the holder the later launch here, so the test stops if
    // that does not hold.
    ASSERT_GT(later, GetCurrentProcessId());
    EXPECT_EQ(TerminateStaleInstance(), kLaterLaunchStarting);
    EXPECT_TRUE(Alive(later)) << "the later launch is not ended";
}

}  // namespace
