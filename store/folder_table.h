// The five special SMS folders: their slots, what the program knows of each (entry identifier
// and counts), the process-wide FolderTable and its loading from the store.
#pragma once

#include "cemapi.h"

// Loops over the folders run from Drafts to SentItems; Drafts also stands for a folder that is
// none of the five.
enum FolderSlot { Drafts = 0, Outbox = 1, Inbox = 2, DeletedItems = 3, SentItems = 4 };

constexpr int kFolderCount = 5;
constexpr ULONG kEntryIdCapacity = 64;

struct FolderEntry {
    ULONG entryIdLength;             // valid bytes in entryId
    BYTE entryId[kEntryIdCapacity];  // as the store returned it; zero past entryIdLength
    LONG totalCount;                 // messages at the last recount
    LONG unreadCount;                // of those, messages without MSGFLAG_READ
};

struct FolderTable {
    FolderEntry folders[kFolderCount];  // indexed by FolderSlot
};

extern FolderTable folderTable;

// True when the property value is a binary entry identifier that a FolderEntry or a
// MovedMessage can hold: at most kEntryIdCapacity bytes.
bool IsHoldableEntryId(const SPropValue& value);

// The store property that holds the entry identifier of the slot's folder.
ULONG FolderEntryIdTag(FolderSlot slot);

// Reads the five folder identifiers from the store and zeroes their counts. Stops with false at
// the first folder whose property cannot be read, or whose identifier is longer than
// kEntryIdCapacity; earlier rows keep what was written, later rows are untouched.
bool LoadFolderTable(IMsgStore* store);
