// The process channel: delivery within and across processes, nested dispatch, waking, the
// bounded wait on a full receiver, and garbage on a socket that must change nothing.
#include "device/channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "datagram_header.h"
#include "device/root.h"
#include "process_attach.h"
#include "process_fixture.h"

namespace {

using process_test::ForkChild;
using process_test::Pipe;
using process_test::WaitChild;

// Exercises the process channel from both ends. The fixture's handler for this kind copies what
// arrives into `received`, so a test sends, dispatches and then looks there. Tests with several
// processes fork children that attach as device programs, and pipes fix the order of events so
// that no result depends on timing. The garbage test goes around the send function and writes raw
// bytes to the socket of this process.
constexpr std::uint32_t kTestKind = 200;
constexpr std::uint32_t kEchoKind = 201;

// The span only borrows the string. A temporary, as in Bytes("hello"), lives to the end of the
// full expression, which covers the send call; a span kept longer would dangle.
std::span<const std::byte> Bytes(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Makes a copy, so the text stays valid after the handler has returned and its span is gone.
std::string Text(std::span<const std::byte> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Delivery {
    DWORD sender;
    std::string payload;
};

class ChannelTest : public process_test::ProcessTest {
  protected:
    // The base makes the device and attaches this process, so it runs before the handler is
    // registered.
    void SetUp() override {
        TempDeviceTest::SetUp();
        device::SetDatagramHandler(kTestKind, [this](DWORD sender, std::span<const std::byte> p) {
            received.push_back({sender, Text(p)});
        });
    }
    void TearDown() override {
        // Handlers capture `this` or locals of a test body by reference. Both kinds are cleared
        // before the base tears the device down, so that none can run on state that has ended.
        device::SetDatagramHandler(kTestKind, nullptr);
        device::SetDatagramHandler(kEchoKind, nullptr);
        TempDeviceTest::TearDown();
    }
    // Rebuilds the socket's name from the registration: pid 4242 with start stamp 99 gives
    // sock/4242-99 below the run directory.
    std::filesystem::path OwnSocketPath() const {
        const auto& self = device::CurrentProcess();
        return device::RunDirectory() / "sock" /
               (std::to_string(self.pid) + "-" + std::to_string(self.startStamp));
    }
    std::vector<Delivery> received;
};

TEST_F(ChannelTest, DatagramToSelfArrivesWithSenderAndPayload) {
    const DWORD self = device::CurrentProcess().pid;
    ASSERT_TRUE(device::SendDatagram(self, kTestKind, Bytes("hello")));
    // An empty payload is still a delivery, hence the two entries expected below.
    ASSERT_TRUE(device::SendDatagram(self, kTestKind, {}));
    device::DispatchPendingDatagrams();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].sender, self);
    EXPECT_EQ(received[0].payload, "hello");
    EXPECT_EQ(received[1].payload, "");
}

TEST_F(ChannelTest, RefusesUnknownTargetsOversizePayloadsAndUnattachedSenders) {
    const DWORD self = device::CurrentProcess().pid;
    // The limit is inclusive: a payload of exactly kMaxDatagram bytes is sent, one byte more is
    // refused.
    std::vector<std::byte> big(device::kMaxDatagram + 1);
    EXPECT_FALSE(device::SendDatagram(self, kTestKind, big));
    std::vector<std::byte> largest(device::kMaxDatagram);
    EXPECT_TRUE(device::SendDatagram(self, kTestKind, largest));
    EXPECT_FALSE(device::SendDatagram(1, kTestKind, {}));  // init is no device process
    const pid_t gone = ForkChild([] { return 0; });
    // Reaped before the send, so the pid no longer belongs to this child when it is used as a
    // target.
    ASSERT_EQ(WaitChild(gone), 0);
    EXPECT_FALSE(device::SendDatagram(static_cast<DWORD>(gone), kTestKind, {}));
    // Comes last because no send from this process works after it, not even one to its own pid.
    device::DetachProcess();
    EXPECT_FALSE(device::IsAttached());
    EXPECT_FALSE(device::SendDatagram(self, kTestKind, {}));
}

TEST_F(ChannelTest, OneDatagramToEachTargetWithAnOutcomeForEach) {
    const DWORD self = device::CurrentProcess().pid;
    const pid_t gone = ForkChild([] { return 0; });
    ASSERT_EQ(WaitChild(gone), 0);
    // The own pid stands at both ends: a repeated target gets a datagram for each mention, and a
    // failure in between does not stop the later ones.
    const DWORD targets[] = {self, 1, static_cast<DWORD>(gone), self};
    // Prefilled with kSent, so the kNoTarget entries must come from the call. That the two kSent
    // entries are real is shown by the two deliveries counted below.
    std::vector<device::SendOutcome> outcomes(std::size(targets), device::SendOutcome::kSent);
    device::TrySendDatagramToEach(targets, kTestKind, Bytes("all"), 0, outcomes);
    EXPECT_EQ(outcomes, (std::vector{device::SendOutcome::kSent, device::SendOutcome::kNoTarget,
                                     device::SendOutcome::kNoTarget, device::SendOutcome::kSent}));
    device::DispatchPendingDatagrams();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].payload, "all");
    EXPECT_EQ(received[1].payload, "all");
    // An oversize payload fails for every target, also for the own pid that was reached a moment
    // ago.
    std::vector<std::byte> big(device::kMaxDatagram + 1);
    device::TrySendDatagramToEach(targets, kTestKind, big, 0, outcomes);
    EXPECT_EQ(outcomes, std::vector(std::size(targets), device::SendOutcome::kNoTarget));
}

