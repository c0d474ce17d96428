// Advise registrations of this process and the delivery of logged changes to them.
//
// Each registration keeps the sequence number of the last change it was offered. A change is
// offered to a registration only if it is newer, and that number is raised before OnNotify
// runs; so a nested message loop inside OnNotify (a modal dialog) can go on delivering later
// changes, and still every sink sees every change once, in commit order.
#include "change_delivery.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "change_log.h"
#include "device/channel.h"
#include "device/shared_counters.h"
#include "device/utf16.h"
#include "sms_transport.h"
#include "store_db.h"

namespace cemapi {
namespace {

constexpr int kBatch = 256;
// Changes delivered between two saves of the cursor; the log keeps at most about this many
// changes more than this process still needs.
constexpr std::int64_t kSaveEvery = 256;

struct Advise {
    ULONG connection = 0;
    std::int64_t storeId = 0;
    ULONG mask = 0;
    std::vector<std::uint8_t> filter;
    IMAPIAdviseSink* sink = nullptr;
    std::int64_t lastSeq = 0;
    bool removed = false;
};

struct Registry {
    std::mutex lock;
    std::vector<std::shared_ptr<Advise>> advises;
    ULONG nextConnection = 1;
    bool handlerInstalled = false;
    std::int64_t behindAt = -1;    // the oldest unread change at the last NudgeIfBehind
    std::int64_t savedCursor = 0;  // as last written to the subscriptions table
};

Registry& State() {
    static Registry* registry = new Registry;  // lives to the end of the process
    return *registry;
}

std::int64_t Pid() {
    return static_cast<std::int64_t>(device::CurrentProcess().pid);
}
std::int64_t Stamp() {
    return static_cast<std::int64_t>(device::CurrentProcess().startStamp);
}

std::optional<std::int64_t> OldestUnseen();

bool Subscribe(Database& db, std::int64_t* latest) {
    return db.Write([latest](Database& tx) {
        std::optional<std::int64_t> seq = LatestChangeSeq(tx);
        if (!seq) return false;
        *latest = *seq;
        return tx.Prepare("INSERT OR IGNORE INTO subscriptions(pid, stamp, cursor) VALUES(?, ?, ?)")
            .Bind(1, Pid())
            .Bind(2, Stamp())
            .Bind(3, *latest)
            .Run();
    });
}

void Unsubscribe(Database& db) {
    db.Write([](Database& tx) {
        return tx.Prepare("DELETE FROM subscriptions WHERE pid = ? AND stamp = ?")
                   .Bind(1, Pid())
                   .Bind(2, Stamp())
                   .Run() &&
               PruneChangeLog(tx);
    });
}

// Records how far this process has read; the writers' prune drops what all have read.
void SaveCursor(Database& db, std::int64_t cursor) {
    bool saved = db.Write([cursor](Database& tx) {
        return tx
            .Prepare(
                "UPDATE subscriptions SET cursor = ? WHERE pid = ? AND stamp = ?"
                " AND cursor < ?")
            .Bind(1, cursor)
            .Bind(2, Pid())
            .Bind(3, Stamp())
            .Bind(4, cursor)
            .Run();
    });
    if (!saved) return;
    Registry& registry = State();
    std::lock_guard guard(registry.lock);
    registry.savedCursor = std::max(registry.savedCursor, cursor);
}

// Saves the cursor once it has moved on far enough since it was last saved.
void SaveCursorLazily() {
    std::optional<std::int64_t> seen = OldestUnseen();
    if (!seen) return;
    {
        Registry& registry = State();
        std::lock_guard guard(registry.lock);
        if (*seen - registry.savedCursor < kSaveEvery) return;
    }
    if (Database* db = Db()) SaveCursor(*db, *seen);
}

bool Matches(const Advise& advise, const ChangeRecord& change) {
    if ((advise.mask & change.event) == 0 || advise.storeId != change.storeId) return false;
    if (advise.filter.empty()) return true;
    return advise.filter == change.entryId || advise.filter == change.parentId ||
           advise.filter == change.oldParentId;
}

LPENTRYID AsEntryId(std::vector<std::uint8_t>& bytes) {
    return bytes.empty() ? nullptr : reinterpret_cast<LPENTRYID>(bytes.data());
}

void Notify(IMAPIAdviseSink* sink, ChangeRecord& change) {
    NOTIFICATION notification{};
    notification.ulEventType = change.event;
    OBJECT_NOTIFICATION& obj = notification.info.obj;
    obj.ulObjType = change.objType;
    obj.cbEntryID = static_cast<ULONG>(change.entryId.size());
    obj.lpEntryID = AsEntryId(change.entryId);
    obj.cbParentID = static_cast<ULONG>(change.parentId.size());
    obj.lpParentID = AsEntryId(change.parentId);
    if (change.event == fnevObjectMoved) {
        obj.cbOldID = obj.cbEntryID;
        obj.lpOldID = obj.lpEntryID;
        obj.cbOldParentID = static_cast<ULONG>(change.oldParentId.size());
        obj.lpOldParentID = AsEntryId(change.oldParentId);
    }
    sink->AddRef();
    sink->OnNotify(1, &notification);
    sink->Release();
}

// Offers one change to every registration that has not seen it.
void Offer(ChangeRecord& change) {
    Registry& registry = State();
    std::vector<std::shared_ptr<Advise>> advises;
    {
        std::lock_guard guard(registry.lock);
        advises = registry.advises;
    }
    for (const auto& advise : advises) {
        IMAPIAdviseSink* sink = nullptr;
        {
            std::lock_guard guard(registry.lock);
            if (advise->removed || advise->lastSeq >= change.seq) continue;
            advise->lastSeq = change.seq;
            if (!Matches(*advise, change)) continue;
            sink = advise->sink;
            sink->AddRef();  // kept alive across OnNotify even if unadvised meanwhile
        }
        Notify(sink, change);
        sink->Release();
    }
}

// The oldest change some registration has not been offered yet; empty with none registered.
std::optional<std::int64_t> OldestUnseen() {
    Registry& registry = State();
    std::lock_guard guard(registry.lock);
    if (registry.advises.empty()) return std::nullopt;
    std::int64_t oldest = registry.advises.front()->lastSeq;
    for (const auto& advise : registry.advises) oldest = std::min(oldest, advise->lastSeq);
    return oldest;
}

void InstallHandler() {
    Registry& registry = State();
    {
        std::lock_guard guard(registry.lock);
        if (registry.handlerInstalled) return;
        registry.handlerInstalled = true;
    }
    device::SetDatagramHandler(
        device::datagram::kStoreChanged,
        [](DWORD, std::span<const std::byte> payload) { DeliverChanges(payload); });
}

}  // namespace

bool EnsureDeviceProcess() {
    if (device::IsAttached()) return true;
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::u16string name = error ? u"process" : device::ToUtf16(self.filename().string());
    return device::AttachProcess(u"\\Windows\\" + name);
}

ULONG AddAdvise(std::int64_t storeId, ULONG eventMask, std::vector<std::uint8_t> entryFilter,
                IMAPIAdviseSink* sink) {
    Database* db = Db();
    if (sink == nullptr || db == nullptr || !EnsureDeviceProcess()) return 0;
    InstallHandler();
    std::int64_t latest = 0;
    if (!Subscribe(*db, &latest)) return 0;
    auto advise = std::make_shared<Advise>();
    advise->storeId = storeId;
    advise->mask = eventMask;
    advise->filter = std::move(entryFilter);
    advise->sink = sink;
    advise->lastSeq = latest;
    sink->AddRef();
    Registry& registry = State();
    std::lock_guard guard(registry.lock);
    if (registry.advises.empty()) registry.savedCursor = latest;
    advise->connection = registry.nextConnection++;
    registry.advises.push_back(advise);
    WakeTransportWorker();  // to watch for changes from now on (see HasAdvises)
    return advise->connection;
}

bool RemoveAdvise(ULONG connection) {
    Registry& registry = State();
    std::shared_ptr<Advise> removed;
    bool nowEmpty = false;
    {
        std::lock_guard guard(registry.lock);
        auto found =
            std::find_if(registry.advises.begin(), registry.advises.end(),
                         [connection](const auto& a) { return a->connection == connection; });
        if (found == registry.advises.end()) return false;
        removed = *found;
        removed->removed = true;
        registry.advises.erase(found);
        nowEmpty = registry.advises.empty();
    }
    removed->sink->Release();
    if (nowEmpty) {
        if (Database* db = Db()) Unsubscribe(*db);
    }
    return true;
}

bool HasAdvises() {
    Registry& registry = State();
    std::lock_guard guard(registry.lock);
    return !registry.advises.empty();
}

bool NudgeIfBehind(Database& db) {
    std::optional<std::int64_t> oldest = OldestUnseen();
    if (!oldest || !device::IsAttached()) return false;
    std::optional<std::int64_t> latest = LatestChangeSeq(db);
    bool behind = latest && *latest > *oldest;
    Registry& registry = State();
    bool stuck = false;
    {
        std::lock_guard guard(registry.lock);
        stuck = behind && registry.behindAt == *oldest;
        registry.behindAt = behind ? *oldest : -1;
    }
    if (stuck) {
        device::SendDatagram(device::CurrentProcess().pid, device::datagram::kStoreChanged, {});
    }
    return behind;
}

void DeliverPendingChanges() {
    Database* db = Db();
    if (db == nullptr) return;
    for (;;) {
        std::optional<std::int64_t> from = OldestUnseen();
        if (!from) return;
        std::vector<ChangeRecord> changes = ReadChanges(*db, *from, kBatch);
        if (changes.empty()) break;
        for (auto& change : changes) Offer(change);
    }
    SaveCursorLazily();
}

void DeliverChanges(std::span<const std::byte> payload) {
    std::vector<ChangeRecord> changes = DecodeChanges(payload);
    std::optional<std::int64_t> from = OldestUnseen();
    if (!from) return;
    // A gap before them: an earlier commit's datagram is still on its way, or was lost.
    if (changes.empty() || changes.front().seq > *from + 1) {
        DeliverPendingChanges();
        return;
    }
    for (auto& change : changes) Offer(change);
    // Changes committed since, whose datagram found this process's queue full.
    std::optional<std::int64_t> seen = OldestUnseen();
    if (seen && device::ReadCounter(device::SharedCounter::kNewestChange) >
                    static_cast<std::uint64_t>(*seen)) {
        DeliverPendingChanges();
        return;
    }
    SaveCursorLazily();
}

}  // namespace cemapi
