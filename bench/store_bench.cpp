// The program's store code on the device, each figure next to the floor it is judged by:
//   FolderStatistics/N  RefreshFolderStatistics over an Inbox of N messages, per row, against a
//                       plain SQLite step loop over the same rows and flag (ratio = refresh/raw;
//                       raw_joined: the loop joining each row with its flag's property row)
//   CountedSends/N      sends counted per second by one counting process (the program's change
//                       sink over StartMessaging) in a burst of 200, the store holding N messages
//   CountedSendLatency  from the Outbox move's commit to counter.dat written, against the floor:
//                       a datagram to the same process, one SQLite read and a 160-byte write
//   IdleWakeups         wake-ups per second of a counting process while nothing happens
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/counter_file.h"
#include "accounting/counter_record.h"
#include "counter_place.h"
#include "device/channel.h"
#include "device/message_store.h"
#include "device/root.h"
#include "folder_roles.h"
#include "message_records.h"
#include "store/folder_statistics.h"
#include "store/folder_table.h"
#include "store/start_messaging.h"
#include "store/store_session.h"
#include "store_catalog.h"
#include "store_db.h"
#include "temp_device.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCounterEnv = "QUORVEL_STORE_BENCH_COUNTER";
constexpr std::uint32_t kFloorRequest = 250;
constexpr int kLifetimeTotalWord = 36;
constexpr int kBurst = 200;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

fs::path CounterFile() {
    return device::FileSystemRoot() / "Program Files" / "Quorvel" / "counter.dat";
}