TEST_F(ChannelTest, EchoAcrossProcesses) {
    Pipe ready;
    const DWORD parent = device::CurrentProcess().pid;
    const pid_t child = ForkChild([&] {
        // The forked child needs a registration of its own to receive and answer. The exit codes
        // 10 and 11 tell a failed attach from a wait that ran out.
        if (!device::AttachProcess(u"\\Windows\\echo.exe")) return 10;
        bool done = false;
        device::SetDatagramHandler(kEchoKind, [&](DWORD sender, std::span<const std::byte> p) {
            // Set only if the sender is the parent and the reply went out; otherwise the loop
            // below waits on and ends the child with 11.
            done = sender == parent && device::SendDatagram(parent, kTestKind, p);
        });
        // Signalled after attaching and setting the handler, so the parent's ping finds both a
        // target and someone to answer it.
        ready.Signal();
        while (!done) {
            if (!device::WaitForChannel(10000)) return 11;
            device::DispatchPendingDatagrams();
        }
        return 0;
    });
    ASSERT_TRUE(ready.Await());
    ASSERT_TRUE(device::SendDatagram(static_cast<DWORD>(child), kEchoKind, Bytes("ping")));
    while (received.empty() && device::WaitForChannel(10000)) device::DispatchPendingDatagrams();
    // The loop above also ends when ten seconds pass without a datagram, so an empty `received`
    // has to fail here before it is indexed.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].sender, static_cast<DWORD>(child));
    EXPECT_EQ(received[0].payload, "ping");
    EXPECT_EQ(WaitChild(child), 0);
}

TEST_F(ChannelTest, ASenderThatHasEndedCountsButALiveNonDeviceProcessDoesNot) {
    const DWORD parent = device::CurrentProcess().pid;
    // Posts and ends at once, as a second launch does.
    const pid_t poster = ForkChild([&] {
        return device::AttachProcess(u"\\Windows\\poster.exe") &&
                       device::SendDatagram(parent, kTestKind, Bytes("from the dead"))
                   ? 0
                   : 1;
    });
    // The poster has ended and been reaped before the first dispatch, so its datagram is judged
    // with the sender already gone.
    ASSERT_EQ(WaitChild(poster), 0);
    // Sends, then stops being a device process while it still runs.
    Pipe sent, finish;
    const pid_t stranger = ForkChild([&] {
        bool ok = device::AttachProcess(u"\\Windows\\stranger.exe") &&
                  device::SendDatagram(parent, kTestKind, Bytes("from a stranger"));
        // The datagram is already queued at the parent by now. Detaching afterwards leaves a
        // sender that is alive but no longer a device process when the parent reads it.
        device::DetachProcess();
        sent.Signal();
        finish.Await();
        return ok ? 0 : 1;
    });
    ASSERT_TRUE(sent.Await());
    device::DispatchPendingDatagrams();
    // Must follow the dispatch: released earlier, the stranger could have ended by then and would
    // count like the poster.
    finish.Signal();
    EXPECT_EQ(WaitChild(stranger), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].payload, "from the dead");
    EXPECT_EQ(received[0].sender, DWORD(poster));
}

