// The device's shared counters: run/counters, one page mapped shared by every process of the
// device. The mapping is made on first use and again after a change of device root; a forked
// child keeps its parent's (it is the same device).
#include "device/shared_counters.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "device/process_reset.h"
#include "device/root.h"

namespace device {
namespace {

constexpr std::size_t kPageSize = 4096;
static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);
constexpr auto kFirstFolderCounter = static_cast<unsigned>(SharedCounter::kCount);
static_assert((kFirstFolderCounter + 2 * kFolderCounterPairs) * sizeof(std::uint64_t) <= kPageSize);
// A counter's futex word is its low half.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

std::mutex mapLock;
std::atomic<std::uint64_t*> page{nullptr};

// The old root's page stays mapped: another thread may still be reading it.
void ForgetPage(ResetCause cause) {
    if (cause == ResetCause::kRootChanged) page.store(nullptr, std::memory_order_release);
}

std::uint64_t* MapPage() {
    std::lock_guard guard(mapLock);
    if (std::uint64_t* mapped = page.load(std::memory_order_acquire)) return mapped;
    OnProcessReset(ForgetPage);
    const std::filesystem::path file = RunDirectory() / "counters";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat info {};
    bool sized = ::fstat(fd, &info) == 0 && (info.st_size >= static_cast<off_t>(kPageSize) ||
                                             ::ftruncate(fd, static_cast<off_t>(kPageSize)) == 0);
    void* memory =
        sized ? ::mmap(nullptr, kPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (memory == MAP_FAILED) return nullptr;
    auto* mapped = static_cast<std::uint64_t*>(memory);
    page.store(mapped, std::memory_order_release);
    return mapped;
}

std::uint64_t* Slot(SharedCounter counter) {
    std::uint64_t* mapped = page.load(std::memory_order_acquire);
    if (mapped == nullptr) mapped = MapPage();
    return mapped == nullptr ? nullptr : mapped + static_cast<unsigned>(counter);
}

unsigned FolderPair(std::int64_t folderId) {
    return static_cast<unsigned>(static_cast<std::uint64_t>(folderId) % kFolderCounterPairs);
}

}  // namespace

SharedCounter FolderWritesBegun(std::int64_t folderId) {
    return static_cast<SharedCounter>(kFirstFolderCounter + 2 * FolderPair(folderId));
}

SharedCounter FolderWritesEnded(std::int64_t folderId) {
    return static_cast<SharedCounter>(kFirstFolderCounter + 2 * FolderPair(folderId) + 1);
}

std::uint64_t ReadCounter(SharedCounter counter) {
    std::uint64_t* slot = Slot(counter);
    return slot == nullptr ? 0 : std::atomic_ref<std::uint64_t>(*slot).load();
}

void AddToCounter(SharedCounter counter, std::uint64_t amount) {
    if (std::uint64_t* slot = Slot(counter)) {
        std::atomic_ref<std::uint64_t>(*slot).fetch_add(amount);
    }
}

void StoreCounter(SharedCounter counter, std::uint64_t value) {
    if (std::uint64_t* slot = Slot(counter)) std::atomic_ref<std::uint64_t>(*slot).store(value);
}

void RaiseCounter(SharedCounter counter, std::uint64_t value) {
    std::uint64_t* slot = Slot(counter);
    if (slot == nullptr) return;
    std::atomic_ref<std::uint64_t> word(*slot);
    std::uint64_t seen = word.load();
    while (seen < value && !word.compare_exchange_weak(seen, value)) {
    }
}

bool HaveSharedCounters() {
    return Slot(SharedCounter::kWindowsWithdrawn) != nullptr;
}

void BumpCounterAndWake(SharedCounter counter) {
    std::uint64_t* slot = Slot(counter);
    if (slot == nullptr) return;
    std::atomic_ref<std::uint64_t>(*slot).fetch_add(1);
    ::syscall(SYS_futex, slot, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void WaitForCounterChange(std::span<const CounterWatch> watches,
                          const std::atomic<std::uint32_t>& local, std::uint32_t localSeen,
                          int timeoutMs) {
    std::vector<futex_waitv> waits;
    futex_waitv own{};
    own.val = localSeen;
    own.uaddr = reinterpret_cast<std::uintptr_t>(&local);
    own.flags = FUTEX_32 | FUTEX_PRIVATE_FLAG;
    waits.push_back(own);
    for (const CounterWatch& watch : watches) {
        std::uint64_t* slot = Slot(watch.counter);
        if (slot == nullptr) continue;
        futex_waitv shared{};
        shared.val = static_cast<std::uint32_t>(watch.seen);
        shared.uaddr = reinterpret_cast<std::uintptr_t>(slot);
        shared.flags = FUTEX_32;
        waits.push_back(shared);
    }
    timespec deadline{};
    timespec* until = nullptr;
    if (timeoutMs >= 0) {
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        until = &deadline;
    }
    // Returns at once when a word already differs (EAGAIN); otherwise at a wake or the deadline.
    if (::syscall(SYS_futex_waitv, waits.data(), static_cast<unsigned>(waits.size()), 0, until,
                  CLOCK_MONOTONIC) == 0 ||
        errno != ENOSYS) {
        return;
    }
    // A kernel before 5.16: the shared counters cannot be waited on with this process's word,
    // so the wait on the local word alone is cut short to look at them again now and then.
    constexpr int kFallbackMs = 200;
    const int wait = timeoutMs < 0 ? kFallbackMs : std::min(timeoutMs, kFallbackMs);
    timespec relative{wait / 1000, static_cast<long>(wait % 1000) * 1000000L};
    ::syscall(SYS_futex, &local, FUTEX_WAIT_PRIVATE, localSeen, &relative, nullptr, 0);
}

void WakeLocalWaiters(std::atomic<std::uint32_t>& local) {
    local.fetch_add(1);
    ::syscall(SYS_futex, &local, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace device