// The counting process: the program's store start-up and message loop, and the floor's work on
// request (one SQLite read, one 160-byte write, in the same process and loop).
[[noreturn]] void RunCounter(int readyFd) {
    test_support::PlaceCounterFile(u"\\Program Files\\Quorvel\\counter.dat");
    LoadCounter();
    if (!StartMessaging()) ::_exit(3);
    sqlite3* db = nullptr;
    sqlite3_open_v2(device::StoreDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sends", -1, &read, nullptr);
    const int floorFd =
        ::open((device::RunDirectory() / "floor.dat").c_str(), O_WRONLY | O_CREAT, 0600);
    device::SetDatagramHandler(kFloorRequest, [read, floorFd](DWORD, std::span<const std::byte>) {
        sqlite3_step(read);
        char record[160] = {};
        std::int64_t value = sqlite3_column_int64(read, 0);
        std::memcpy(record, &value, sizeof value);
        sqlite3_reset(read);
        [[maybe_unused]] ssize_t n = ::pwrite(floorFd, record, sizeof record, 0);
    });
    const char byte = 1;
    if (::write(readyFd, &byte, 1) != 1) ::_exit(4);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    ::_exit(0);
}

const bool kIsCounter = [] {
    if (const char* fd = std::getenv(kCounterEnv)) RunCounter(std::atoi(fd));
    return false;
}();

// A device root of its own with the send delay 0, and (on demand) a counting process in it.
class Device {
  public:
    explicit Device(int messages) {
        if (!device_.ok()) std::abort();
        std::ofstream(device_.root() / "profile", std::ios::app) << "smsSendDelayMs=0\n";
        device::UseRoot(device_.root());  // a fresh look at the profile
        test_support::PlaceCounterFile(u"\\Program Files\\Quorvel\\counter.dat");
        Fill(messages);
        if (!device::AttachProcess(u"\\Windows\\storebench.exe")) std::abort();
    }
    ~Device() {
        if (counter_ > 0) {
            ::kill(counter_, SIGKILL);
            ::waitpid(counter_, nullptr, 0);
        }
        device::DetachProcess();
    }

    pid_t StartCounter() {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        counter_ = ::fork();
        if (counter_ == 0) {
            ::close(ready[0]);
            std::string fd = std::to_string(ready[1]);
            ::setenv(kCounterEnv, fd.c_str(), 1);
            ::execl("/proc/self/exe", "store_bench", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        char byte = 0;
        bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        return started ? counter_ : -1;
    }

  private:
    // `messages` received messages, half of them read: one made by the device, copied in SQL.
    static void Fill(int messages) {
        if (messages <= 0) return;
        auto first = device::ReceiveSms(u"+4917012345", u"benchmark text", nullptr);
        if (!first) std::abort();
        sqlite3* db = nullptr;
        sqlite3_open(device::StoreDatabasePath().c_str(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* message = nullptr;
        sqlite3_stmt* props = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO messages(folder_id) SELECT folder_id FROM messages"
                           " WHERE id = ?",
                           -1, &message, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO props(message_id, tag, ival, bval) SELECT ?, tag,"
                           " CASE WHEN tag = 235339779 THEN ? ELSE ival END, bval FROM props"
                           " WHERE message_id = ?",
                           -1, &props, nullptr);
        for (int i = 1; i < messages; ++i) {
            sqlite3_bind_int64(message, 1, *first);
            sqlite3_step(message);
            sqlite3_reset(message);
            sqlite3_bind_int64(props, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_int64(props, 2, i % 2 == 0 ? MSGFLAG_READ : 0);
            sqlite3_bind_int64(props, 3, *first);
            sqlite3_step(props);
            sqlite3_reset(props);
        }
        sqlite3_finalize(message);
        sqlite3_finalize(props);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    test_support::TempDevice device_{{.prefix = "quorvel-store-bench"}};
    pid_t counter_ = 0;
};

std::int32_t CounterWord(int index) {
    std::ifstream file(CounterFile(), std::ios::binary);
    unsigned char bytes[4] = {};
    file.seekg(index * 4);
    if (!file.read(reinterpret_cast<char*>(bytes), 4)) return -1;
    return static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
}

// Waits (at most ten seconds) for a write to `file` or, with `until`, until it holds.
class FileWatch {
  public:
    explicit FileWatch(const fs::path& file) : fd_(::inotify_init1(IN_CLOEXEC)) {
        ::close(::open(file.c_str(), O_WRONLY | O_CREAT, 0600));
        ::inotify_add_watch(fd_, file.c_str(), IN_MODIFY);
    }
    ~FileWatch() { ::close(fd_); }
    // Forgets the writes seen so far.
    void Drain() {
        char events[4096];
        pollfd ready{fd_, POLLIN, 0};
        while (::poll(&ready, 1, 0) == 1 && ::read(fd_, events, sizeof events) > 0) {
        }
    }
    bool Next() {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 10000) != 1) return false;
        char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

  private:
    int fd_;
};

// One pass of a plain step loop over the Inbox's rows and their flags; the number of rows.
std::int64_t RawFlagWalk(sqlite3_stmt* walk) {
    std::int64_t rows = 0, unread = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        ++rows;
        if ((sqlite3_column_int64(walk, 1) & MSGFLAG_READ) == 0) ++unread;
    }
    sqlite3_reset(walk);
    benchmark::DoNotOptimize(unread);
    return rows;
}

void FolderStatistics(benchmark::State& state) {
    Device device(static_cast<int>(state.range(0)));
    storeSession = StoreSession{};
    if (!OpenSession() || !OpenSmsStore(storeSession.session) ||
        !LoadFolderTable(storeSession.store)) {
        state.SkipWithError("no store");
        return;
    }
    IMsgStore* store = storeSession.store;
    sqlite3* db = nullptr;
    // Opened as the store opens its own (one thread, no connection mutex).
    sqlite3_open_v2(device::StoreDatabasePath().c_str(), &db,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* walk = nullptr;
    // The Inbox's number looked up first, as a hand-written loop would.
    sqlite3_stmt* inbox = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT f.id FROM folders f JOIN stores s ON s.id = f.store_id"
                       " WHERE f.role = 2 AND s.position = 1",
                       -1, &inbox, nullptr);
    sqlite3_step(inbox);
    const std::int64_t inboxId = sqlite3_column_int64(inbox, 0);
    sqlite3_finalize(inbox);
    // The plain loop over the messages' own flags (what the walk reads), and the same rows
    // joined with the flag's property row, for reference.
    sqlite3_prepare_v2(db, "SELECT id, flags FROM messages WHERE folder_id = ? ORDER BY id", -1,
                       &walk, nullptr);
    sqlite3_bind_int64(walk, 1, inboxId);
    sqlite3_stmt* joined = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT m.id, p.ival FROM messages m LEFT JOIN props p"
                       " ON p.message_id = m.id AND p.tag = 235339779"
                       " WHERE m.folder_id = ? ORDER BY m.id",
                       -1, &joined, nullptr);
    sqlite3_bind_int64(joined, 1, inboxId);
    Clock::duration refresh{}, raw{}, rawJoined{};
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!RefreshFolderStatistics(store, Inbox)) state.SkipWithError("refresh failed");
        auto middle = Clock::now();
        rows = RawFlagWalk(walk);
        auto end = Clock::now();
        if (RawFlagWalk(joined) != rows) state.SkipWithError("the plain loops differ");
        refresh += middle - start;
        raw += end - middle;
        rawJoined += Clock::now() - end;
    }
    if (folderTable.folders[Inbox].totalCount != rows) state.SkipWithError("counts differ");
    double n = static_cast<double>(state.iterations());
    state.counters["refresh_ms"] = Micros(refresh) / n / 1000;
    state.counters["refresh_us_per_row"] = Micros(refresh) / n / static_cast<double>(rows);
    state.counters["raw_us_per_row"] = Micros(raw) / n / static_cast<double>(rows);
    state.counters["raw_joined_us_per_row"] = Micros(rawJoined) / n / static_cast<double>(rows);
    state.counters["ratio"] = Micros(refresh) / Micros(raw);
    sqlite3_finalize(joined);
    sqlite3_finalize(walk);
    sqlite3_close(db);
    StopMessaging();
}
BENCHMARK(FolderStatistics)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Compose in Drafts, then move to the Outbox, as devicectl sms send --no-wait does.
bool QueueSend() {
    auto number = device::ComposeSms(u"bench", {u"+1"}, nullptr);
    return number && device::MoveSms(*number, device::SmsFolder::kOutbox, nullptr);
}

void CountedSends(benchmark::State& state) {
    Device device(static_cast<int>(state.range(0)));
    if (device.StartCounter() < 0) {
        state.SkipWithError("no counting process");
        return;
    }
    FileWatch watch(CounterFile());
    std::int32_t counted = CounterWord(kLifetimeTotalWord);
    Clock::duration spent{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kBurst; ++i) {
            if (!QueueSend()) state.SkipWithError("send failed");
        }
        counted += kBurst;
        while (CounterWord(kLifetimeTotalWord) < counted) {
            if (!watch.Next()) {
                state.SkipWithError("the sends were not counted");
                break;
            }
        }
        auto took = Clock::now() - start;
        spent += took;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    state.counters["sends_per_s"] = static_cast<double>(kBurst) *
                                    static_cast<double>(state.iterations()) /
                                    std::chrono::duration<double>(spent).count();
}
BENCHMARK(CountedSends)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
    return samples[index];
}