// A process on its way out of a normal exit has removed its registration and socket, but what
// it sent just before is still taken: its departure mark stands in until it has ended.
TEST_F(ChannelTest, ASenderOnItsWayOutStillCountsAndLeavesNothingBehind) {
    const DWORD parent = device::CurrentProcess().pid;
    Pipe left, finish;
    const pid_t leaving = ForkChild([&] {
        const bool sent = device::AttachProcess(u"\\Windows\\leaving.exe") &&
                          device::SendDatagram(parent, kTestKind, Bytes("on the way out"));
        // Stands for the last stage of a normal exit while the process itself stays alive, held by
        // the `finish` pipe.
        kernel::proc::LeaveDevice();
        left.Signal();
        finish.Await();
        return sent ? 0 : 1;
    });
    ASSERT_TRUE(left.Await());
    // The only entry both directories may still hold is this test's own, named pid-startStamp. A
    // second name would be something the leaving child left behind.
    const std::string self =
        std::to_string(parent) + "-" + std::to_string(device::CurrentProcess().startStamp);
    for (const char* dir : {"proc", "sock"}) {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(device::RunDirectory() / dir)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{self}) << dir;
    }
    // Dispatched while the child still waits on `finish`, so the datagram is accepted from a
    // sender that is unregistered but running.
    device::DispatchPendingDatagrams();
    finish.Signal();
    EXPECT_EQ(WaitChild(leaving), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].payload, "on the way out");
    EXPECT_EQ(received[0].sender, DWORD(leaving));
}

TEST_F(ChannelTest, NestedDispatchKeepsTheOuterPayload) {
    const DWORD self = device::CurrentProcess().pid;
    std::string outerAfterNested;
    device::SetDatagramHandler(kEchoKind, [&](DWORD, std::span<const std::byte> p) {
        // Size and letter differ from the outer payload. If both dispatch levels shared one
        // buffer, these 1000 'i' would overwrite the first half of the 2000 'o'.
        std::string inner(1000, 'i');
        device::SendDatagram(self, kTestKind, Bytes(inner));
        device::DispatchPendingDatagrams();  // a nested loop inside the handler
        // Read only after the nested dispatch, as the point is whether the outer span still holds
        // its bytes.
        outerAfterNested = Text(p);
    });
    ASSERT_TRUE(device::SendDatagram(self, kEchoKind, Bytes(std::string(2000, 'o'))));
    device::DispatchPendingDatagrams();
    EXPECT_EQ(outerAfterNested, std::string(2000, 'o'));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].payload, std::string(1000, 'i'));
}

TEST_F(ChannelTest, WaitReturnsForPendingDatagramsAndWakesButTimesOutWhenIdle) {
    EXPECT_FALSE(device::WaitForChannel(0));
    ASSERT_TRUE(device::SendDatagram(device::CurrentProcess().pid, kTestKind, Bytes("x")));
    // -1 sets no time limit, so a pending datagram that went unnoticed would hang here instead of
    // passing.
    EXPECT_TRUE(device::WaitForChannel(-1));
    device::DispatchPendingDatagrams();
    // The dispatch has emptied the queue, so the channel counts as idle again.
    EXPECT_FALSE(device::WaitForChannel(0));

    std::thread waker([] { device::WakeChannel(); });
    // The wake may come before this wait begins or during it; a wake must not be lost in either
    // order.
    EXPECT_TRUE(device::WaitForChannel(-1));
    waker.join();
    EXPECT_FALSE(device::WaitForChannel(0));  // one wake is consumed once
}

TEST_F(ChannelTest, SenderGivesUpOnAReceiverThatNeverReads) {
    Pipe ready, finish;
    const pid_t child = ForkChild([&] {
        if (!device::AttachProcess(u"\\Windows\\sleepy.exe")) return 10;
        ready.Signal();
        // Stays attached, and so a valid target, but never dispatches; what the parent sends piles
        // up in the queue.
        finish.Await();
        return 0;
    });
    ASSERT_TRUE(ready.Await());
    int delivered = 0;
    // The cap ends the loop even if no send is ever refused. `delivered` would then be 1000 and
    // fail the upper check below.
    while (delivered < 1000 && device::SendDatagram(static_cast<DWORD>(child), kTestKind, {})) {
        ++delivered;
    }
    EXPECT_GT(delivered, 0);
    EXPECT_LT(delivered, 1000);
    finish.Signal();
    EXPECT_EQ(WaitChild(child), 0);
}

