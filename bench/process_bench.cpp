// Process channel: cross-process datagram delivery, measured as a ping-pong between this
// process and a forked echo process (one iteration = one datagram each way, each received
// through WaitForChannel + DispatchPendingDatagrams), against the same within one process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device/channel.h"
#include "device/root.h"
#include "temp_device.h"

namespace {

// The echo process registers a handler for kPing and the benchmark process one for kPong, so each
// number marks a direction.
constexpr std::uint32_t kPing = 240;
constexpr std::uint32_t kPong = 241;

// A temporary device with this process attached and an echo process beside it.
class EchoDevice {
  public:
    EchoDevice() {
        if (!device_.ok()) std::abort();
        const DWORD parent = device::CurrentProcess().pid;
        int ready[2];
        if (::pipe(ready) != 0) std::abort();
        echo_ = ::fork();
        // The child takes its own device identity in RunEcho and never comes back here, so it
        // cannot run the benchmarks a second time.
        if (echo_ == 0) RunEcho(parent, ready[1]);
        char byte = 0;
        // Blocks until the child has registered its handler, so the first ping cannot get there
        // before it.
        if (::read(ready[0], &byte, 1) != 1) std::abort();
        ::close(ready[0]);
        ::close(ready[1]);
        device::SetDatagramHandler(kPong, [this](DWORD, std::span<const std::byte>) { ++pongs; });
    }
    // The echo loop has no exit of its own, hence the kill. Waiting for it here means the process
    // is gone before device_ is destroyed.
    ~EchoDevice() {
        ::kill(echo_, SIGKILL);
        ::waitpid(echo_, nullptr, 0);
    }
    DWORD echo() const { return static_cast<DWORD>(echo_); }
    long pongs = 0;

  private:
    [[noreturn]] static void RunEcho(DWORD parent, int readyFd) {
        if (!device::AttachProcess(u"\\Windows\\echo.exe")) ::_exit(1);
        // The payload goes back unchanged, so both directions carry the same number of bytes.
        device::SetDatagramHandler(kPing, [parent](DWORD, std::span<const std::byte> payload) {
            device::SendDatagram(parent, kPong, payload);
        });
        const char byte = 1;
        if (::write(readyFd, &byte, 1) != 1) ::_exit(1);
        for (;;) {
            device::WaitForChannel(-1);
            device::DispatchPendingDatagrams();
        }
    }

    test_support::TempDevice device_{
        {.prefix = "quorvel-bench", .process = u"\\Windows\\bench.exe"}};
    pid_t echo_ = 0;
};

EchoDevice& Device() {
    static EchoDevice device;
    return device;
}

// Tests the count before waiting, so a pong that was already dispatched ends the loop without
// blocking.
void AwaitPongs(EchoDevice& device, long wanted) {
    while (device.pongs < wanted) {
        device::WaitForChannel(-1);
        device::DispatchPendingDatagrams();
    }
}

void BM_CrossProcessPingPong(benchmark::State& state) {
    EchoDevice& device = Device();
    const std::vector<std::byte> payload(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The count carries on across runs and both benchmarks, so the target is relative: after 7
        // pongs it waits for the 8th.
        const long wanted = device.pongs + 1;
        if (!device::SendDatagram(device.echo(), kPing, payload)) {
            state.SkipWithError("send failed");
            break;
        }
        AwaitPongs(device, wanted);
    }
    // The payload travels out and back: 4096 bytes count as 8192 per iteration.
    state.SetBytesProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_CrossProcessPingPong)->Arg(0)->Arg(64)->Arg(4096)->Arg(60000);

void BM_SendAndDispatchWithinProcess(benchmark::State& state) {
    EchoDevice& device = Device();
    const DWORD self = device::CurrentProcess().pid;
    const std::vector<std::byte> payload(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const long wanted = device.pongs + 1;
        // Sending kPong to itself reaches the counting handler directly, so an iteration here is
        // one datagram, not two.
        device::SendDatagram(self, kPong, payload);
        AwaitPongs(device, wanted);
    }
}
BENCHMARK(BM_SendAndDispatchWithinProcess)->Arg(0)->Arg(4096);

}  // namespace
