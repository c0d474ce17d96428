// Process-wide objects across fork and a change of device root.
#include "device/process_wide.h"

#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "device/root.h"
#include "temp_root.h"

namespace {

using ProcessWideTest = TempRootTest;

// Runs `child` in a forked child and gives its exit code (-1 when it did not exit).
template <class Child>
int InChild(Child child) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(child());
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Tally {
    int value = 0;
};

TEST_F(ProcessWideTest, AForkedChildStartsAfreshAndTheParentKeepsItsOwn) {
    Tally& parent = device::ProcessWide<Tally>();
    parent.value = 5;
    EXPECT_EQ(InChild([] {
                  Tally& own = device::ProcessWide<Tally>();
                  const bool fresh = own.value == 0;
                  own.value = 9;
                  return fresh && device::ProcessWide<Tally>().value == 9 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(&device::ProcessWide<Tally>(), &parent);
    EXPECT_EQ(parent.value, 5);
}

struct Registry {
    std::vector<int> kept;  // carried into a child
    int transient = 0;      // not carried
    void AfterFork(Registry& parent) { kept = parent.kept; }
};

TEST_F(ProcessWideTest, AfterForkTakesOverWhatTheChildKeeps) {
    Registry& parent = device::ProcessWide<Registry>();
    parent.kept = {1, 2, 3};
    parent.transient = 4;
    EXPECT_EQ(InChild([] {
                  const Registry& own = device::ProcessWide<Registry>();
                  return own.kept == std::vector<int>{1, 2, 3} && own.transient == 0 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(parent.kept, (std::vector<int>{1, 2, 3}));
}

struct Guarded {
    std::mutex lock;
};

// The parent's lock, held when it forks, stays held for good in the child: the child's own
// object has a lock of its own.
TEST_F(ProcessWideTest, ALockHeldAtTheForkDoesNotHoldTheChild) {
    std::lock_guard held(device::ProcessWide<Guarded>().lock);
    EXPECT_EQ(InChild([] { return device::ProcessWide<Guarded>().lock.try_lock() ? 0 : 1; }), 0);
}

struct RootWatcher {
    int changes = 0;
    void OnRootChanged() { ++changes; }
};

TEST_F(ProcessWideTest, AnotherRootTellsTheObjectAndKeepsIt) {
    RootWatcher& watcher = device::ProcessWide<RootWatcher>();
    ASSERT_TRUE(device().UseProfile("pocketpc4"));
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(&device::ProcessWide<RootWatcher>(), &watcher);
    device::UseRoot(device::Root());  // the same root again: nothing to forget
    EXPECT_EQ(watcher.changes, 1);
}

struct Late {
    int value = 0;
};

// An object first used in a child is made there, and reset in that child's own children.
TEST_F(ProcessWideTest, AnObjectFirstUsedInAChildIsResetInItsOwnChildren) {
    EXPECT_EQ(InChild([] {
                  device::ProcessWide<Late>().value = 3;
                  return InChild([] { return device::ProcessWide<Late>().value; });
              }),
              0);
}

}  // namespace
