// The two kinds of table the store hands out: a snapshot table over rows known when it was
// made (the stores table, a message's recipients, a folder's empty hierarchy), and a folder's
// live contents table, which walks the folder by message number.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mapi_object.h"
#include "prop_values.h"

namespace cemapi {

class Database;

// The columns shared by every table: SetColumns, QueryColumns.
class TableBase : public MapiObject<IMAPITable> {
  public:
    HRESULT SetColumns(LPSPropTagArray columns, ULONG flags) override;
    HRESULT QueryColumns(ULONG flags, LPSPropTagArray* columns) override;

  protected:
    explicit TableBase(std::vector<ULONG> defaultColumns);
    bool Answers(REFIID riid) const override;
    virtual void ColumnsChanged() {}
    // Empty: each row's own properties.
    const std::vector<ULONG>& Columns() const { return columns_; }
    virtual std::vector<ULONG> AllColumns() const = 0;

  private:
    std::vector<ULONG> columns_;
};

class SnapshotTable final : public TableBase {
  public:
    // With no default columns, a row answers every property it has.
    SnapshotTable(std::vector<PropMap> rows, std::vector<ULONG> defaultColumns);

    HRESULT GetRowCount(ULONG flags, ULONG* count) override;
    HRESULT SeekRow(ULONG bookmark, LONG rowCount, LONG* rowsSought) override;
    HRESULT QueryPosition(ULONG* row, ULONG* numerator, ULONG* denominator) override;
    HRESULT QueryRows(LONG rowCount, ULONG flags, LPSRowSet* rows) override;

  private:
    std::vector<ULONG> AllColumns() const override;

    std::vector<PropMap> rows_;
    std::size_t position_ = 0;
};

// Rows are the folder's messages in the order of their numbers. The position is the number of
// the last row read, so rows deleted behind it, or the row just read, never make the walk skip
// or repeat a message. Rows are read ahead: a window of the next rows, with only the table's
// columns, fetched in one statement and served while no write to the folder's messages has
// begun since (the device's shared folder counters tell); such a write by anyone, this process
// included, makes the next QueryRows fetch afresh from the position, so a row deleted ahead is
// not served and a row added ahead is. The last few windows of flags a thread read are kept for
// the next table that walks the same folder from the same place, on the same terms.
class ContentsTable final : public TableBase {
  public:
    explicit ContentsTable(std::int64_t folderId);

    HRESULT GetRowCount(ULONG flags, ULONG* count) override;
    HRESULT SeekRow(ULONG bookmark, LONG rowCount, LONG* rowsSought) override;
    HRESULT QueryPosition(ULONG* row, ULONG* numerator, ULONG* denominator) override;
    HRESULT QueryRows(LONG rowCount, ULONG flags, LPSRowSet* rows) override;

  private:
    struct AheadRow {
        std::int64_t id = 0;
        PropMap props;                      // the table's columns only
        std::optional<std::int64_t> flags;  // instead, when the flags are the only column
    };

    std::vector<ULONG> AllColumns() const override;
    void ColumnsChanged() override { DropAhead(); }
    // The rows stepped over; nothing (and the cursor kept) when the store fails the read.
    std::optional<LONG> MoveForward(LONG rowCount);
    std::optional<LONG> MoveBack(LONG rowCount);
    void DropAhead();
    // True while the window (empty or not) was read under the folder's stamp as it is now.
    bool AheadIsCurrent() const;
    bool FetchAhead(Database& db, std::int64_t after, LONG wanted);
    bool ReuseFlagsWindow(const Database& db, std::int64_t after, LONG limit, std::uint64_t stamp);
    void KeepFlagsWindow(const Database& db, std::int64_t after, LONG limit);
    bool FetchFlagsAhead(Database& db, std::int64_t after, LONG limit);
    bool FetchColumnsAhead(Database& db, std::int64_t after, LONG limit);

    std::int64_t folderId_;
    std::int64_t cursor_ = 0;  // number of the last message read; 0 before the first
    std::vector<AheadRow> ahead_;
    std::size_t next_ = 0;                     // the first row of ahead_ not served yet
    std::size_t flagsWindowsKept_ = 0;         // of this table's, taken from or left for others
    bool aheadReachedEnd_ = false;             // the fetch found no rows after the window
    std::optional<std::uint64_t> aheadStamp_;  // the folder write counter it was read under
    std::vector<std::optional<std::int64_t>> servedFlags_;  // QueryRows' rows, kept for reuse
};

// The columns of a contents table before SetColumns.
const std::vector<ULONG>& DefaultMessageColumns();

}  // namespace cemapi
