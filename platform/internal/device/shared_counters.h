// Counters every process of one device sees alike: a page of shared memory (run/counters, 0600)
// that a process maps once. Reading one is a memory load, so a cache can ask on every use
// whether something it depends on has changed. Device-side interface, not the program's.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace device {

enum class SharedCounter : unsigned {
    kWindowsWithdrawn,  // a top-level window left the window registry
    kSendsQueued,       // a committed store write queued a send
    kChangesSignaled,   // a committed store write told its subscribers of changes
    kNewestChange,      // the sequence number of the newest change committed and signaled
    kClockOffsetSet,    // the device clock's offset file was replaced
    kCount,
};

// Pairs of counters for the store's folders, one pair for all folders whose numbers leave the
// same remainder by kFolderCounterPairs: a write transaction that changes the messages of such
// a folder raises the first just before it commits and sets the second to it once it has
// committed or rolled back.
constexpr unsigned kFolderCounterPairs = 128;
SharedCounter FolderWritesBegun(std::int64_t folderId);
SharedCounter FolderWritesEnded(std::int64_t folderId);

// 0 while the page cannot be mapped.
std::uint64_t ReadCounter(SharedCounter counter);
void AddToCounter(SharedCounter counter, std::uint64_t amount);
void StoreCounter(SharedCounter counter, std::uint64_t value);
// Raises the counter to `value` unless it is already at or above it.
void RaiseCounter(SharedCounter counter, std::uint64_t value);
// True when the page is mapped; without it, callers must not trust a counter to stay put.
bool HaveSharedCounters();

// Adds one to the counter and wakes every thread of the device waiting for it to change.
void BumpCounterAndWake(SharedCounter counter);

// A counter and the value its waiter last read.
struct CounterWatch {
    SharedCounter counter;
    std::uint64_t seen;
};

// Sleeps until a watched counter differs from its seen value (in its low 32 bits), `local`
// (a word of this process, woken with WakeLocalWaiters) differs from `localSeen`, `timeoutMs`
// passes (-1: no timeout) or a signal arrives. Without the shared page only `local` is watched.
void WaitForCounterChange(std::span<const CounterWatch> watches,
                          const std::atomic<std::uint32_t>& local, std::uint32_t localSeen,
                          int timeoutMs);
// Adds one to `local` and wakes its waiters.
void WakeLocalWaiters(std::atomic<std::uint32_t>& local);

}  // namespace device
