// Snapshot tables and live contents tables.
#include "tables.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <set>

#include "device/shared_counters.h"
#include "entry_id.h"
#include "mapiutil.h"
#include "message_records.h"
#include "store_db.h"

namespace cemapi {
namespace {

constexpr std::int64_t kAfterLast = std::numeric_limits<std::int64_t>::max();
constexpr LONG kMaxRowsPerQuery = 4096;
constexpr LONG kRowsAhead = 128;
constexpr LONG kFlagRowsAhead = 1024;  // a number and a flag each
// Flags are 32-bit values: a number beyond them stands for none.
constexpr std::int64_t kNoFlags = std::int64_t{1} << 40;

// A flags window as it was read, for the next table of the same thread that walks the folder
// from the same place (the folder's statistics are taken with a fresh table every time). The
// connection's serial tells the windows of another device root (or a closed connection) apart.
struct KeptFlagsWindow {
    struct Row {
        std::int64_t id;
        std::int64_t flags;  // kNoFlags for none
    };
    std::uint64_t connection = 0;
    std::int64_t folderId = 0;
    std::int64_t after = 0;
    LONG limit = 0;
    std::uint64_t stamp = 0;
    bool reachedEnd = false;
    std::vector<Row> rows;
};
constexpr std::size_t kKeptFlagsWindows = 8;
thread_local std::deque<KeptFlagsWindow> keptFlagsWindows;  // the newest first

// The folder's write counter when no write of its messages is under way, else empty: a window
// read then may already be out of date.
std::optional<std::uint64_t> QuietFolderStamp(std::int64_t folderId) {
    if (!device::HaveSharedCounters()) return std::nullopt;
    std::uint64_t begun = device::ReadCounter(device::FolderWritesBegun(folderId));
    if (device::ReadCounter(device::FolderWritesEnded(folderId)) != begun) return std::nullopt;
    return begun;
}

constexpr int kExactColumns = 1;  // more: one scan of the props beats a seek per tag

// Columns few enough, each of a definite type, to be looked up by their exact tags.
bool ExactColumns(const std::vector<ULONG>& columns) {
    if (columns.empty() || columns.size() > static_cast<std::size_t>(kExactColumns)) return false;
    return std::none_of(columns.begin(), columns.end(),
                        [](ULONG tag) { return PROP_TYPE(tag) == PT_UNSPECIFIED; });
}

bool Wanted(const std::vector<ULONG>& columns, ULONG tag) {
    if (columns.empty()) return true;
    for (ULONG column : columns) {
        if (PROP_ID(column) == PROP_ID(tag)) return true;
    }
    return false;
}

// The properties computed from where the message is, for the columns that ask for them.
void AddComputed(PropMap& props, const std::vector<ULONG>& columns, std::int64_t id,
                 std::int64_t folderId) {
    if (Wanted(columns, PR_ENTRYID)) {
        Put(props, Prop::Binary(PR_ENTRYID, MakeEntryId(EntryKind::kMessage, id)));
    }
    if (Wanted(columns, PR_RECORD_KEY)) {
        Put(props, Prop::Binary(PR_RECORD_KEY, MakeEntryId(EntryKind::kMessage, id)));
    }
    if (Wanted(columns, PR_PARENT_ENTRYID)) {
        Put(props, Prop::Binary(PR_PARENT_ENTRYID, MakeEntryId(EntryKind::kFolder, folderId)));
    }
    if (Wanted(columns, PR_OBJECT_TYPE)) Put(props, Prop::Number(PR_OBJECT_TYPE, MAPI_MESSAGE));
}

HRESULT AllocateTagArray(const std::vector<ULONG>& tags, LPSPropTagArray* out) {
    void* block = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropTagArray(tags.empty() ? 1 : tags.size())),
                           &block) != S_OK) {
        return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    auto* array = static_cast<LPSPropTagArray>(block);
    array->cValues = static_cast<ULONG>(tags.size());
    std::copy(tags.begin(), tags.end(), array->aulPropTag);
    *out = array;
    return S_OK;
}

// The walk of a folder's flags alone reads the messages' own copy of them (one index).
bool FlagsOnly(const std::vector<ULONG>& columns) {
    return columns.size() == 1 && columns[0] == PR_MESSAGE_FLAGS;
}

