// The change log and the datagram to subscribed processes after a commit.
//
// Datagram payload: the changes of one transaction in commit order, each
//   i64 seq, i64 store id, u32 event, u32 object type, u16 sizes of the entry, parent and old
//   parent identifiers, u16 zero, then the three identifiers' bytes
// (host byte order: the device's processes share one host). A transaction whose changes do not
// fit sends an empty payload: read the log.
#include "change_log.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "device/channel.h"
#include "device/shared_counters.h"

namespace cemapi {
namespace {

constexpr std::int64_t kPruneEvery = 64;  // changes between prunes of the log

struct Subscriber {
    std::int64_t pid;
    std::int64_t stamp;
};

struct EncodedHead {
    std::int64_t seq;
    std::int64_t storeId;
    std::uint32_t event;
    std::uint32_t objType;
    std::uint16_t sizes[3];
    std::uint16_t zero;
};
static_assert(sizeof(EncodedHead) == 32);

// What the running transaction of this thread's connection will tell its subscribers.
struct PendingSignal {
    std::vector<Subscriber> targets;
    std::vector<std::byte> payload;
    bool tooLarge = false;
    std::int64_t newest = 0;  // the transaction's last change
};
struct Pending {
    const Database* db = nullptr;
    std::uint64_t transaction = 0;
    std::shared_ptr<PendingSignal> signal;
};
thread_local Pending pending;

bool Encode(const ChangeRecord& change, std::vector<std::byte>& out) {
    const std::vector<std::uint8_t>* ids[3] = {&change.entryId, &change.parentId,
                                               &change.oldParentId};
    EncodedHead head{change.seq, change.storeId, change.event, change.objType, {0, 0, 0}, 0};
    std::size_t size = sizeof head;
    for (int i = 0; i < 3; ++i) {
        if (ids[i]->size() > 0xFFFF) return false;
        head.sizes[i] = static_cast<std::uint16_t>(ids[i]->size());
        size += ids[i]->size();
    }
    if (out.size() + size > device::kMaxDatagram) return false;
    std::size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, &head, sizeof head);
    at += sizeof head;
    for (const auto* id : ids) {
        if (!id->empty()) std::memcpy(out.data() + at, id->data(), id->size());
        at += id->size();
    }
    return true;
}

std::vector<Subscriber> Subscribers(Database& db, bool* ok) {
    std::vector<Subscriber> subscribers;
    Statement query = db.Prepare("SELECT pid, stamp FROM subscriptions");
    while (query.Step()) subscribers.push_back({query.Int(0), query.Int(1)});
    *ok = !query.Failed();
    return subscribers;
}

bool Forget(Database& db, const Subscriber& s) {
    return db.Prepare("DELETE FROM subscriptions WHERE pid = ? AND stamp = ?")
        .Bind(1, s.pid)
        .Bind(2, s.stamp)
        .Run();
}

void Signal(Database& db, const PendingSignal& signal) {
    // Before the datagrams: a subscriber whose queue is full finds the changes it was not sent
    // once it has handled the datagrams it has.
    device::RaiseCounter(device::SharedCounter::kNewestChange,
                         static_cast<std::uint64_t>(signal.newest));
    std::span<const std::byte> payload;
    if (!signal.tooLarge) payload = signal.payload;
    // No waiting for a subscriber whose queue is full: it reads the log when it finds the gap
    // (or when its worker finds it behind).
    std::vector<DWORD> pids;
    pids.reserve(signal.targets.size());
    for (const auto& s : signal.targets) pids.push_back(static_cast<DWORD>(s.pid));
    std::vector<device::SendOutcome> outcomes(pids.size());
    device::TrySendDatagramToEach(pids, device::datagram::kStoreChanged, payload, 0, outcomes);
    std::vector<Subscriber> gone;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        const Subscriber& s = signal.targets[i];
        if (outcomes[i] == device::SendOutcome::kNoTarget &&
            !device::IsProcessAlive(pids[i], static_cast<std::uint64_t>(s.stamp))) {
            gone.push_back(s);
        }
    }
    if (gone.empty()) return;
    db.Write([&gone](Database& tx) {
        for (const auto& s : gone) {
            if (!Forget(tx, s)) return false;
        }
        return true;
    });
}

