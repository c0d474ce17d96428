// The message reader: re-reads a moved message's entry identifier through its new folder, and
// prices a message — its segment count from the subject (and, on two device generations, the
// body) and the number of its recipients.
#pragma once

#include <cstdint>

#include "cemapi.h"
#include "store/folder_table.h"

constexpr ULONG kBodyBufferUnits = 2000;
constexpr ULONG kBodyReadBytes = (kBodyBufferUnits - 1) * sizeof(WCHAR);

// Opens the message through the slot's folder of storeSession.store and replaces the identifier
// (kEntryIdCapacity bytes at entryId) by the one the message reports. Any failure, or a reported
// identifier longer than kEntryIdCapacity, leaves it as it was.
void LocateMovedMessage(FolderSlot slot, ULONG* entryIdLength, BYTE* entryId);

// *segmentCount is at least 1; *recipientCount is 0 whenever the message cannot be read.
bool PriceMessage(IMsgStore* store, FolderSlot slot, ULONG entryIdLength, const BYTE* entryId,
                  int32_t* segmentCount, int32_t* recipientCount);
