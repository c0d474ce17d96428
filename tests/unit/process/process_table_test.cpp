// The device's process table: who is listed, and that an ended process stops counting.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "device/channel.h"
#include "device/root.h"
#include "process_fixture.h"

namespace {

using process_test::ForkChild;
using process_test::Pipe;
using process_test::WaitChild;

// Runs the process table from both sides: forked children attach themselves while the test process
// looks pids up in a fresh listing. The tests count on the test process being attached already
// when they begin, so those that need a new registration detach first and attach again. Beside the
// API they look into the run directory, where an attached process has one entry in "proc" and one
// socket in "sock". A pid goes together with its start stamp, so that a reused number does not
// pass for the earlier process.
class ProcessTableTest : public process_test::ProcessTest {};

// The result points into the list, so it dies with the list or when the list is assigned anew; a
// result from a temporary list may only be compared with nullptr.
const device::ProcessInfo* Find(const std::vector<device::ProcessInfo>& list, pid_t pid) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const device::ProcessInfo& p) { return p.pid == DWORD(pid); });
    return it == list.end() ? nullptr : &*it;
}

// Counts directory entries of whatever kind, sockets included; a missing directory throws.
std::size_t FilesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

TEST_F(ProcessTableTest, ListsTheCallerAndAChildUntilTheChildIsKilled) {
    Pipe ready, finish;
    const pid_t child = ForkChild([&] {
        if (!device::AttachProcess(u"\\Program Files\\Quorvel\\Quorvel.exe")) return 10;
        ready.Signal();
        // Nobody signals finish and its write end stays open, so the child blocks here, still
        // registered, until it is killed.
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
    // The right pid with another start stamp counts as ended.
    EXPECT_FALSE(device::IsProcessAlive(other->pid, other->startStamp + 1));

    // Copied now, because assigning list below leaves other and self dangling.
    const std::uint64_t stamp = other->startStamp;
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    // Death by a signal is no normal exit, so WaitChild gives -1; the call also reaps the child.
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
    // WNOWAIT left the status to be collected here. Its 0 proves that the child did attach, so its
    // absence from the list came from its end.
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
    // The attachment belongs to the root: switching drops it, and the process must attach again.
    EXPECT_FALSE(device::IsAttached());
    ASSERT_TRUE(device::AttachProcess(u"\\Windows\\second.exe"));
    EXPECT_NE(Find(device::ListProcesses(), ::getpid()), nullptr);
    device::UseRoot(first);
    // Coming back does not restore the registration that switching away removed.
    EXPECT_EQ(Find(device::ListProcesses(), ::getpid()), nullptr);
}

// The socket exists with mode 0600 from the start (even under an open umask): its mode is never
// changed after it appears.
TEST_F(ProcessTableTest, TheSocketIsPrivateFromTheMomentItExists) {
    // Detached first, so that the socket is created anew while the watch is in place.
    device::DetachProcess();
    const std::filesystem::path sockets = device::RunDirectory() / "sock";
    // Non-blocking, so that the read loop below ends once the queued events are used up.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, sockets.c_str(), IN_CREATE | IN_ATTRIB), 0);
    // The umask holds for the whole process, so it is put back before an ASSERT can leave the
    // test.
    const mode_t previous = ::umask(0);
    const bool attached = device::AttachProcess(u"\\Windows\\proctest.exe");
    ::umask(previous);
    ASSERT_TRUE(attached);
    const std::string name =
        std::to_string(::getpid()) + "-" + std::to_string(device::CurrentProcess().startStamp);
    std::vector<std::uint32_t> events;
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && name == event->name) events.push_back(event->mask);
            // len counts the name with its padding, so this step lands on the next event.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(events, std::vector<std::uint32_t>{IN_CREATE}) << "created, never chmodded";
    struct stat info {};
    ASSERT_EQ(::lstat((sockets / name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Leftovers of processes that are gone: a socket bound by a process killed before it
// registered, a registration it never finished, and a whole entry. The next process to attach
// removes them.
TEST_F(ProcessTableTest, AttachingRemovesTheLeftoversOfEndedProcesses) {
    const std::filesystem::path run = device::RunDirectory();
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string orphan = (run / "sock" / "999999999-1").string();
    ASSERT_LT(orphan.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, orphan.c_str(), orphan.size() + 1);
    // bind creates the socket file and close does not remove it, which leaves the orphan.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
    // Linux pids end at 4194304, so these numbers belong to no running process.
    for (const char* file : {"proc/999999998-5.tmp", "proc/999999997-3", "sock/999999997-3"}) {
        std::ofstream(run / file) << "\\Windows\\gone.exe";
    }
    device::DetachProcess();
    ASSERT_TRUE(device::AttachProcess(u"\\Windows\\proctest.exe"));
    // Without the cleanup both directories would hold three: two leftovers and the new entry.
    EXPECT_EQ(FilesIn(run / "proc"), 1u);
    EXPECT_EQ(FilesIn(run / "sock"), 1u);
}

}  // namespace