// The signal of the running transaction, set up (with its after-commit send) by the first
// change the transaction records.
PendingSignal* SignalOf(Database& db) {
    if (pending.db == &db && pending.transaction == db.Transaction() && pending.signal) {
        return pending.signal.get();
    }
    auto signal = std::make_shared<PendingSignal>();
    bool ok = false;
    signal->targets = Subscribers(db, &ok);
    if (!ok) return nullptr;
    // Nobody is subscribed: the records nobody will read go now.
    if (signal->targets.empty() && !db.Prepare("DELETE FROM notifications").Run()) return nullptr;
    pending.db = &db;
    pending.transaction = db.Transaction();
    pending.signal = signal;
    if (!signal->targets.empty()) {
        // Raised before the commit: a writer killed between its commit and its datagrams has
        // still woken the subscribers' workers, which find the changes unread later.
        device::BumpCounterAndWake(device::SharedCounter::kChangesSignaled);
        db.AfterCommit([&db, signal] { Signal(db, *signal); });
    }
    return signal.get();
}

}  // namespace

bool RecordChange(Database& db, const ChangeRecord& change) {
    PendingSignal* signal = SignalOf(db);
    if (signal == nullptr) return false;
    bool ok = db.Prepare(
                    "INSERT INTO notifications(store_id, event, obj_type, entry_id,"
                    " parent_id, old_parent_id) VALUES(?, ?, ?, ?, ?, ?)")
                  .Bind(1, change.storeId)
                  .Bind(2, static_cast<std::int64_t>(change.event))
                  .Bind(3, static_cast<std::int64_t>(change.objType))
                  .Bind(4, change.entryId)
                  .Bind(5, change.parentId)
                  .Bind(6, change.oldParentId)
                  .Run();
    if (!ok) return false;
    ChangeRecord recorded = change;
    recorded.seq = db.LastInsertId();
    signal->newest = recorded.seq;
    if (!signal->targets.empty() && !signal->tooLarge) {
        signal->tooLarge = !Encode(recorded, signal->payload);
    }
    if (recorded.seq % kPruneEvery == 0 && !signal->targets.empty()) return PruneChangeLog(db);
    return true;
}

bool PruneChangeLog(Database& db) {
    std::vector<Subscriber> live;
    {
        Statement query = db.Prepare("SELECT pid, stamp FROM subscriptions");
        std::vector<Subscriber> all;
        while (query.Step()) all.push_back({query.Int(0), query.Int(1)});
        if (query.Failed()) return false;
        for (const auto& s : all) {
            if (device::IsProcessRunning(static_cast<DWORD>(s.pid),
                                         static_cast<std::uint64_t>(s.stamp))) {
                live.push_back(s);
            } else if (!Forget(db, s)) {
                return false;
            }
        }
    }
    if (live.empty()) return db.Prepare("DELETE FROM notifications").Run();
    return db
        .Prepare("DELETE FROM notifications WHERE seq <= (SELECT MIN(cursor) FROM subscriptions)")
        .Run();
}

std::vector<ChangeRecord> ReadChanges(Database& db, std::int64_t afterSeq, int limit) {
    std::vector<ChangeRecord> changes;
    Statement query = db.Prepare(
        "SELECT seq, store_id, event, obj_type, entry_id, parent_id, old_parent_id"
        " FROM notifications WHERE seq > ? ORDER BY seq LIMIT ?");
    query.Bind(1, afterSeq).Bind(2, limit);
    while (query.Step()) {
        ChangeRecord change;
        change.seq = query.Int(0);
        change.storeId = query.Int(1);
        change.event = static_cast<ULONG>(query.Int(2));
        change.objType = static_cast<ULONG>(query.Int(3));
        change.entryId = query.Bytes(4);
        change.parentId = query.Bytes(5);
        change.oldParentId = query.Bytes(6);
        changes.push_back(std::move(change));
    }
    return changes;
}

std::optional<std::int64_t> LatestChangeSeq(Database& db) {
    Statement query = db.Prepare(
        "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'notifications'), 0)");
    if (!query.Step()) return std::nullopt;
    return query.Int(0);
}

std::vector<ChangeRecord> DecodeChanges(std::span<const std::byte> payload) {
    std::vector<ChangeRecord> changes;
    while (!payload.empty()) {
        EncodedHead head{};
        if (payload.size() < sizeof head) return {};
        std::memcpy(&head, payload.data(), sizeof head);
        payload = payload.subspan(sizeof head);
        std::size_t size = std::size_t{head.sizes[0]} + head.sizes[1] + head.sizes[2];
        if (head.zero != 0 || payload.size() < size) return {};
        if (!changes.empty() && head.seq != changes.back().seq + 1) return {};
        ChangeRecord change;
        change.seq = head.seq;
        change.storeId = head.storeId;
        change.event = head.event;
        change.objType = head.objType;
        std::vector<std::uint8_t>* ids[3] = {&change.entryId, &change.parentId,
                                             &change.oldParentId};
        for (int i = 0; i < 3; ++i) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
            ids[i]->assign(bytes, bytes + head.sizes[i]);
            payload = payload.subspan(head.sizes[i]);
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

}  // namespace cemapi
