// The device's process table: who is listed, and that an ended process stops counting.
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "device/channel.h"
#include "device/root.h"
#include "process_fixture.h"

namespace {

using process_test::ForkChild;
using process_test::Pipe;
using process_test::WaitChild;

class ProcessTableTest : public process_test::ProcessTest {};

const device::ProcessInfo* Find(const std::vector<device::ProcessInfo>& list, pid_t pid) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const device::ProcessInfo& p) { return p.pid == DWORD(pid); });
    return it == list.end() ? nullptr : &*it;
}

std::size_t FilesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

TEST_F(ProcessTableTest, ListsTheCallerAndAChildUntilTheChildIsKilled) {
    Pipe ready, finish;
    const pid_t child = ForkChild([&] {
        if (!device::AttachProcess(u"\\Program Files\\Quorvel\\Quorvel.exe")) return 10;
        ready.Signal();
        finish.Await();
        return 0;
    });
    ASSERT_TRUE(ready.Await());
    auto list = device::ListProcesses();
    const device::ProcessInfo* self = Find(list, ::getpid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->exePath, u"\\Windows\\proctest.exe");
    EXPECT_EQ(self->startStamp, device::CurrentProcess().startStamp);
    const device::ProcessInfo* other = Find(list, child);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->exePath, u"\\Program Files\\Quorvel\\Quorvel.exe");
    EXPECT_TRUE(device::IsProcessAlive(other->pid, other->startStamp));
    EXPECT_FALSE(device::IsProcessAlive(other->pid, other->startStamp + 1));

    const std::uint64_t stamp = other->startStamp;
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    EXPECT_EQ(WaitChild(child), -1);
    EXPECT_FALSE(device::IsProcessAlive(DWORD(child), stamp));
    list = device::ListProcesses();
    EXPECT_EQ(Find(list, child), nullptr);
    EXPECT_NE(Find(list, ::getpid()), nullptr);
    // The killed child's leftovers are gone: only this process's entries remain.
    EXPECT_EQ(FilesIn(device::RunDirectory() / "proc"), 1u);
    EXPECT_EQ(FilesIn(device::RunDirectory() / "sock"), 1u);
}

TEST_F(ProcessTableTest, AnUnreapedChildCountsAsEndedAndDetachingUnlists) {
    const pid_t child =
        ForkChild([] { return device::AttachProcess(u"\\Windows\\z.exe") ? 0 : 1; });
    // Waiting for the exit without reaping: the child stays a zombie in /proc.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(Find(device::ListProcesses(), child), nullptr);
    EXPECT_EQ(WaitChild(child), 0);

    device::DetachProcess();
    EXPECT_EQ(Find(device::ListProcesses(), ::getpid()), nullptr);
    EXPECT_EQ(device::CurrentProcess().exePath, u"");
    ASSERT_TRUE(device::AttachProcess(u"\\Windows\\again.exe"));
    EXPECT_TRUE(device::AttachProcess(u"\\Windows\\ignored.exe"));  // idempotent
    const auto list = device::ListProcesses();
    const auto* self = Find(list, ::getpid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->exePath, u"\\Windows\\again.exe");
}

TEST_F(ProcessTableTest, PointingAtAnotherRootRegistersThere) {
    const std::filesystem::path first = device::Root();
    const std::filesystem::path second = root().parent_path() / "second";
    std::string error;
    ASSERT_TRUE(device::CreateDevice(second, "smartphone5", &error)) << error;
    device::UseRoot(second);
    EXPECT_FALSE(device::IsAttached());
    ASSERT_TRUE(device::AttachProcess(u"\\Windows\\second.exe"));
    EXPECT_NE(Find(device::ListProcesses(), ::getpid()), nullptr);
    device::UseRoot(first);
    EXPECT_EQ(Find(device::ListProcesses(), ::getpid()), nullptr);
}

}  // namespace
