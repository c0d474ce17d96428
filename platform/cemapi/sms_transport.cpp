// The SMS transport.
//
// A message that arrives in an Outbox gets a row in the `sends` table, in the same transaction
// as the move, with the time it is due: now plus the profile's smsSendDelayMs. Completing a
// send is one write transaction: it deletes the message's `sends` row (only one process can
// do so: the row is the claim), and moves the message on, to Sent Items with
// PR_MESSAGE_DELIVERY_TIME set, or back to Drafts while the store's "fail_next" counter is
// above zero (the counter is decremented in the same transaction). A process that dies inside
// that transaction never commits it, so the send stays queued for the next worker; nothing is
// lost and nothing is sent twice.
//
// Who does the work: every device process with a logged-on session runs one worker thread
// that completes due sends and then sleeps until the next is due, looking at the queue at
// least every kPollMs so that it also takes over sends queued by processes that have exited
// (devicectl sms send --no-wait, or a program that quit at once). A devicectl that waits for
// its own send runs the same loop until the message has left the Outbox. The same worker also
// re-sends its process the change signal when changes have waited unread for a whole round
// (see NudgeIfBehind), so a lost signal delays a notification but never loses it.
#include "sms_transport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "change_delivery.h"
#include "change_log.h"
#include "device/process_reset.h"
#include "device/profile.h"
#include "folder_roles.h"
#include "message_records.h"
#include "prop_values.h"
#include "store_catalog.h"

namespace cemapi {
namespace {

constexpr std::int64_t kPollMs = 200;
constexpr int kRoundsPerCleanup = 25;
constexpr const char* kFailNextKey = "fail_next";

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    int users = 0;
    bool stop = false;
    bool woken = false;
    Worker* inherited = nullptr;  // the parent's worker in a forked child, kept as it was
};

Worker*& WorkerSlot() {
    static Worker* worker = nullptr;
    return worker;
}

// A forked child has none of its parent's threads: it starts with a worker of its own. (A
// child forked while the worker runs may still find a lock held for good; such a child should
// only exec.)
void ForgetWorkerInChild(device::ResetCause cause) {
    if (cause != device::ResetCause::kForked) return;
    auto* fresh = new Worker;
    fresh->inherited = WorkerSlot();
    WorkerSlot() = fresh;
}

Worker& TheWorker() {
    static bool ready = [] {
        WorkerSlot() = new Worker;  // lives to the end of the process
        device::OnProcessReset(ForgetWorkerInChild);
        return true;
    }();
    static_cast<void>(ready);
    return *WorkerSlot();
}

std::optional<std::int64_t> NextDue(Database& db, std::int64_t now) {
    Statement query = db.Prepare(
        "SELECT message_id FROM sends WHERE due_ms <= ? ORDER BY due_ms, message_id LIMIT 1");
    query.Bind(1, now);
    if (!query.Step()) return std::nullopt;
    return query.Int(0);
}

std::int64_t ReadFailNext(Database& db) {
    Statement query = db.Prepare("SELECT value FROM settings WHERE key = ?");
    query.BindText(1, kFailNextKey);
    return query.Step() ? query.Int(0) : 0;
}

bool WriteFailNext(Database& db, std::int64_t count) {
    return db.Prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)")
        .BindText(1, kFailNextKey)
        .Bind(2, count)
        .Run();
}

// One send, claimed and finished in the running transaction. False only on a database error.
bool Finish(Database& db, std::int64_t id, bool* sent) {
    *sent = false;
    if (!db.Prepare("DELETE FROM sends WHERE message_id = ?").Bind(1, id).Run()) return false;
    if (db.Changes() == 0) return true;  // another worker had it
    auto where = LocateMessage(db, id);
    if (!where) return true;
    auto folder = LoadFolder(db, where->folderId);
    if (!folder || folder->role != kOutbox) return true;
    std::int64_t failNext = ReadFailNext(db);
    bool fail = failNext > 0;
    if (fail && !WriteFailNext(db, failNext - 1)) return false;
    auto target = FolderOfRole(db, where->storeId, fail ? kDrafts : kSentItems);
    if (!target) return true;
    std::optional<std::int64_t> delivered;
    if (!fail) delivered = DeviceNowFileTime();
    if (!FinishSend(db, id, target->id, delivered)) return false;
    *sent = true;
    return true;
}

