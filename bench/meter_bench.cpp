// The meter as a user meets it, with real Quorvel.exe processes on a temporary device:
//   LaunchToResident          a first launch until its resident receiver exists
//   SecondLaunchToMainWindow  a second launch until the resident's main window is shown
//   CountedSendToCounterFile  a Drafts -> Outbox move until counter.dat holds the new total
//   IdleResidentMemory        the resident process's resident set, idle after start-up
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "device/message_store.h"
#include "temp_device.h"
#include "windows.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(30);
const WCHAR kMeterPath[] = u"\\Program Files\\Quorvel\\Quorvel.exe";
constexpr std::size_t kLifetimeOffset = 144;
constexpr UINT kDoneCommand = 40013;  // the main window's Done soft key

// A device with this process attached and Quorvel.exe installed.
class MeterDevice {
  public:
    MeterDevice() {
        if (!device_.ok()) std::abort();
        const std::string install = std::string("'") + DEVICECTL_PROGRAM + "' install '" +
                                    QUORVEL_PROGRAM + "' '\\Program Files\\Quorvel' >/dev/null";
        if (std::system(install.c_str()) != 0) std::abort();
    }
    std::string counterFile() const {
        return (device_.root() / "fs" / "Program Files" / "Quorvel" / "counter.dat").string();
    }

  private:
    test_support::TempDevice device_{
        {.prefix = "quorvel-meter-bench", .process = u"\\Windows\\bench.exe"}};
};

// One device for every figure (a process attaches to one device in its life); each figure
// ends the meters it started.
MeterDevice& Device() {
    static MeterDevice device;
    return device;
}

bool Launch(PROCESS_INFORMATION* info) {
    WCHAR commandLine[1] = {};
    return CreateProcessW(kMeterPath, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          nullptr, info) != FALSE;
}

void End(PROCESS_INFORMATION* info) {
    TerminateProcess(info->hProcess, 0);
    WaitForSingleObject(info->hProcess, INFINITE);
    CloseHandle(info->hThread);
    CloseHandle(info->hProcess);
}

// Polls `done` every 50 microseconds; false after the patience ran out.
template <typename Done>
bool Await(Done done) {
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        ::usleep(50);
    }
    return true;
}

HWND Receiver() {
    return FindWindowW(nullptr, u"Quorvel Recv Message");
}

// Whether the receiver that FindWindowW gives belongs to process `pid`.
bool ResidentIs(DWORD pid) {
    DWORD owner = 0;
    HWND receiver = Receiver();
    return receiver && GetWindowThreadProcessId(receiver, &owner) != 0 && owner == pid;
}

// Starts a meter and waits until it is resident.
bool StartResident(PROCESS_INFORMATION* resident) {
    return Launch(resident) && Await([&] { return ResidentIs(resident->dwProcessId); });
}

HWND VisibleMainWindow() {
    HWND main = FindWindowW(nullptr, u"Quorvel");
    return main && IsWindowVisible(main) ? main : nullptr;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void LaunchToResident(benchmark::State& state) {
    Device();
    for (auto _ : state) {
        PROCESS_INFORMATION info{};
        const auto start = Clock::now();
        if (!Launch(&info)) {
            state.SkipWithError("the launch failed");
            break;
        }
        const bool resident = Await([&] { return ResidentIs(info.dwProcessId); });
        state.SetIterationTime(Seconds(Clock::now() - start));
        End(&info);
        if (!resident) state.SkipWithError("no receiver");
        Await([] { return Receiver() == nullptr; });
    }
}
BENCHMARK(LaunchToResident)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void SecondLaunchToMainWindow(benchmark::State& state) {
    Device();
    PROCESS_INFORMATION resident{};
    if (!StartResident(&resident)) {
        state.SkipWithError("no resident meter");
        return;
    }
    for (auto _ : state) {
        PROCESS_INFORMATION second{};
        const auto start = Clock::now();
        if (!Launch(&second)) {
            state.SkipWithError("the launch failed");
            break;
        }
        const bool shown = Await([] { return VisibleMainWindow() != nullptr; });
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!shown) {
            DWORD code = 0;
            GetExitCodeProcess(second.hProcess, &code);
            HWND found = FindWindowW(nullptr, u"Quorvel");
            std::fprintf(stderr, "second launch exit %lu, main %p visible %d\n",
                         static_cast<unsigned long>(code), static_cast<void*>(found),
                         found ? IsWindowVisible(found) : -1);
            state.SkipWithError("no main window");
            End(&second);
            break;
        }
        PostMessageW(VisibleMainWindow(), WM_COMMAND, kDoneCommand, 0);
        WaitForSingleObject(second.hProcess, INFINITE);
        CloseHandle(second.hThread);
        CloseHandle(second.hProcess);
        if (!Await([] { return VisibleMainWindow() == nullptr; })) {
            state.SkipWithError("the main window stayed open");
            break;
        }
    }
    End(&resident);
}
BENCHMARK(SecondLaunchToMainWindow)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

std::int32_t LifetimeTotal(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char bytes[160];
    if (!in.read(bytes, sizeof bytes)) return -1;
    std::int32_t total;
    std::memcpy(&total, bytes + kLifetimeOffset, sizeof total);
    return total;
}

void CountedSendToCounterFile(benchmark::State& state) {
    MeterDevice& device = Device();
    PROCESS_INFORMATION resident{};
    if (!StartResident(&resident)) {
        state.SkipWithError("no resident meter");
        return;
    }
    std::int32_t counted = LifetimeTotal(device.counterFile());
    for (auto _ : state) {
        auto number = device::ComposeSms(u"bench", {u"+15550100"}, nullptr);
        if (!number) {
            state.SkipWithError("compose failed");
            break;
        }
        const auto start = Clock::now();
        if (!device::MoveSms(*number, device::SmsFolder::kOutbox, nullptr)) {
            state.SkipWithError("the move failed");
            break;
        }
        ++counted;
        const bool written = Await([&] { return LifetimeTotal(device.counterFile()) >= counted; });
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!written) {
            state.SkipWithError("the send was not counted");
            break;
        }
    }
    End(&resident);
}
BENCHMARK(CountedSendToCounterFile)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// VmRSS of the process, in KiB; -1 when it cannot be read.
double ResidentKib(DWORD pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6));
    }
    return -1;
}

void IdleResidentMemory(benchmark::State& state) {
    Device();
    PROCESS_INFORMATION resident{};
    if (!StartResident(&resident)) {
        state.SkipWithError("no resident meter");
        return;
    }
    double kib = 0;
    for (auto _ : state) {
        ::usleep(200000);  // idle: nothing to do but wait in the message loop
        kib = ResidentKib(resident.dwProcessId);
    }
    state.counters["rss_kib"] = kib;
    End(&resident);
}
BENCHMARK(IdleResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