// One row per entry, each with the flags or, where the message has none, their error value.
HRESULT BuildFlagsRowSet(const std::vector<std::optional<std::int64_t>>& flags, LPSRowSet* rowSet) {
    *rowSet = nullptr;
    void* block = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(flags.empty() ? 1 : flags.size())),
                           &block) != S_OK) {
        return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    auto* set = static_cast<LPSRowSet>(block);
    set->cRows = 0;
    for (const std::optional<std::int64_t>& value : flags) {
        void* props = nullptr;
        if (MAPIAllocateBuffer(sizeof(SPropValue), &props) != S_OK) {
            FreeProws(set);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        auto* prop = static_cast<LPSPropValue>(props);
        if (value) {
            prop->ulPropTag = PR_MESSAGE_FLAGS;
            prop->Value.l = static_cast<LONG>(*value);
        } else {
            prop->ulPropTag = CHANGE_PROP_TYPE(PR_MESSAGE_FLAGS, PT_ERROR);
            prop->Value.err = MAPI_E_NOT_FOUND;
        }
        SRow& row = set->aRow[set->cRows++];
        row.ulAdrEntryPad = 0;
        row.cValues = 1;
        row.lpProps = prop;
    }
    *rowSet = set;
    return S_OK;
}

}  // namespace

const std::vector<ULONG>& DefaultMessageColumns() {
    static const std::vector<ULONG> columns = {PR_ENTRYID,
                                               PR_SUBJECT_W,
                                               PR_LAST_MODIFICATION_TIME,
                                               PR_MESSAGE_DELIVERY_TIME,
                                               PR_SENDER_EMAIL_ADDRESS_W,
                                               PR_MESSAGE_FLAGS,
                                               PR_MESSAGE_CLASS_W};
    return columns;
}

TableBase::TableBase(std::vector<ULONG> defaultColumns) : columns_(std::move(defaultColumns)) {}

bool TableBase::Answers(REFIID riid) const {
    return IsEqualIID(riid, IID_IMAPITable);
}

HRESULT TableBase::SetColumns(LPSPropTagArray columns, ULONG) {
    if (columns == nullptr) return MAPI_E_INVALID_PARAMETER;
    columns_.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
    ColumnsChanged();
    return S_OK;
}

HRESULT TableBase::QueryColumns(ULONG flags, LPSPropTagArray* columns) {
    if (columns == nullptr) return MAPI_E_INVALID_PARAMETER;
    *columns = nullptr;
    if ((flags & TBL_ALL_COLUMNS) != 0 || columns_.empty()) {
        return AllocateTagArray(AllColumns(), columns);
    }
    return AllocateTagArray(columns_, columns);
}

SnapshotTable::SnapshotTable(std::vector<PropMap> rows, std::vector<ULONG> defaultColumns)
    : TableBase(std::move(defaultColumns)), rows_(std::move(rows)) {}

std::vector<ULONG> SnapshotTable::AllColumns() const {
    std::vector<ULONG> tags;
    std::set<ULONG> seen;
    for (const PropMap& row : rows_) {
        for (const auto& [id, prop] : row) {
            if (seen.insert(prop.tag).second) tags.push_back(prop.tag);
        }
    }
    return tags;
}

HRESULT SnapshotTable::GetRowCount(ULONG, ULONG* count) {
    if (count == nullptr) return MAPI_E_INVALID_PARAMETER;
    *count = static_cast<ULONG>(rows_.size());
    return S_OK;
}

HRESULT SnapshotTable::SeekRow(ULONG bookmark, LONG rowCount, LONG* rowsSought) {
    std::int64_t start = 0;
    if (bookmark == BOOKMARK_CURRENT) {
        start = static_cast<std::int64_t>(position_);
    } else if (bookmark == BOOKMARK_END) {
        start = static_cast<std::int64_t>(rows_.size());
    } else if (bookmark != BOOKMARK_BEGINNING) {
        return MAPI_E_INVALID_BOOKMARK;
    }
    std::int64_t target =
        std::clamp<std::int64_t>(start + rowCount, 0, static_cast<std::int64_t>(rows_.size()));
    position_ = static_cast<std::size_t>(target);
    if (rowsSought != nullptr) *rowsSought = static_cast<LONG>(target - start);
    return S_OK;
}

