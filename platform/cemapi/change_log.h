// The change log: every change of the store is recorded as one row of the notifications table,
// in the same transaction as the change, so that its sequence number is its commit order.
// Once the transaction has committed, every live subscribed process is told to read the log.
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

// Inside a write transaction: appends the record (its seq is assigned here).
bool RecordChange(Database& db, const ChangeRecord& change);

// Records after `afterSeq`, in commit order, at most `limit`.
std::vector<ChangeRecord> ReadChanges(Database& db, std::int64_t afterSeq, int limit);

// The newest sequence number ever given (0 for none).
std::int64_t LatestChangeSeq(Database& db);

// Sends the change signal to every live subscribed process and forgets the dead ones.
void SignalSubscribers(Database& db);

}  // namespace cemapi
