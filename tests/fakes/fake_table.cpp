// The fake table: rows handed out one QueryRows at a time, with the columns last set.
#include "fake_objects.h"

namespace fake {

FakeTable::FakeTable(std::string label, std::vector<PropMap> rows,
                     std::function<bool(size_t)> present)
    : Counted(std::move(label)), rows_(std::move(rows)), present_(std::move(present)) {}

HRESULT FakeTable::QueryInterface(REFIID riid, void** object) {
    return AnswerQueryInterface<IMAPITable>(this, IID_IMAPITable, riid, object);
}

HRESULT FakeTable::SetColumns(LPSPropTagArray columns, ULONG flags) {
    // When a failure is injected, the columns set earlier stay in force.
    if (HRESULT result = Enter("SetColumns " + FormatTags(columns) + " " + Hex(flags)))
        return result;
    // A null or empty array sets an empty list, which differs from never calling this: rows then
    // come without values instead of with all of theirs.
    columns_ = TagsOf(columns);
    return S_OK;
}

HRESULT FakeTable::QueryColumns(ULONG flags, LPSPropTagArray* columns) {
    *columns = nullptr;
    Enter("QueryColumns " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeTable::GetRowCount(ULONG flags, ULONG* count) {
    *count = 0;
    if (HRESULT result = Enter("GetRowCount " + Hex(flags))) return result;
    // Counts from the first row, wherever the cursor is, and asks `present_` afresh, so the number
    // can fall between calls.
    for (size_t i = 0; i < rows_.size(); ++i) *count += Present(i) ? 1 : 0;
    return S_OK;
}

HRESULT FakeTable::SeekRow(ULONG bookmark, LONG rowCount, LONG* rowsSought) {
    Enter("SeekRow " + Hex(bookmark) + " " + std::to_string(rowCount));
    if (rowsSought != nullptr) *rowsSought = 0;
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeTable::QueryPosition(ULONG* row, ULONG* numerator, ULONG* denominator) {
    Enter("QueryPosition");
    *row = *numerator = *denominator = 0;
    return MAPI_E_NO_SUPPORT;
}

// Gives at most one row, however many are asked for. Asking three rows for ten at a time takes
// four calls: one row, one, one, then an empty set. Callers must loop until the set is empty.
HRESULT FakeTable::QueryRows(LONG rowCount, ULONG flags, LPSRowSet* rows) {
    *rows = nullptr;
    // An injected failure returns before the cursor moves, so a retry gets the row that would have
    // come now.
    if (HRESULT result = Enter("QueryRows " + std::to_string(rowCount) + " " + Hex(flags)))
        return result;
    while (cursor_ < rows_.size() && !Present(cursor_)) ++cursor_;
    LPVOID set = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(sizeof(SRowSet)), &set) != S_OK)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    *rows = static_cast<LPSRowSet>(set);
    (*rows)->cRows = 0;
    // The end of the table is a success with zero rows, and the set is still allocated for the
    // caller to free.
    if (rowCount < 1 || cursor_ >= rows_.size()) return S_OK;
    const PropMap& row = rows_[cursor_++];
    std::vector<ULONG> tags = columns_ ? *columns_ : AllTagsOf(row);
    // Missing columns don't change the result of the call; they show only as PT_ERROR values. The
    // values are a buffer of their own, to be freed besides the set.
    bool allFound = true;
    (*rows)->aRow[0].ulAdrEntryPad = 0;
    (*rows)->aRow[0].cValues = static_cast<ULONG>(tags.size());
    (*rows)->aRow[0].lpProps = BuildValues(row, tags, &allFound);
    (*rows)->cRows = 1;
    return S_OK;
}

}  // namespace fake
