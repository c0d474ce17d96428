// The ChangeSink, the program's notification sink on the SMS store: it acts on messages moved
// between folders, counting sends through the ledger and recounting the folders otherwise.
#pragma once

#include <atomic>

#include "cemapi.h"
#include "store/folder_table.h"

struct ChangeSink : IMAPIAdviseSink {
    std::atomic<LONG> refCount{1};

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // Looks at the first notification only; always 0.
    STDMETHOD_(ULONG, OnNotify)(ULONG notificationCount, LPNOTIFICATION notifications) override;
    virtual ~ChangeSink() = default;
};

// One moved message as decoded from a notification.
struct MovedMessage {
    ULONG entryIdLength;
    BYTE entryId[kEntryIdCapacity];
    FolderSlot newSlot;
    FolderSlot oldSlot;
};

// The first special folder whose identifier starts with the given bytes; Drafts for an empty
// identifier, one that matches none of the five, or one longer than any the table holds.
FolderSlot FindFolderSlot(ULONG entryIdLength, const BYTE* entryId);

// Creates the sink into appContext.changeSink and subscribes it to the whole store.
bool SubscribeChangeSink(IMsgStore* store);
