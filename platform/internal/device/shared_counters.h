// Counters every process of one device sees alike: a page of shared memory (run/counters, 0600)
// that a process maps once. Reading one is a memory load, so a cache can ask on every use
// whether something it depends on has changed. Device-side interface, not the program's.
#pragma once

#include <cstdint>

namespace device {

enum class SharedCounter : unsigned {
    kStoreWritesBegun,  // a store write transaction is about to commit
    kStoreWritesEnded,  // ... has committed or rolled back
    kWindowsWithdrawn,  // a top-level window left the window registry
    kCount,
};

// 0 while the page cannot be mapped.
std::uint64_t ReadCounter(SharedCounter counter);
void AddToCounter(SharedCounter counter, std::uint64_t amount);
void StoreCounter(SharedCounter counter, std::uint64_t value);
// True when the page is mapped; without it, callers must not trust a counter to stay put.
bool HaveSharedCounters();

}  // namespace device