// Waits until the counting process has moved the sent message on and is quiet again.
void Settle() {
    while (!device::ListSms(device::SmsFolder::kOutbox, nullptr).empty()) ::usleep(200);
    ::usleep(20000);
}

// The move of message `number` to the Outbox, with the moment its commit ended (the first
// thing run after it, before the change is sent to anyone).
bool MoveToOutboxMarkingCommit(std::int64_t number, Clock::time_point* committed) {
    cemapi::Database* db = cemapi::Db();
    if (db == nullptr) return false;
    return db->Write([&](cemapi::Database& tx) {
        tx.AfterCommit([committed] { *committed = Clock::now(); });
        auto where = cemapi::LocateMessage(tx, number);
        auto outbox =
            where ? cemapi::FolderOfRole(tx, where->storeId, cemapi::kOutbox) : std::nullopt;
        return outbox && cemapi::MoveMessage(tx, number, outbox->id);
    });
}

void CountedSendLatency(benchmark::State& state) {
    Device device(1000);
    pid_t counter = device.StartCounter();
    if (counter < 0) {
        state.SkipWithError("no counting process");
        return;
    }
    FileWatch counted(CounterFile());
    FileWatch floorWritten(device::RunDirectory() / "floor.dat");
    std::vector<double> latency, floor;
    for (auto _ : state) {
        auto number = device::ComposeSms(u"bench", {u"+1"}, nullptr);
        if (!number) state.SkipWithError("compose failed");
        Settle();
        counted.Drain();
        Clock::time_point committed;
        if (!MoveToOutboxMarkingCommit(*number, &committed)) break;
        if (!counted.Next()) state.SkipWithError("not counted");
        latency.push_back(Micros(Clock::now() - committed));
        Settle();
        floorWritten.Drain();
        auto asked = Clock::now();
        device::SendDatagram(static_cast<DWORD>(counter), kFloorRequest, {});
        if (!floorWritten.Next()) state.SkipWithError("no floor");
        floor.push_back(Micros(Clock::now() - asked));
    }
    state.counters["p50_us"] = Percentile(latency, 0.5);
    state.counters["p90_us"] = Percentile(latency, 0.9);
    state.counters["p99_us"] = Percentile(latency, 0.99);
    state.counters["floor_us"] = Percentile(floor, 0.5);
    state.counters["floor_p99_us"] = Percentile(floor, 0.99);
    state.counters["ratio"] = Percentile(latency, 0.5) / Percentile(floor, 0.5);
}
BENCHMARK(CountedSendLatency)->Iterations(200)->Unit(benchmark::kMillisecond);

// Context switches of every thread of `pid` so far.
long Switches(pid_t pid) {
    long total = 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
        }
    }
    return total;
}

void IdleWakeups(benchmark::State& state) {
    Device device(1000);
    pid_t counter = device.StartCounter();
    if (counter < 0) {
        state.SkipWithError("no counting process");
        return;
    }
    ::usleep(300000);  // let start-up settle
    long wakeups = 0;
    double seconds = 0;
    for (auto _ : state) {
        long before = Switches(counter);
        auto start = Clock::now();
        ::usleep(2000000);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        wakeups += Switches(counter) - before;
    }
    state.counters["wakeups_per_s"] = static_cast<double>(wakeups) / seconds;
}
BENCHMARK(IdleWakeups)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
