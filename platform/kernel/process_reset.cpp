// The process-wide reset: one fork handler and the root change, calling every registered cache.
#include "device/process_reset.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "root_state.h"

namespace device {
namespace {

constexpr std::size_t kMaxResets = 32;

struct Resets {
    std::mutex lock;
    std::array<ResetFunction, kMaxResets> functions{};
    std::atomic<std::size_t> count{0};  // functions[0, count) are set
    std::atomic<unsigned> generation{1};
};

Resets& Table() {
    static Resets* table = new Resets;  // lives to the end of the process
    return *table;
}

void RunAll(ResetCause cause) {
    Resets& table = Table();
    table.generation.fetch_add(1, std::memory_order_acq_rel);
    // No lock: in a forked child another thread of the parent may have held it for good.
    const std::size_t count = table.count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) table.functions[i](cause);
}

void AfterForkInChild() {
    RunAll(ResetCause::kForked);
}

void InstallForkHandler() {
    static const bool installed = [] {
        pthread_atfork(nullptr, nullptr, AfterForkInChild);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace

void OnProcessReset(ResetFunction reset) {
    InstallForkHandler();
    Resets& table = Table();
    std::lock_guard guard(table.lock);
    const std::size_t count = table.count.load(std::memory_order_relaxed);
    auto end = table.functions.begin() + static_cast<std::ptrdiff_t>(count);
    if (std::find(table.functions.begin(), end, reset) != end) return;
    if (count == kMaxResets) {
        // A cache left without its reset would carry a parent's state into a child.
        std::fputs("device: too many process-wide resets registered (raise kMaxResets)\n", stderr);
        std::abort();
    }
    table.functions[count] = reset;
    table.count.store(count + 1, std::memory_order_release);
}

unsigned ResetGeneration() {
    InstallForkHandler();
    return Table().generation.load(std::memory_order_acquire);
}

void ResetForRootChange() {
    RunAll(ResetCause::kRootChanged);
}

}  // namespace device
