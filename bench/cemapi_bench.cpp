// Message store figures: the per-row cost of a QueryRows(1) walk over a folder next to a plain
// SQLite step loop over the same rows, the latency of a change made in another process until
// this process's sink is told, and how many sends per second the transport completes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cemapi.h"
#include "change_delivery.h"
#include "device/channel.h"
#include "device/message_store.h"
#include "device/profile.h"
#include "device/root.h"
#include "message_records.h"
#include "sms_logon.h"
#include "stack_sink.h"
#include "store_catalog.h"
#include "store_db.h"
#include "temp_device.h"

namespace {

constexpr int kRows = 1000;
constexpr const char* kWriterEnv = "QUORVEL_CEMAPI_BENCH_WRITER";

// The writer process of the latency benchmark: moves message ARG between Inbox and Deleted
// Items once for every byte read from standard input.
int RunWriter(std::int64_t number) {
    char byte = 0;
    bool there = false;
    while (::read(0, &byte, 1) == 1) {
        there = !there;
        if (!device::MoveSms(number,
                             there ? device::SmsFolder::kDeletedItems : device::SmsFolder::kInbox,
                             nullptr)) {
            return 1;
        }
    }
    return 0;
}

constexpr const char* kSubscriberEnv = "QUORVEL_CEMAPI_BENCH_SUBSCRIBER";

// The steady clock's reading (the same clock in every process of the host), in nanoseconds.
std::int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A sink that writes the moment it was told (SteadyNanos) to a pipe for every notification.
class PipeSink final : public test_support::StackSink {
  public:
    explicit PipeSink(int fd) : fd_(fd) {}
    ULONG OnNotify(ULONG, LPNOTIFICATION) override {
        const std::int64_t told = SteadyNanos();
        [[maybe_unused]] ssize_t n = ::write(fd_, &told, sizeof told);
        return 0;
    }

  private:
    int fd_;
};

// A subscriber process of the latency benchmark: advises the SMS store and reports every
// notification on the pipe FD (one report at the start: ready).
[[noreturn]] void RunSubscriber(int fd) {
    test_support::SmsLogon logon;
    if (!test_support::LogonSms(&logon)) std::_Exit(3);
    IMsgStore* store = logon.store;
    PipeSink sink(fd);
    ULONG connection = 0;
    if (store == nullptr || store->Advise(0, nullptr, fnevObjectMoved, &sink, &connection) != S_OK)
        std::_Exit(4);
    const std::int64_t ready = SteadyNanos();
    if (::write(fd, &ready, sizeof ready) != sizeof ready) std::_Exit(5);
    for (;;) {
        device::WaitForChannel(-1);
        device::DispatchPendingDatagrams();
    }
}

// Started again as the writer or a subscriber when the environment says so (before the
// benchmarks run).
const bool kIsWriter = [] {
    if (const char* number = std::getenv(kWriterEnv)) std::_Exit(RunWriter(std::atoll(number)));
    if (const char* fd = std::getenv(kSubscriberEnv)) RunSubscriber(std::atoi(fd));
    return false;
}();

// A temporary device root, with the send delay set to 0 so the transport can be measured.
class BenchDevice {
  public:
    BenchDevice() {
        if (!device_.ok()) return;
        std::ofstream(root() / "profile", std::ios::app) << "smsSendDelayMs=0\n";
        device::UseRoot(root());  // a fresh look at the profile
        for (int i = 0; i < kRows; ++i)
            device::ReceiveSms(u"+4917012345", u"benchmark text", nullptr);
        test_support::LogonSms(&logon_);
    }
    ~BenchDevice() { test_support::LogoffSms(&logon_); }
    IMsgStore* store() const { return logon_.store; }
    const std::filesystem::path& root() const { return device_.root(); }

    IMAPIFolder* Folder(ULONG tag) { return test_support::OpenSpecialFolder(logon_.store, tag); }

  private:
    test_support::TempDevice device_{{.prefix = "quorvel-cemapi-bench"}};
    test_support::SmsLogon logon_;
};

BenchDevice& Device() {
    static BenchDevice device;
    return device;
}

void QueryRowsWalk(benchmark::State& state) {
    IMAPIFolder* inbox = Device().Folder(PR_CE_IPM_INBOX_ENTRYID);
    SizedSPropTagArray(6, columns) = {
        6,
        {PR_ENTRYID, PR_SUBJECT_W, PR_LAST_MODIFICATION_TIME, PR_MESSAGE_DELIVERY_TIME,
         PR_SENDER_EMAIL_ADDRESS_W, PR_MESSAGE_FLAGS}};
    std::int64_t rows = 0;
    for (auto _ : state) {
        IMAPITable* table = nullptr;
        inbox->GetContentsTable(0, &table);
        table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0);
        for (;;) {
            LPSRowSet set = nullptr;
            if (table->QueryRows(1, 0, &set) != S_OK || set->cRows != 1) {
                FreeProws(set);
                break;
            }
            benchmark::DoNotOptimize(set->aRow[0].lpProps[5].Value.ul);
            FreeProws(set);
            ++rows;
        }
        table->Release();
    }
    inbox->Release();
    state.SetItemsProcessed(rows);
}
BENCHMARK(QueryRowsWalk)->Unit(benchmark::kMillisecond);

