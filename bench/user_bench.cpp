// Window manager figures: the in-process rate of SendMessageW and of the post-get-dispatch
// cycle, and the round trip of a message posted to a window of another process that posts
// one back.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "device/channel.h"
#include "device/root.h"
#include "device/user.h"
#include "temp_device.h"
#include "windows.h"

namespace {

constexpr UINT kEcho = WM_USER + 1;
constexpr UINT kReply = WM_USER + 2;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kReply) return 1;
    if (message == kEcho) {  // the peer's side: answer to the window named in wParam
        PostMessageW(reinterpret_cast<HWND>(wParam), kReply, 0, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A temporary device root with this process attached and one window of the bench class.
class BenchDevice {
  public:
    BenchDevice() {
        if (!device_.ok()) return;
        WNDCLASSW wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = u"Bench";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, u"Bench", u"bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    ~BenchDevice() { DestroyWindow(window_); }
    HWND window() const { return window_; }

  private:
    test_support::TempDevice device_{{.prefix = "quorvel-user-bench",
                                      .profile = nullptr,
                                      .process = u"\\Windows\\userbench.exe"}};
    HWND window_ = nullptr;
};

void BM_SendMessage(benchmark::State& state) {
    BenchDevice bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessageW(bench.window(), kReply, 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

void BM_PostGetDispatch(benchmark::State& state) {
    BenchDevice bench;
    MSG message;
    for (auto _ : state) {
        PostMessageW(bench.window(), kReply, 0, 0);
        GetMessageW(&message, nullptr, 0, 0);
        benchmark::DoNotOptimize(DispatchMessageW(&message));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostGetDispatch);

constexpr std::uint32_t kDatagramPing = 242;
constexpr std::uint32_t kDatagramPong = 243;

// A forked peer with a window titled "Echo" that answers every kEcho, and a datagram handler
// that answers every bare kDatagramPing, both from its message loop.
pid_t StartEchoPeer() {
    pid_t pid = fork();
    if (pid != 0) return pid;
    device::AttachProcess(u"\\Windows\\echo.exe");
    const DWORD parent = static_cast<DWORD>(getppid());
    device::SetDatagramHandler(kDatagramPing, [parent](DWORD, std::span<const std::byte> bytes) {
        device::SendDatagram(parent, kDatagramPong, bytes);
    });
    CreateWindowExW(0, u"Bench", u"Echo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                    nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) == TRUE) DispatchMessageW(&message);
    device::DetachProcess();
    _exit(0);
}

void BM_CrossProcessRoundTrip(benchmark::State& state) {
    BenchDevice bench;
    pid_t peer = StartEchoPeer();
    HWND echo = nullptr;
    while ((echo = FindWindowW(nullptr, u"Echo")) == nullptr) Sleep(1);
    MSG message;
    for (auto _ : state) {
        PostMessageW(echo, kEcho, reinterpret_cast<WPARAM>(bench.window()), 0);
        do {
            GetMessageW(&message, nullptr, 0, 0);
        } while (message.message != kReply);
    }
    state.SetItemsProcessed(state.iterations());
    device::PostQuitToProcess(static_cast<DWORD>(peer), 0);
    waitpid(peer, nullptr, 0);
}
BENCHMARK(BM_CrossProcessRoundTrip)->UseRealTime();

// The post round trip next to the bare channel's datagram round trip with the same peer, taken
// in turns so both see the same machine; ratio = post / datagram.
void BM_PostAgainstDatagramRoundTrip(benchmark::State& state) {
    BenchDevice bench;
    pid_t peer = StartEchoPeer();
    HWND echo = nullptr;
    while ((echo = FindWindowW(nullptr, u"Echo")) == nullptr) Sleep(1);
    long pongs = 0;
    device::SetDatagramHandler(kDatagramPong, [&pongs](DWORD, auto) { ++pongs; });
    using Clock = std::chrono::steady_clock;
    Clock::duration posts{}, datagrams{};
    const std::vector<std::byte> payload(32);
    MSG message;
    for (auto _ : state) {
        auto start = Clock::now();
        PostMessageW(echo, kEcho, reinterpret_cast<WPARAM>(bench.window()), 0);
        do {
            GetMessageW(&message, nullptr, 0, 0);
        } while (message.message != kReply);
        auto middle = Clock::now();
        const long wanted = pongs + 1;
        device::SendDatagram(static_cast<DWORD>(peer), kDatagramPing, payload);
        while (pongs < wanted) {
            device::WaitForChannel(-1);
            device::DispatchPendingDatagrams();
        }
        posts += middle - start;
        datagrams += Clock::now() - middle;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["post_us"] = std::chrono::duration<double, std::micro>(posts).count() / n;
    state.counters["datagram_us"] =
        std::chrono::duration<double, std::micro>(datagrams).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(posts).count() /
                              std::chrono::duration<double>(datagrams).count();
    device::SetDatagramHandler(kDatagramPong, nullptr);
    device::PostQuitToProcess(static_cast<DWORD>(peer), 0);
    waitpid(peer, nullptr, 0);
}
BENCHMARK(BM_PostAgainstDatagramRoundTrip)->UseRealTime();

}  // namespace
