// The SMS transport.
//
// A message that arrives in an Outbox gets a row in the `sends` table, in the same transaction
// as the move, with the time it is due: now plus the profile's smsSendDelayMs. Completing a
// send happens in a write transaction (up to kSendsPerTransaction due sends share one): it
// deletes the message's `sends` row (only one process can do so: the row is the claim), and
// moves the message on, to Sent Items with PR_MESSAGE_DELIVERY_TIME set, or back to Drafts
// while the store's "fail_next" counter is above zero (the counter is decremented in the same
// transaction). A process that dies inside that transaction never commits it, so the sends stay
// queued for the next worker; nothing is lost and nothing is sent twice.
//
// Who does the work: every device process with a logged-on session runs one worker thread
// that completes due sends and then sleeps until the next is due. It never polls: it sleeps on
// two of the device's shared counters, one raised by every commit that queued a send (so a
// send queued by a process that has exited since, devicectl sms send --no-wait, still wakes
// it) and one raised by every commit that told subscribers of changes. Some time after such a
// commit, the worker re-sends its process the change signal when changes have waited unread
// (see NudgeIfBehind), so a lost datagram delays a notification but never loses it. Nothing
// due and nothing written: the worker sleeps without a timeout. Woken only for changes, it
// looks at the queue again only when the send it last read there is due.
#include "sms_transport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "change_delivery.h"
#include "change_log.h"
#include "device/process_wide.h"
#include "device/profile.h"
#include "device/root.h"
#include "device/shared_counters.h"
#include "folder_roles.h"
#include "message_records.h"
#include "prop_values.h"
#include "store_catalog.h"

