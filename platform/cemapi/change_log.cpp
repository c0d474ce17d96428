// The change log and the signal to subscribed processes after a commit.
#include "change_log.h"

#include <array>
#include <cstddef>
#include <memory>

#include "device/channel.h"

namespace cemapi {
namespace {

struct Subscriber {
    std::int64_t pid;
    std::int64_t stamp;
};

// The subscribers picked by the running transaction of this thread's connection.
struct PendingSignals {
    const Database* db = nullptr;
    std::uint64_t transaction = 0;
    std::shared_ptr<std::vector<Subscriber>> targets;
};
thread_local PendingSignals pending;

bool IsAlive(const Subscriber& s) {
    return device::IsProcessAlive(static_cast<DWORD>(s.pid), static_cast<std::uint64_t>(s.stamp));
}

bool Forget(Database& db, const std::vector<Subscriber>& dead) {
    if (dead.empty()) return true;
    return db.Write([&dead](Database& tx) {
        for (const auto& s : dead) {
            if (!tx.Prepare("DELETE FROM subscriptions WHERE pid = ? AND stamp = ?")
                     .Bind(1, s.pid)
                     .Bind(2, s.stamp)
                     .Run()) {
                return false;
            }
        }
        return tx
            .Prepare(
                "DELETE FROM notifications WHERE seq <="
                " (SELECT MIN(cursor) FROM subscriptions)")
            .Run();
    });
}

void Signal(Database& db, const std::vector<Subscriber>& targets) {
    std::array<std::byte, 1> payload{};
    std::vector<Subscriber> dead;
    for (const auto& s : targets) {
        if (!IsAlive(s)) {
            dead.push_back(s);
            continue;
        }
        device::SendDatagram(static_cast<DWORD>(s.pid), device::datagram::kStoreChanged, payload);
    }
    Forget(db, dead);
}

// The targets list of the running transaction, set up (with its after-commit signal) by the
// first change the transaction records.
std::vector<Subscriber>& TargetsOf(Database& db) {
    if (pending.db != &db || pending.transaction != db.Transaction() || !pending.targets) {
        pending.db = &db;
        pending.transaction = db.Transaction();
        pending.targets = std::make_shared<std::vector<Subscriber>>();
        auto targets = pending.targets;
        db.AfterCommit([&db, targets] { Signal(db, *targets); });
    }
    return *pending.targets;
}

}  // namespace

bool RecordChange(Database& db, const ChangeRecord& change) {
    // Nobody is subscribed: the records nobody will read go now.
    if (!db.Prepare("DELETE FROM notifications WHERE NOT EXISTS (SELECT 1 FROM subscriptions)")
             .Run()) {
        return false;
    }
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
    std::vector<Subscriber>& targets = TargetsOf(db);
    Statement pick = db.Prepare(
        "UPDATE subscriptions SET signaled = ? WHERE signaled <= cursor RETURNING pid, stamp");
    pick.Bind(1, db.LastInsertId());
    while (pick.Step()) targets.push_back({pick.Int(0), pick.Int(1)});
    return !pick.Failed();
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

std::int64_t LatestChangeSeq(Database& db) {
    Statement query = db.Prepare(
        "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'notifications'), 0)");
    return query.Step() ? query.Int(0) : 0;
}

void ForgetDeadSubscribers(Database& db) {
    std::vector<Subscriber> dead;
    {
        Statement query = db.Prepare("SELECT pid, stamp FROM subscriptions");
        while (query.Step()) {
            Subscriber s{query.Int(0), query.Int(1)};
            if (!IsAlive(s)) dead.push_back(s);
        }
    }
    Forget(db, dead);
}

}  // namespace cemapi