HRESULT SnapshotTable::QueryPosition(ULONG* row, ULONG* numerator, ULONG* denominator) {
    if (row == nullptr || numerator == nullptr || denominator == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    *row = static_cast<ULONG>(position_);
    *numerator = static_cast<ULONG>(position_);
    *denominator = static_cast<ULONG>(rows_.size());
    return S_OK;
}

HRESULT SnapshotTable::QueryRows(LONG rowCount, ULONG, LPSRowSet* rows) {
    if (rows == nullptr || rowCount <= 0) return MAPI_E_INVALID_PARAMETER;
    *rows = nullptr;
    std::size_t end = std::min(rows_.size(), position_ + static_cast<std::size_t>(rowCount));
    std::vector<PropMap> batch(rows_.begin() + static_cast<std::ptrdiff_t>(position_),
                               rows_.begin() + static_cast<std::ptrdiff_t>(end));
    HRESULT hr = BuildRowSet(batch, Columns(), rows);
    if (hr == S_OK) position_ = end;
    return hr;
}

ContentsTable::ContentsTable(std::int64_t folderId)
    : TableBase(DefaultMessageColumns()), folderId_(folderId) {}

std::vector<ULONG> ContentsTable::AllColumns() const {
    std::vector<ULONG> tags = DefaultMessageColumns();
    tags.push_back(PR_BODY_W);
    tags.push_back(PR_PARENT_ENTRYID);
    return tags;
}

HRESULT ContentsTable::GetRowCount(ULONG, ULONG* count) {
    if (count == nullptr) return MAPI_E_INVALID_PARAMETER;
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    // Before a walk of the flags: the first window, read now, answers for a folder that fits
    // in it, and is kept for the walk.
    if (cursor_ == 0 && FlagsOnly(Columns())) {
        if (!AheadIsCurrent() && !FetchAhead(*db, 0, 1)) {
            return MAPI_E_CALL_FAILED;
        }
        if (aheadReachedEnd_ && AheadIsCurrent()) {
            *count = static_cast<ULONG>(ahead_.size());
            return S_OK;
        }
    }
    auto counted = CountFolderMessages(*db, folderId_);
    if (!counted) return MAPI_E_CALL_FAILED;
    *count = static_cast<ULONG>(*counted);
    return S_OK;
}

std::optional<LONG> ContentsTable::MoveForward(LONG rowCount) {
    DropAhead();
    if (cursor_ == kAfterLast) return 0;
    Database* db = Db();
    if (db == nullptr) return std::nullopt;
    auto ids = FolderMessagesAfter(*db, folderId_, cursor_, rowCount);
    if (!ids) return std::nullopt;
    if (!ids->empty()) cursor_ = ids->back();
    return static_cast<LONG>(ids->size());
}

std::optional<LONG> ContentsTable::MoveBack(LONG rowCount) {
    DropAhead();
    Database* db = Db();
    if (db == nullptr) return std::nullopt;
    // The rows at and before the cursor, newest first; the new cursor is the one before the
    // last row stepped over.
    std::int64_t before = cursor_ == kAfterLast ? kAfterLast : cursor_ + 1;
    auto ids = FolderMessagesBefore(*db, folderId_, before, rowCount + 1);
    if (!ids) return std::nullopt;
    LONG moved = std::min<LONG>(rowCount, static_cast<LONG>(ids->size()));
    cursor_ = static_cast<LONG>(ids->size()) > rowCount ? ids->back() : 0;
    return moved;
}

HRESULT ContentsTable::SeekRow(ULONG bookmark, LONG rowCount, LONG* rowsSought) {
    DropAhead();
    if (bookmark == BOOKMARK_BEGINNING) {
        cursor_ = 0;
    } else if (bookmark == BOOKMARK_END) {
        cursor_ = kAfterLast;
    } else if (bookmark != BOOKMARK_CURRENT) {
        return MAPI_E_INVALID_BOOKMARK;
    }
    std::optional<LONG> sought = 0;
    if (rowCount > 0) sought = MoveForward(rowCount);
    if (rowCount < 0) {
        sought =
            MoveBack(rowCount == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max()
                                                                  : -rowCount);
        if (sought) sought = -*sought;
    }
    if (!sought) return MAPI_E_CALL_FAILED;
    if (rowsSought != nullptr) *rowsSought = *sought;
    return S_OK;
}

HRESULT ContentsTable::QueryPosition(ULONG* row, ULONG* numerator, ULONG* denominator) {
    if (row == nullptr || numerator == nullptr || denominator == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    auto total = CountFolderMessages(*db, folderId_);
    auto upTo = CountFolderMessagesUpTo(*db, folderId_, cursor_);
    if (!total || !upTo) return MAPI_E_CALL_FAILED;
    *row = static_cast<ULONG>(*upTo);
    *numerator = *row;
    *denominator = static_cast<ULONG>(*total);
    return S_OK;
}

void ContentsTable::DropAhead() {
    ahead_.clear();
    next_ = 0;
    aheadStamp_.reset();
}

bool ContentsTable::AheadIsCurrent() const {
    std::optional<std::uint64_t> stamp = QuietFolderStamp(folderId_);
    return stamp && aheadStamp_ && *stamp == *aheadStamp_;
}

// Takes the window from the flags windows this thread read lately, if one of them was read from
// the same place, as far and with the folder's stamp as it is now.
bool ContentsTable::ReuseFlagsWindow(const Database& db, std::int64_t after, LONG limit,
                                     std::uint64_t stamp) {
    for (auto kept = keptFlagsWindows.begin(); kept != keptFlagsWindows.end(); ++kept) {
        if (kept->connection != db.Serial() || kept->folderId != folderId_ ||
            kept->after != after || kept->limit != limit) {
            continue;
        }
        if (kept->stamp != stamp) {
            keptFlagsWindows.erase(kept);
            return false;
        }
        ahead_.reserve(kept->rows.size());
        for (const KeptFlagsWindow::Row& row : kept->rows) {
            AheadRow& ahead = ahead_.emplace_back(AheadRow{row.id, {}, std::nullopt});
            if (row.flags != kNoFlags) ahead.flags = row.flags;
        }
        aheadReachedEnd_ = kept->reachedEnd;
        aheadStamp_ = stamp;
        ++flagsWindowsKept_;
        return true;
    }
    return false;
}

// Keeps the window just read, unless the walk has gone past as many windows as are kept (a
// longer walk would only push out its own first windows).
void ContentsTable::KeepFlagsWindow(const Database& db, std::int64_t after, LONG limit) {
    if (flagsWindowsKept_ >= kKeptFlagsWindows) return;
    ++flagsWindowsKept_;
    KeptFlagsWindow kept{db.Serial(), folderId_, after, limit, *aheadStamp_, aheadReachedEnd_, {}};
    kept.rows.reserve(ahead_.size());
    for (const AheadRow& row : ahead_) kept.rows.push_back({row.id, row.flags.value_or(kNoFlags)});
    std::erase_if(keptFlagsWindows, [&](const KeptFlagsWindow& old) {
        return old.connection != kept.connection ||
               (old.folderId == kept.folderId && old.after == kept.after);
    });
    if (keptFlagsWindows.size() >= kKeptFlagsWindows) keptFlagsWindows.pop_back();
    keptFlagsWindows.push_front(std::move(kept));
}

// Reads the window's rows after `after` with their flags.
bool ContentsTable::FetchFlagsAhead(Database& db, std::int64_t after, LONG limit) {
    Statement query = db.Prepare(
        "SELECT id, IFNULL(flags, 1099511627776) FROM messages WHERE folder_id = ? AND id > ?"
        " ORDER BY id LIMIT ?");
    query.Bind(1, folderId_).Bind(2, after).Bind(3, limit);
    ahead_.reserve(static_cast<std::size_t>(limit));
    while (query.Step()) {
        AheadRow& row = ahead_.emplace_back(AheadRow{query.Int(0), {}, std::nullopt});
        if (std::int64_t flags = query.Int(1); flags != kNoFlags) row.flags = flags;
    }
    return !query.Failed();
}

// Reads the window's rows after `after` with the properties of the table's columns.
bool ContentsTable::FetchColumnsAhead(Database& db, std::int64_t after, LONG limit) {
    const std::vector<ULONG>& columns = Columns();
    Statement query = ExactColumns(columns)
                          ? db.Prepare(
                                "SELECT w.id, p.tag, p.ival, p.bval FROM (SELECT id FROM messages"
                                " WHERE folder_id = ? AND id > ? ORDER BY id LIMIT ?) w"
                                " LEFT JOIN props p ON p.message_id = w.id"
                                " AND p.tag = ?")
                          : db.Prepare(
                                "SELECT w.id, p.tag, p.ival, p.bval FROM (SELECT id FROM messages"
                                " WHERE folder_id = ? AND id > ? ORDER BY id LIMIT ?) w"
                                " LEFT JOIN props p ON p.message_id = w.id");
    query.Bind(1, folderId_).Bind(2, after).Bind(3, limit);
    if (ExactColumns(columns)) {
        for (int i = 0; i < kExactColumns; ++i) {
            auto index = static_cast<std::size_t>(i);
            query.Bind(4 + i,
                       index < columns.size() ? static_cast<std::int64_t>(columns[index]) : 0);
        }
    }
    while (query.Step()) {
        std::int64_t id = query.Int(0);
        if (ahead_.empty() || ahead_.back().id != id) {
            if (!ahead_.empty() && id < ahead_.back().id) break;  // never out of order
            ahead_.push_back(AheadRow{id, {}, std::nullopt});
            AddComputed(ahead_.back().props, columns, id, folderId_);
        }
        if (query.IsNull(1)) continue;
        auto tag = static_cast<ULONG>(query.Int(1));
        if (IsComputedTag(tag) || !Wanted(columns, tag)) continue;
        Prop prop;
        prop.tag = tag;
        if (IsByteType(PROP_TYPE(tag))) {
            prop.bytes = query.Bytes(3);
        } else {
            prop.number = query.Int(2);
        }
        Put(ahead_.back().props, std::move(prop));
    }
    return !query.Failed();
}

// Reads the rows after `after` into the window, in one statement (one read transaction), or
// takes a flags window read lately by this thread that is still current.
bool ContentsTable::FetchAhead(Database& db, std::int64_t after, LONG wanted) {
    DropAhead();
    std::optional<std::uint64_t> stamp = QuietFolderStamp(folderId_);
    // Without a quiet folder the window could not be trusted: read only what was asked.
    const bool flagsOnly = FlagsOnly(Columns());
    LONG limit = stamp ? std::max(wanted, flagsOnly ? kFlagRowsAhead : kRowsAhead) : wanted;
    if (flagsOnly && stamp && ReuseFlagsWindow(db, after, limit, *stamp)) return true;
    bool read = flagsOnly ? FetchFlagsAhead(db, after, limit) : FetchColumnsAhead(db, after, limit);
    if (!read) {
        DropAhead();
        return false;
    }
    aheadReachedEnd_ = static_cast<LONG>(ahead_.size()) < limit;
    aheadStamp_ = stamp;
    if (flagsOnly && stamp) KeepFlagsWindow(db, after, limit);
    return true;
}

HRESULT ContentsTable::QueryRows(LONG rowCount, ULONG, LPSRowSet* rows) {
    if (rows == nullptr || rowCount <= 0) return MAPI_E_INVALID_PARAMETER;
    *rows = nullptr;
    LONG wanted = std::min(rowCount, kMaxRowsPerQuery);
    const bool flagsOnly = FlagsOnly(Columns());
    std::vector<PropMap> batch;
    std::vector<std::optional<std::int64_t>>& flagsBatch = servedFlags_;
    flagsBatch.clear();
    LONG taken = 0;
    std::int64_t last = cursor_;
    while (cursor_ != kAfterLast && taken < wanted) {
        bool current = AheadIsCurrent();
        if (current && next_ == ahead_.size() && aheadReachedEnd_) break;
        if (!current || next_ == ahead_.size()) {
            Database* db = Db();
            if (db == nullptr) return MAPI_E_CALL_FAILED;
            if (!FetchAhead(*db, last, wanted - taken)) return MAPI_E_CALL_FAILED;
            if (ahead_.empty()) break;
        }
        AheadRow& row = ahead_[next_++];
        last = row.id;
        ++taken;
        if (flagsOnly) {
            flagsBatch.push_back(row.flags);
        } else {
            batch.push_back(std::move(row.props));
        }
    }
    HRESULT hr =
        flagsOnly ? BuildFlagsRowSet(flagsBatch, rows) : BuildRowSet(batch, Columns(), rows);
    if (hr == S_OK) {
        cursor_ = last;
    } else {
        DropAhead();  // the rows taken from the window were not handed out
    }
    return hr;
}

}  // namespace cemapi