namespace cemapi {
namespace {

constexpr std::int64_t kLookAgainMs = 200;  // after a change was signaled, for unread ones
constexpr const char* kFailNextKey = "fail_next";

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A process-wide object (device/process_wide.h): a forked child has none of its parent's
// threads and starts with a worker of its own. (A child forked while the worker runs may still
// find a lock held for good; such a child should only exec.)
struct Worker {
    std::mutex lock;
    std::thread thread;
    int users = 0;
    bool stop = false;
    std::atomic<std::uint32_t> wake{0};  // raised to make the worker look (or stop)
};

Worker& TheWorker() {
    return device::ProcessWide<Worker>();
}

constexpr int kSendsPerTransaction = 16;

// The head of the queue: the send due first, or nothing when none is queued.
struct Head {
    std::int64_t id = 0;
    std::int64_t dueMs = 0;
};

std::optional<Head> QueueHead(Database& db) {
    Statement query =
        db.Prepare("SELECT message_id, due_ms FROM sends ORDER BY due_ms, message_id LIMIT 1");
    if (!query.Step()) return std::nullopt;
    return Head{query.Int(0), query.Int(1)};
}

// The sends still to fail (0 when none are set); nothing when the store fails the read.
std::optional<std::int64_t> ReadFailNext(Database& db) {
    Statement query = db.Prepare("SELECT value FROM settings WHERE key = ?");
    query.BindText(1, kFailNextKey);
    if (query.Step()) return query.Int(0);
    if (query.Failed()) return std::nullopt;
    return 0;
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
    bool failed = false;
    auto where = LocateMessage(db, id, &failed);
    if (!where) return !failed;
    auto folder = LoadFolder(db, where->folderId);
    if (!folder || folder->role != kOutbox) return true;
    std::optional<std::int64_t> stored = ReadFailNext(db);
    if (!stored) return false;
    std::int64_t failNext = *stored;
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

// Completes the sends due now, several to a write transaction; the head of the queue is read
// again inside each, so that a process that looks at the queue for nothing due takes one read
// and a burst of sends costs no read of its own. `next` gets the due time of the first send
// left queued (nothing when the queue is empty or cannot be read).
int RunDueSendsBefore(std::optional<std::int64_t>* next) {
    next->reset();
    Database* db = Db();
    if (db == nullptr) return 0;
    std::optional<Head> head = QueueHead(*db);
    int completed = 0;
    while (head && head->dueMs <= NowMs()) {
        int sent = 0;
        std::optional<Head> after;
        bool ok = db->Write([&](Database& tx) {
            sent = 0;
            after = QueueHead(tx);
            for (int i = 0; i < kSendsPerTransaction && after && after->dueMs <= NowMs(); ++i) {
                bool done = false;
                if (!Finish(tx, after->id, &done)) return false;
                if (done) ++sent;
                after = QueueHead(tx);
            }
            return true;
        });
        if (!ok) break;
        completed += sent;
        head = after;
    }
    if (head) *next = head->dueMs;  // after a failed write: a retry when it is due
    return completed;
}

// Milliseconds until `at` (0 if passed), or -1 for none.
int Until(std::optional<std::int64_t> at) {
    if (!at) return -1;
    return static_cast<int>(
        std::clamp<std::int64_t>(*at - NowMs(), 0, std::int64_t{24} * 3600 * 1000));
}

// What the worker has planned: a look at the queue (when woken for it), the next queued send
// as last read, and (a while after changes were signaled) a look for unread changes.
struct Looks {
    std::optional<std::int64_t> queue;
    std::optional<std::int64_t> due;
    std::optional<std::int64_t> changes;
};

void Look(Looks& looks) {
    const std::int64_t now = NowMs();
    const bool queueLook = (looks.queue && *looks.queue <= now) || (looks.due && *looks.due <= now);
    if (queueLook) {
        looks.queue.reset();
        RunDueSendsBefore(&looks.due);
    }
    if (looks.changes && *looks.changes <= now) {
        looks.changes.reset();
        Database* db = Db();
        if (db != nullptr && NudgeIfBehind(*db)) looks.changes = NowMs() + kLookAgainMs;
    }
}

std::optional<std::int64_t> Earliest(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

using device::SharedCounter;

void WorkerLoop() {
    Worker& worker = TheWorker();
    Looks looks;
    looks.queue = NowMs();
    // Changes signaled before the worker first read the counter (an Advise and a commit just
    // after logon) get a look of their own; later ones are measured against the last value
    // accounted for, so none slips between one wait and the next.
    looks.changes = NowMs() + kLookAgainMs;
    std::uint32_t changesSeen = device::ReadCounter(SharedCounter::kChangesSignaled);
    for (;;) {
        // Read before looking, so that whatever happens during the look wakes the wait.
        const std::uint32_t woken = worker.wake.load();
        const device::CounterWatch watches[2] = {
            {SharedCounter::kSendsQueued, device::ReadCounter(SharedCounter::kSendsQueued)},
            {SharedCounter::kChangesSignaled, changesSeen}};
        {
            std::lock_guard guard(worker.lock);
            if (worker.stop) break;
        }
        Look(looks);
        const auto next = Earliest(Earliest(looks.due, looks.queue), looks.changes);
        // Until the planned look for unread changes, further changes need not wake the worker.
        const bool watchChanges = !looks.changes && HasAdvises();
        device::WaitForCounterChange(std::span(watches, watchChanges ? 2 : 1), worker.wake, woken,
                                     Until(next));
        if (worker.wake.load() != woken ||
            device::ReadCounter(SharedCounter::kSendsQueued) != watches[0].seen) {
            looks.queue = NowMs();
        }
        if (const std::uint32_t now = device::ReadCounter(SharedCounter::kChangesSignaled);
            now != changesSeen) {
            changesSeen = now;
            if (!looks.changes) looks.changes = NowMs() + kLookAgainMs;
        }
    }
    CloseDb();
}

void WakeEveryTransportWorker() {
    device::BumpCounterAndWake(SharedCounter::kSendsQueued);
}

}  // namespace

bool QueueSend(Database& db, std::int64_t messageId) {
    std::int64_t due = NowMs() + device::CurrentProfile().smsSendDelayMs;
    bool ok = db.Prepare("INSERT OR REPLACE INTO sends(message_id, due_ms) VALUES(?, ?)")
                  .Bind(1, messageId)
                  .Bind(2, due)
                  .Run();
    if (ok) db.AfterCommit(WakeEveryTransportWorker);
    return ok;
}

bool CancelSend(Database& db, std::int64_t messageId) {
    return db.Prepare("DELETE FROM sends WHERE message_id = ?").Bind(1, messageId).Run();
}

int RunDueSends() {
    std::optional<std::int64_t> next;
    return RunDueSendsBefore(&next);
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
    WakeTransportWorker();
    if (finished.joinable()) finished.join();
}

void WakeTransportWorker() {
    device::WakeLocalWaiters(TheWorker().wake);
}

bool SetFailNext(std::int64_t count) {
    Database* db = Db();
    if (db == nullptr || count < 0) return false;
    return db->Write([count](Database& tx) { return WriteFailNext(tx, count); });
}

std::int64_t FailNext() {
    Database* db = Db();
    return db == nullptr ? -1 : ReadFailNext(*db).value_or(-1);
}

}  // namespace cemapi
