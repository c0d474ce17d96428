// Delivery of store changes to the advise sinks of this process. The process subscribes in the
// database (its pid, start stamp and, saved now and then, the last change it has read); the
// change datagram carries the changes of one commit, which its message loop hands to each
// matching sink's OnNotify, one notification at a time, in commit order, reading the change log
// instead when it finds a gap, or when the device's newest change (a shared counter) is newer
// than the datagram's: its own datagram found the queue full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// Reads the changes this process has not seen from the log and delivers them (also safe to call
// from a nested message loop inside OnNotify).
void DeliverPendingChanges();

// The change datagram's handler: delivers the changes it carries, or, when changes before or
// after them have not been delivered yet, everything from the log.
void DeliverChanges(std::span<const std::byte> payload);

// Called from a thread of this process that has its own connection, some time after the store
// changed: when changes have waited unread since the previous call (their datagram was lost,
// e.g. its writer was killed between its commit and its send), sends this process the change
// signal itself. True while changes wait unread: call again a little later.
bool NudgeIfBehind(Database& db);

// True while this process has an advise registration.
bool HasAdvises();

// Makes sure this host process is a device process (it needs a socket to be told of changes).
bool EnsureDeviceProcess();

}  // namespace cemapi
