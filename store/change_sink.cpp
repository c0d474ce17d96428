// The ChangeSink's operations, FindFolderSlot and SubscribeChangeSink.
#include "store/change_sink.h"

#include <cstring>
#include <new>

#include "accounting/billing_period.h"
#include "accounting/screen_hooks.h"
#include "accounting/send_ledger.h"
#include "store/app_context.h"
#include "store/folder_statistics.h"
#include "store/message_reader.h"
#include "store/store_session.h"

namespace {

// Wider than what is used: OnNotify acts on moved messages and drops the other events.
constexpr ULONG kSubscribedEvents =
    fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved;

// Fills `moved` from the notification; false when the message identifier does not fit.
bool DecodeMovedMessage(const OBJECT_NOTIFICATION& object, MovedMessage* moved) {
    std::memset(moved, 0, sizeof *moved);
    // Checked before the copy, so an oversized identifier never overruns the fixed buffer.
    if (object.cbEntryID > kEntryIdCapacity) return false;
    if (object.cbEntryID > 0) {
        if (object.lpEntryID == nullptr) return false;
        std::memcpy(moved->entryId, object.lpEntryID, object.cbEntryID);
        moved->entryIdLength = object.cbEntryID;
    }
    // A parent that matches no known folder comes back as Drafts, so the move is then classified
    // as one from or to Drafts.
    moved->oldSlot =
        FindFolderSlot(object.cbOldParentID, reinterpret_cast<const BYTE*>(object.lpOldParentID));
    moved->newSlot =
        FindFolderSlot(object.cbParentID, reinterpret_cast<const BYTE*>(object.lpParentID));
    return true;
}

void RecountAfterMove() {
    // The folder figures are recounted before the window is redrawn from them.
    RefreshAllFolderStatistics(storeSession.store);
    CheckBillingPeriod();
    RefreshMainWindowIfOpen();
}

void BookMovedMessage(MoveKind kind, MovedMessage* moved) {
    // Length and identifier are passed for updating, so this must run before PriceMessage uses
    // them to find the message in its new folder.
    LocateMovedMessage(moved->newSlot, &moved->entryIdLength, moved->entryId);
    // These starting values, one segment and no recipients, are what gets booked where
    // PriceMessage sets nothing.
    int32_t segmentCount = 1;
    int32_t recipientCount = 0;
    PriceMessage(storeSession.store, moved->newSlot, moved->entryIdLength, moved->entryId,
                 &segmentCount, &recipientCount);
    BookCharge(kind, segmentCount, recipientCount);
}

}  // namespace

HRESULT ChangeSink::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IMAPIAdviseSink) && !IsEqualIID(riid, IID_IUnknown)) {
        return E_NOINTERFACE;
    }
    *object = static_cast<IMAPIAdviseSink*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
}

ULONG ChangeSink::AddRef() {
    // fetch_add answers the count before the addition, hence the + 1.
    return static_cast<ULONG>(refCount.fetch_add(1) + 1);
}

ULONG ChangeSink::Release() {
    // Kept in a local because refCount is gone once the sink deletes itself.
    LONG count = refCount.fetch_sub(1) - 1;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

ULONG ChangeSink::OnNotify(ULONG, LPNOTIFICATION notifications) {
    if (notifications == nullptr) return 0;
    const NOTIFICATION& first = notifications[0];
    if (first.ulEventType != fnevObjectMoved || first.info.obj.ulObjType != MAPI_MESSAGE) return 0;
    MovedMessage moved;
    if (!DecodeMovedMessage(first.info.obj, &moved)) return 0;
    MoveKind kind = ClassifyMove(moved.oldSlot, moved.newSlot);
    // A move is either recounted or booked as a charge, never both; this branch alone runs the
    // billing check directly.
    if (kind == MoveKind::None) {
        RecountAfterMove();
    } else {
        BookMovedMessage(kind, &moved);
    }
    return 0;
}

FolderSlot FindFolderSlot(ULONG entryIdLength, const BYTE* entryId) {
    // Drafts doubles as the answer for an empty, oversized, null or unmatched identifier, so
    // callers can't take it as proof of a match.
    if (entryIdLength == 0 || entryIdLength > kEntryIdCapacity || entryId == nullptr) return Drafts;
    for (int slot = Drafts; slot <= SentItems; ++slot) {
        // Compares just the given length, and the first matching slot wins.
        if (std::memcmp(folderTable.folders[slot].entryId, entryId, entryIdLength) == 0) {
            return static_cast<FolderSlot>(slot);
        }
    }
    return Drafts;
}

bool SubscribeChangeSink(IMsgStore* store) {
    if (store == nullptr) return false;
    ChangeSink* sink = new (std::nothrow) ChangeSink();
    if (sink == nullptr) return false;
    // Recorded before Advise, so the context holds the sink whatever Advise answers.
    appContext.changeSink = sink;
    // No entry identifier means the whole store is watched; the connection number is kept because
    // ending the subscription requires it.
    return store->Advise(0, nullptr, kSubscribedEvents, sink, &storeSession.connection) == S_OK;
}
