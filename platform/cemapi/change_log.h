// The change log: every change of the store is recorded as one row of the notifications table,
// in the same transaction as the change, so that its sequence number is its commit order.
//
// Each subscribed process has a row in the subscriptions table: how far it has read (cursor)
// and the newest change it was signalled for (signaled). A transaction that records changes
// signals, once it has committed, the live subscribers that had read up to their last signal;
// one that has not will read the newer changes anyway when it handles that signal. So a busy
// writer sends at most one datagram per subscriber per batch the subscriber reads.
#pragma once

#include <cstdint>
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

// Inside a write transaction: appends the record (its seq is assigned here) and picks the
// subscribers to signal after the commit.
bool RecordChange(Database& db, const ChangeRecord& change);

// Records after `afterSeq`, in commit order, at most `limit`.
std::vector<ChangeRecord> ReadChanges(Database& db, std::int64_t afterSeq, int limit);

// The newest sequence number ever given (0 for none).
std::int64_t LatestChangeSeq(Database& db);

// Drops the subscriptions of processes that are gone, and the changes all others have read.
void ForgetDeadSubscribers(Database& db);

}  // namespace cemapi