// The same rows and properties read with one prepared statement and a step loop.
void PlainSqliteWalk(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open((Device().root() / "store.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT m.id, p.tag, p.ival, p.bval FROM messages m"
        " JOIN folders f ON f.id = m.folder_id"
        " LEFT JOIN props p ON p.message_id = m.id"
        " WHERE f.role = 2 AND f.store_id = (SELECT id FROM stores WHERE position = 1)"
        " ORDER BY m.id",
        -1, &stmt, nullptr);
    std::int64_t rows = 0;
    for (auto _ : state) {
        std::int64_t last = -1;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::int64_t id = sqlite3_column_int64(stmt, 0);
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 2));
            benchmark::DoNotOptimize(sqlite3_column_blob(stmt, 3));
            benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, 3));
            if (id != last) ++rows;
            last = id;
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetItemsProcessed(rows);
}
BENCHMARK(PlainSqliteWalk)->Unit(benchmark::kMillisecond);

class CountingSink final : public test_support::StackSink {
  public:
    ULONG OnNotify(ULONG count, LPNOTIFICATION) override {
        seen += count;
        return 0;
    }
    long seen = 0;
};

// From the byte that tells the writer process to move a message to this process's OnNotify.
void CrossProcessNotification(benchmark::State& state) {
    auto number = device::ReceiveSms(u"+1", u"latency", nullptr);
    CountingSink sink;
    ULONG connection = 0;
    Device().store()->Advise(0, nullptr, fnevObjectMoved, &sink, &connection);
    int pipeFds[2];
    if (!number || ::pipe(pipeFds) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    pid_t writer = ::fork();
    if (writer == 0) {
        ::dup2(pipeFds[0], 0);
        ::close(pipeFds[1]);
        std::string value = std::to_string(*number);
        ::setenv(kWriterEnv, value.c_str(), 1);
        ::execl("/proc/self/exe", "cemapi_bench", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    for (auto _ : state) {
        long before = sink.seen;
        char byte = 'm';
        if (::write(pipeFds[1], &byte, 1) != 1) break;
        while (sink.seen == before) {
            device::WaitForChannel(1000);
            device::DispatchPendingDatagrams();
        }
    }
    ::close(pipeFds[1]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    Device().store()->Unadvise(connection);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CrossProcessNotification)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Compose in Drafts, move to the Outbox and let the transport finish it, with no send delay.
void Sends(benchmark::State& state) {
    std::int64_t sent = 0;
    for (auto _ : state) {
        auto number = device::ComposeSms(u"bench", {u"+1"}, nullptr);
        if (!number || !device::MoveSms(*number, device::SmsFolder::kOutbox, nullptr)) break;
        sent += device::CompleteDueSms();
    }
    state.SetItemsProcessed(sent);
}
BENCHMARK(Sends)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From a writer's commit (the first thing run after it) until the last of N subscriber
// processes has been told (the moment its sink ran, read on the host's steady clock), moving
// one message between Inbox and Deleted Items.
void NotificationToLastSubscriber(benchmark::State& state) {
    const int subscribers = static_cast<int>(state.range(0));
    auto number = device::ReceiveSms(u"+1", u"latency", nullptr);
    int told[2];
    if (!number || ::pipe(told) != 0 || !cemapi::EnsureDeviceProcess()) {
        state.SkipWithError("set-up failed");
        return;
    }
    // Sends left from an earlier benchmark would be moved on now and then, told to everyone.
    while (device::MillisecondsToNextSms() >= 0) device::CompleteDueSms();
    std::vector<pid_t> children;
    for (int i = 0; i < subscribers; ++i) {
        pid_t child = ::fork();
        if (child == 0) {
            ::close(told[0]);
            std::string fd = std::to_string(told[1]);
            ::setenv(kSubscriberEnv, fd.c_str(), 1);
            ::execl("/proc/self/exe", "cemapi_bench", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        children.push_back(child);
    }
    ::close(told[1]);
    // Reads one report of each subscriber; the latest moment one was told.
    auto await = [&told](int reports, std::int64_t* latest) {
        std::int64_t moments[64];
        std::size_t bytes = static_cast<std::size_t>(reports) * sizeof(std::int64_t);
        std::size_t got = 0;
        auto* into = reinterpret_cast<char*>(moments);
        while (got < bytes) {
            ssize_t n = ::read(told[0], into + got, bytes - got);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        *latest = *std::max_element(moments, moments + reports);
        return true;
    };
    std::int64_t lastTold = 0;
    if (subscribers > 64 || !await(subscribers, &lastTold)) {
        state.SkipWithError("a subscriber did not start");
    }
    cemapi::Database* db = cemapi::Db();
    auto where = cemapi::LocateMessage(*db, *number);
    auto inbox = cemapi::FolderOfRole(*db, where->storeId, 2);
    auto deleted = cemapi::FolderOfRole(*db, where->storeId, 3);
    std::vector<double> samples;
    bool there = false;
    for (auto _ : state) {
        there = !there;
        std::int64_t committed = 0;
        bool moved = db->Write([&](cemapi::Database& tx) {
            tx.AfterCommit([&committed] { committed = SteadyNanos(); });
            return cemapi::MoveMessage(tx, *number, there ? deleted->id : inbox->id);
        });
        if (!moved || !await(subscribers, &lastTold)) {
            state.SkipWithError("not told");
            break;
        }
        const double took = static_cast<double>(lastTold - committed) / 1000.0;
        samples.push_back(took);
        state.SetIterationTime(took / 1e6);
    }
    for (pid_t child : children) ::kill(child, SIGKILL);
    for (pid_t child : children) ::waitpid(child, nullptr, 0);
    ::close(told[0]);
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["p50_us"] = samples[samples.size() / 2];
        state.counters["p90_us"] = samples[samples.size() * 9 / 10];
        state.counters["p99_us"] = samples[samples.size() * 99 / 100];
    }
}
BENCHMARK(NotificationToLastSubscriber)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
