// Delivery of store changes to the advise sinks of this process. The process subscribes in the
// database (its pid, start stamp and the last change it has read); on the change signal its
// message loop reads the new rows of the change log and calls each matching sink's OnNotify,
// one notification at a time, in commit order.
#pragma once

#include <cstdint>
#include <vector>

#include "mapidefs.h"
#include "store_db.h"

namespace cemapi {

// Registers `sink` (AddRef'd) for changes of the store `storeId` matching `eventMask`; an
// empty `entryFilter` means the whole store, else changes of that object or inside that
// folder. Returns the connection number, or 0 on failure.
ULONG AddAdvise(std::int64_t storeId, ULONG eventMask, std::vector<std::uint8_t> entryFilter,
                IMAPIAdviseSink* sink);
// Drops the registration and releases its sink. False if `connection` is not registered.
bool RemoveAdvise(ULONG connection);

// Reads the changes this process has not seen and delivers them (the change signal's handler;
// also safe to call from a nested message loop inside OnNotify).
void DeliverPendingChanges();

// Called now and then from a thread of this process that has its own connection: when changes
// have waited unread since the previous call (their signal was lost, e.g. dropped because its
// writer was ending just then), sends this process the change signal itself.
void NudgeIfBehind(Database& db);

// Makes sure this host process is a device process (it needs a socket to be told of changes).
bool EnsureDeviceProcess();

}  // namespace cemapi
