// Named mutexes: exactly one creator sees a name new, also when ten processes race for it;
// every live handle anywhere keeps it existing; a holder that died no longer counts.
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "errhandlingapi.h"
#include "handleapi.h"
#include "process_fixture.h"
#include "synchapi.h"
#include "winerror.h"

namespace {

using process_test::ForkChild;
using process_test::Pipe;
using process_test::WaitChild;

// Creates, closes and waits on named mutexes from one process and from several. Most tests go
// through CreateAndClassify, which turns the handle and the last error into a small number that a
// forked child can also return as its exit code. Pipes hold the children at fixed points, so that
// their handles are known to be open when the parent looks.
constexpr char16_t kName[] = u"_QUORVEL_EXE_MUTEX_";

class MutexTest : public process_test::ProcessTest {};

// Creates the mutex; last error as a small number: 0 new, 1 already there, 2 failed.
int CreateAndClassify(LPCWSTR name, HANDLE* handle) {
    *handle = CreateMutexW(nullptr, FALSE, name);
    if (!*handle) return 2;
    // Creating an existing name still gives a valid handle, so only the last error tells the two
    // apart. It is read before any other call can change it.
    return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

TEST_F(MutexTest, TenProcessesRacingSeeItNewExactlyOnce) {
    constexpr int kRacers = 10;
    Pipe start, created, finish;
    std::vector<pid_t> racers;
    for (int i = 0; i < kRacers; ++i) {
        racers.push_back(ForkChild([&] {
            // 3 is outside the codes counted below, so a racer that never started makes the totals
            // fail.
            if (!start.Await()) return 3;
            HANDLE handle = nullptr;
            const int outcome = CreateAndClassify(kName, &handle);
            created.Signal();
            finish.Await();  // hold the handle until every racer has created
            return outcome;
        }));
    }
    // Sent once all racers are forked. They block on this pipe until then, which brings their
    // creations close together.
    start.Signal(kRacers);
    // No racer may let go before the last one has created, or a late one could find the name new
    // again.
    for (int i = 0; i < kRacers; ++i) ASSERT_TRUE(created.Await());
    finish.Signal(kRacers);
    int fresh = 0, existing = 0;
    for (pid_t racer : racers) {
        const int outcome = WaitChild(racer);
        fresh += outcome == 0;
        existing += outcome == 1;
    }
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(existing, kRacers - 1);
    // All holders are gone: the name is new again.
    HANDLE handle = nullptr;
    // The racers never closed their handles; ending was enough to release them.
    EXPECT_EQ(CreateAndClassify(kName, &handle), 0);
    CloseHandle(handle);
}

TEST_F(MutexTest, AHolderKilledWithSigkillNoLongerHoldsIt) {
    Pipe ready;
    const pid_t holder = ForkChild([&] {
        HANDLE handle = nullptr;
        if (CreateAndClassify(kName, &handle) != 0) return 1;
        ready.Signal();
        // The child keeps its handle and runs no cleanup, since SIGKILL cannot be caught.
        for (;;) ::pause();
    });
    ASSERT_TRUE(ready.Await());
    HANDLE handle = nullptr;
    EXPECT_EQ(CreateAndClassify(kName, &handle), 1);
    // The parent's own handle has to go as well, or it would keep the name alive after the
    // holder's death.
    ASSERT_TRUE(CloseHandle(handle));
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    // Waits until the holder is really gone, as kill() only sends the signal.
    WaitChild(holder);
    EXPECT_EQ(CreateAndClassify(kName, &handle), 0);
    CloseHandle(handle);
}

TEST_F(MutexTest, EveryOpenHandleOfThisProcessCountsUntilClosed) {
    HANDLE first = nullptr, second = nullptr, third = nullptr;
    EXPECT_EQ(CreateAndClassify(kName, &first), 0);
    EXPECT_EQ(CreateAndClassify(kName, &second), 1);
    // Closes the handle that created the mutex: the creator has no special standing, any open
    // handle keeps the name.
    ASSERT_TRUE(CloseHandle(first));
    EXPECT_EQ(CreateAndClassify(kName, &third), 1);  // `second` still holds it
    ASSERT_TRUE(CloseHandle(second));
    ASSERT_TRUE(CloseHandle(third));
    EXPECT_EQ(CreateAndClassify(kName, &first), 0);
    CloseHandle(first);
}

TEST_F(MutexTest, NamesAreCaseSensitiveAndUnnamedOnesAlwaysNew) {
    HANDLE upper = nullptr, lower = nullptr, a = nullptr, b = nullptr;
    EXPECT_EQ(CreateAndClassify(u"Name", &upper), 0);
    EXPECT_EQ(CreateAndClassify(u"name", &lower), 0);
    EXPECT_EQ(CreateAndClassify(nullptr, &a), 0);
    EXPECT_EQ(CreateAndClassify(nullptr, &b), 0);
    for (HANDLE h : {upper, lower, a, b}) CloseHandle(h);

    const std::u16string tooLong(MAX_PATH + 1, u'x');
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, tooLong.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(MutexTest, OwnershipWithinTheProcess) {
    HANDLE owned = CreateMutexW(nullptr, TRUE, u"owned");
    ASSERT_NE(owned, nullptr);
    DWORD otherThread = 0;
    // The join comes before the result is read. The time limit of 0 makes this a poll, so it
    // reports the main thread's ownership instead of blocking.
    std::thread([&] { otherThread = WaitForSingleObject(owned, 0); }).join();
    EXPECT_EQ(otherThread, WAIT_TIMEOUT);
    // The mutex is now held twice, by the creation with TRUE and by this wait. Two releases
    // succeed, and the third fails because nothing is held any more.
    EXPECT_EQ(WaitForSingleObject(owned, 0), WAIT_OBJECT_0);  // recursive for its owner
    EXPECT_TRUE(ReleaseMutex(owned));
    EXPECT_TRUE(ReleaseMutex(owned));
    EXPECT_FALSE(ReleaseMutex(owned));
    std::thread([&] { otherThread = WaitForSingleObject(owned, 0); }).join();
    EXPECT_EQ(otherThread, WAIT_OBJECT_0);
    CloseHandle(owned);
    // `owned` still has its old value, but the handle behind it is closed, so the wait fails
    // instead of timing out.
    EXPECT_EQ(WaitForSingleObject(owned, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
