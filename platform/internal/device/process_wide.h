// ProcessWide<T>(): the one object of class T in this process, made on first use and kept
// right by the process reset (process_reset.h), the same way for every such cache:
// - in a forked child a fresh T takes the place of the parent's, which stays as it was and is
//   never released (its lock may be held for good, its descriptors and threads are the
//   parent's). If T has `void AfterFork(T& parent)`, it runs on the fresh object first, to take
//   over what still holds in the child or to close the child's copies of the parent's
//   descriptors;
// - when this process is pointed at another device root, T's `void OnRootChanged()` runs, if
//   T has one (with no lock held: T takes its own).
// Device-side interface, not the program's.
#pragma once

#include "device/process_reset.h"

namespace device {
namespace process_wide {

template <class T>
struct Slot {
    T object;
    Slot* parent = nullptr;  // the parent process's, in a forked child; kept, never used
};

template <class T>
inline Slot<T>* current = nullptr;

template <class T>
void Reset(ResetCause cause) {
    Slot<T>* slot = current<T>;
    if (cause == ResetCause::kForked) {
        auto* fresh = new Slot<T>;
        fresh->parent = slot;
        if constexpr (requires(T & t) { t.AfterFork(t); }) fresh->object.AfterFork(slot->object);
        current<T> = fresh;
    } else if constexpr (requires(T & t) { t.OnRootChanged(); }) {
        slot->object.OnRootChanged();
    }
}

}  // namespace process_wide

template <class T>
T& ProcessWide() {
    static const bool ready = [] {
        process_wide::current<T> = new process_wide::Slot<T>;  // lives to the end of the process
        OnProcessReset(&process_wide::Reset<T>);
        return true;
    }();
    static_cast<void>(ready);
    return process_wide::current<T>->object;
}

}  // namespace device