// Raw datagrams written straight onto this process's socket, none of which may reach a handler.
std::vector<std::byte> Forge(std::uint32_t magic, std::uint16_t version, std::uint32_t kind,
                             std::uint32_t declared, std::size_t actual, std::uint32_t sender) {
    // `declared` goes into the header while `actual` bytes follow it, so 8 and 4 make a datagram
    // that claims more than it carries, and 4 and 8 one that carries more than it claims.
    kernel::proc::DatagramHeader header{magic, version, sizeof header, kind, declared, sender};
    std::vector<std::byte> bytes(sizeof header + actual, std::byte{'p'});
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// The iterator's own descriptor is counted as well. That cancels out because two counts taken the
// same way are compared.
int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST_F(ChannelTest, GarbageIsDroppedAndAValidDatagramStillArrives) {
    using kernel::proc::kDatagramMagic;
    using kernel::proc::kDatagramVersion;
    const auto self = static_cast<std::uint32_t>(::getpid());
    std::vector<std::byte> random(517);
    // A fixed pattern instead of real randomness, so a failure repeats: the bytes start 7, 138, 13
    // (269 modulo 256).
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = std::byte(i * 131 + 7);
    const std::vector<std::vector<std::byte>> garbage = {
        {},
        random,
        std::vector<std::byte>(10, std::byte{0x51}),                              // short
        Forge(0x12345678, kDatagramVersion, kTestKind, 4, 4, self),               // magic
        Forge(kDatagramMagic, 99, kTestKind, 4, 4, self),                         // version
        Forge(kDatagramMagic, kDatagramVersion, kTestKind, 8, 4, self),           // size
        Forge(kDatagramMagic, kDatagramVersion, kTestKind, 4, 8, self),           // size
        Forge(kDatagramMagic, kDatagramVersion, kTestKind, 0xFFFFFFFF, 4, self),  // size
        Forge(kDatagramMagic, kDatagramVersion, kTestKind, device::kMaxDatagram + 1,
              device::kMaxDatagram + 1, self),                        // too big
        Forge(kDatagramMagic, kDatagramVersion, kTestKind, 4, 4, 1),  // forged
        Forge(kDatagramMagic, kDatagramVersion, 0, 4, 4, self),       // kind 0
        Forge(kDatagramMagic, kDatagramVersion, 4711, 4, 4, self),    // no handler
    };
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    // Room for the datagram above kMaxDatagram: it has to leave this socket for the receiver to be
    // the one that drops it.
    const int sendBuffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = OwnSocketPath().string();
    // Strictly less, because the copy below takes the terminating zero along.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // Taken while `fd` is open and before the descriptor to be passed exists.
    const int descriptorsBefore = OpenDescriptorCount();
    for (const auto& bytes : garbage) {
        // The first entry is empty and sends 0 bytes successfully, so only a negative result is an
        // error. Dispatching after each one tests it alone and keeps the queue from filling.
        ASSERT_GE(::send(fd, bytes.data(), bytes.size(), 0), 0) << bytes.size();
        device::DispatchPendingDatagrams();
    }
    // A well-formed datagram that smuggles a descriptor along: the descriptor must not leak.
    const auto valid = Forge(kDatagramMagic, kDatagramVersion, kTestKind, 0, 0, self);
    int passed = ::dup(0);
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))] = {};
    iovec part{const_cast<std::byte*>(valid.data()), valid.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // CMSG_FIRSTHDR yields a header only if msg_control and msg_controllen are already set, so it
    // comes after them.
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passed, sizeof passed);
    // The message in flight holds its own reference to the open file, so `passed` can be closed at
    // once and the receiver still gets a descriptor.
    ASSERT_GE(::sendmsg(fd, &message, 0), 0);
    ::close(passed);
    device::DispatchPendingDatagrams();
    ::close(fd);
    // Had the receiver kept the passed descriptor, it would make up for the closed socket and the
    // two counts would be equal.
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore - 1);  // minus the test's own socket

    ASSERT_EQ(received.size(), 1u);  // only the descriptor-carrying one was well-formed
    EXPECT_EQ(received[0].payload, "");
    // The garbage must not have left the channel stuck, so an ordinary send still has to arrive.
    ASSERT_TRUE(device::SendDatagram(self, kTestKind, Bytes("still works")));
    device::DispatchPendingDatagrams();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].payload, "still works");
}

TEST_F(ChannelTest, RunStateIsPrivateToTheUser) {
    struct stat info {};
    // The empty name stands for the run directory itself.
    for (const char* dir : {"", "sock", "proc"}) {
        ASSERT_EQ(::stat((device::RunDirectory() / dir).c_str(), &info), 0) << dir;
        // The mask cuts off the file type bits and leaves the permissions: everything for the
        // owner, nothing for group and others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << dir;
    }
    ASSERT_EQ(::stat(OwnSocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
