// The change log and the signal to subscribed processes after a commit.
#include "change_log.h"

#include <array>
#include <cstddef>

#include "device/channel.h"

namespace cemapi {
namespace {

// Set while a signal is queued for the running transaction of this thread.
thread_local bool signalQueued = false;

}  // namespace

bool RecordChange(Database& db, const ChangeRecord& change) {
    // Nobody is subscribed: the records nobody will read go now.
    if (!db.Prepare("DELETE FROM notifications WHERE NOT EXISTS (SELECT 1 FROM subscriptions)")
             .Run()) {
        return false;
    }
    bool ok = db.Prepare("INSERT INTO notifications(store_id, event, obj_type, entry_id,"
                         " parent_id, old_parent_id) VALUES(?, ?, ?, ?, ?, ?)")
                  .Bind(1, change.storeId)
                  .Bind(2, static_cast<std::int64_t>(change.event))
                  .Bind(3, static_cast<std::int64_t>(change.objType))
                  .Bind(4, change.entryId)
                  .Bind(5, change.parentId)
                  .Bind(6, change.oldParentId)
                  .Run();
    if (ok && !signalQueued) {
        signalQueued = true;
        db.AfterCommit([&db] {
            signalQueued = false;
            SignalSubscribers(db);
        });
    }
    return ok;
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

void SignalSubscribers(Database& db) {
    struct Subscriber {
        std::int64_t pid;
        std::int64_t stamp;
    };
    std::vector<Subscriber> subscribers;
    {
        Statement query = db.Prepare("SELECT pid, stamp FROM subscriptions");
        while (query.Step()) subscribers.push_back({query.Int(0), query.Int(1)});
    }
    std::array<std::byte, 1> payload{};
    std::vector<Subscriber> dead;
    for (const auto& s : subscribers) {
        auto pid = static_cast<DWORD>(s.pid);
        auto stamp = static_cast<std::uint64_t>(s.stamp);
        if (!device::IsProcessAlive(pid, stamp)) {
            dead.push_back(s);
            continue;
        }
        device::SendDatagram(pid, device::datagram::kStoreChanged, payload);
    }
    if (dead.empty()) return;
    db.Write([&dead](Database& tx) {
        for (const auto& s : dead) {
            if (!tx.Prepare("DELETE FROM subscriptions WHERE pid = ? AND stamp = ?")
                     .Bind(1, s.pid)
                     .Bind(2, s.stamp)
                     .Run()) {
                return false;
            }
        }
        return true;
    });
}

}  // namespace cemapi
