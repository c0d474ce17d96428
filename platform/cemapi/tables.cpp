// Snapshot tables and live contents tables.
#include "tables.h"

#include <algorithm>
#include <limits>
#include <set>

#include "mapiutil.h"
#include "message_records.h"
#include "store_db.h"

namespace cemapi {
namespace {

constexpr std::int64_t kAfterLast = std::numeric_limits<std::int64_t>::max();
constexpr LONG kMaxRowsPerQuery = 4096;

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
    *count = static_cast<ULONG>(CountFolderMessages(*db, folderId_));
    return S_OK;
}

LONG ContentsTable::MoveForward(LONG rowCount) {
    Database* db = Db();
    if (db == nullptr || cursor_ == kAfterLast) return 0;
    auto ids = FolderMessagesAfter(*db, folderId_, cursor_, rowCount);
    if (!ids.empty()) cursor_ = ids.back();
    return static_cast<LONG>(ids.size());
}

LONG ContentsTable::MoveBack(LONG rowCount) {
    Database* db = Db();
    if (db == nullptr) return 0;
    // The rows at and before the cursor, newest first; the new cursor is the one before the
    // last row stepped over.
    std::int64_t before = cursor_ == kAfterLast ? kAfterLast : cursor_ + 1;
    auto ids = FolderMessagesBefore(*db, folderId_, before, rowCount + 1);
    LONG moved = std::min<LONG>(rowCount, static_cast<LONG>(ids.size()));
    cursor_ = static_cast<LONG>(ids.size()) > rowCount ? ids.back() : 0;
    return moved;
}

HRESULT ContentsTable::SeekRow(ULONG bookmark, LONG rowCount, LONG* rowsSought) {
    if (bookmark == BOOKMARK_BEGINNING) {
        cursor_ = 0;
    } else if (bookmark == BOOKMARK_END) {
        cursor_ = kAfterLast;
    } else if (bookmark != BOOKMARK_CURRENT) {
        return MAPI_E_INVALID_BOOKMARK;
    }
    LONG sought = 0;
    if (rowCount > 0) sought = MoveForward(rowCount);
    if (rowCount < 0) {
        sought = -MoveBack(rowCount == std::numeric_limits<LONG>::min()
                               ? std::numeric_limits<LONG>::max()
                               : -rowCount);
    }
    if (rowsSought != nullptr) *rowsSought = sought;
    return S_OK;
}

HRESULT ContentsTable::QueryPosition(ULONG* row, ULONG* numerator, ULONG* denominator) {
    if (row == nullptr || numerator == nullptr || denominator == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    auto total = static_cast<ULONG>(CountFolderMessages(*db, folderId_));
    *row = static_cast<ULONG>(CountFolderMessagesUpTo(*db, folderId_, cursor_));
    *numerator = *row;
    *denominator = total;
    return S_OK;
}

HRESULT ContentsTable::QueryRows(LONG rowCount, ULONG, LPSRowSet* rows) {
    if (rows == nullptr || rowCount <= 0) return MAPI_E_INVALID_PARAMETER;
    *rows = nullptr;
    Database* db = Db();
    if (db == nullptr) return MAPI_E_CALL_FAILED;
    std::vector<std::int64_t> ids;
    if (cursor_ != kAfterLast) {
        ids = FolderMessagesAfter(*db, folderId_, cursor_, std::min(rowCount, kMaxRowsPerQuery));
    }
    std::vector<PropMap> batch;
    batch.reserve(ids.size());
    for (std::int64_t id : ids) {
        batch.push_back(LoadMessageProps(*db, MessageLocation{id, folderId_, 0}));
    }
    HRESULT hr = BuildRowSet(batch, Columns(), rows);
    if (hr == S_OK && !ids.empty()) cursor_ = ids.back();
    return hr;
}

}  // namespace cemapi
