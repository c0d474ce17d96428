// The change log: every change of the store is recorded as one row of the notifications table,
// in the same transaction as the change, so that its sequence number is its commit order.
//
// Each subscribed process has a row in the subscriptions table: its pid, start stamp and how
// far it has read (cursor, saved now and then, not at every delivery). Once a transaction that
// recorded changes has committed, every subscriber is sent one datagram carrying those changes
// (without waiting for one whose queue is full); a subscriber that finds a gap before them (a
// datagram of another writer still on its way, or one that was dropped) reads the log instead. The
// log is pruned, every so often inside a writer's transaction, to what live subscribers have not
// read yet; dead subscribers are forgotten then.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "store_db.h"
#include "windef.h"

namespace cemapi {

struct ChangeRecord {
    std::int64_t seq = 0;
    std::int64_t storeId = 0;
    ULONG event = 0;
    ULONG objType = 0;
    std::vector<std::uint8_t> entryId;
    std::vector<std::uint8_t> parentId;
    std::vector<std::uint8_t> oldParentId;  // moves only
};

// Inside a write transaction: appends the record (its seq is assigned here) and queues it for
// the subscribers' datagram after the commit.
bool RecordChange(Database& db, const ChangeRecord& change);

// Records after `afterSeq`, in commit order, at most `limit`; none when the read fails (the
// reader's cursor stays, so the records are offered again at its next look).
std::vector<ChangeRecord> ReadChanges(Database& db, std::int64_t afterSeq, int limit);

// The newest sequence number ever given (0 for none); nothing when the read fails.
std::optional<std::int64_t> LatestChangeSeq(Database& db);

// Inside a write transaction: forgets subscribers that are gone and drops the changes every
// live one has read.
bool PruneChangeLog(Database& db);

// The changes a datagram carries; empty when it carries none (or is malformed).
std::vector<ChangeRecord> DecodeChanges(std::span<const std::byte> payload);

}  // namespace cemapi