// The worker's care of the change log besides sending: a nudge for this process when its
// signal was lost, and now and then the removal of subscribers that died.
void TendChangeLog(int round) {
    Database* db = Db();
    if (db == nullptr) return;
    NudgeIfBehind(*db);
    if (round % kRoundsPerCleanup == 0) ForgetDeadSubscribers(*db);
}

void WorkerLoop() {
    Worker& worker = TheWorker();
    std::unique_lock guard(worker.lock);
    for (int round = 1; !worker.stop; ++round) {
        guard.unlock();
        RunDueSends();
        TendChangeLog(round);
        std::int64_t wait = MillisecondsToNextSend();
        if (wait < 0 || wait > kPollMs) wait = kPollMs;
        guard.lock();
        worker.wake.wait_for(guard, std::chrono::milliseconds(wait),
                             [&worker] { return worker.stop || worker.woken; });
        worker.woken = false;
    }
    guard.unlock();
    CloseDb();
}

}  // namespace

bool QueueSend(Database& db, std::int64_t messageId) {
    std::int64_t due = NowMs() + device::CurrentProfile().smsSendDelayMs;
    bool ok = db.Prepare("INSERT OR REPLACE INTO sends(message_id, due_ms) VALUES(?, ?)")
                  .Bind(1, messageId)
                  .Bind(2, due)
                  .Run();
    if (ok) db.AfterCommit(WakeTransportWorker);
    return ok;
}

bool CancelSend(Database& db, std::int64_t messageId) {
    return db.Prepare("DELETE FROM sends WHERE message_id = ?").Bind(1, messageId).Run();
}

int RunDueSends() {
    Database* db = Db();
    if (db == nullptr) return 0;
    int completed = 0;
    while (auto id = NextDue(*db, NowMs())) {
        bool sent = false;
        if (!db->Write([&](Database& tx) { return Finish(tx, *id, &sent); })) break;
        if (sent) ++completed;
    }
    return completed;
}

std::int64_t MillisecondsToNextSend() {
    Database* db = Db();
    if (db == nullptr) return -1;
    Statement query = db->Prepare("SELECT MIN(due_ms) FROM sends");
    if (!query.Step() || query.IsNull(0)) return -1;
    std::int64_t left = query.Int(0) - NowMs();
    return left < 0 ? 0 : left;
}

void StartTransportWorker() {
    Worker& worker = TheWorker();
    std::lock_guard guard(worker.lock);
    if (worker.users++ > 0) return;
    worker.stop = false;
    worker.thread = std::thread(WorkerLoop);
}

void StopTransportWorker() {
    Worker& worker = TheWorker();
    std::thread finished;
    {
        std::lock_guard guard(worker.lock);
        if (worker.users == 0 || --worker.users > 0) return;
        worker.stop = true;
        finished = std::move(worker.thread);
    }
    worker.wake.notify_all();
    if (finished.joinable()) finished.join();
}

void WakeTransportWorker() {
    Worker& worker = TheWorker();
    {
        std::lock_guard guard(worker.lock);
        worker.woken = true;
    }
    worker.wake.notify_all();
}

bool SetFailNext(std::int64_t count) {
    Database* db = Db();
    if (db == nullptr || count < 0) return false;
    return db->Write([count](Database& tx) { return WriteFailNext(tx, count); });
}

std::int64_t FailNext() {
    Database* db = Db();
    return db == nullptr ? 0 : ReadFailNext(*db);
}

}  // namespace cemapi
