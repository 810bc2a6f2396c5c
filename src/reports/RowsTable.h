#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reports/FlatIndex.h"
#include "reports/ReportFields.h"

namespace ovidat::reports {

// One report row. Integer fields hold kNull<T> for NULL; FORMAT_UOM and NAME_UOM are
// derived from the template and empty when unknown.
struct ReportRow {
    std::int64_t ID_ROWRPT = -1;  // -1: a row that is not stored
    std::int64_t ID_DROW = kNull<std::int64_t>;
    std::int32_t CODE_DROW = kNull<std::int32_t>;  // from the template
    std::int32_t NUMBER_ROW = kNull<std::int32_t>;
    std::optional<std::string> VALUE_FREE_ROW;
    std::int64_t ID_REF = kNull<std::int64_t>;
    std::int64_t ID_UOM = kNull<std::int64_t>;
    std::string FORMAT_UOM;  // from the template
    std::int64_t ID_REFLST = kNull<std::int64_t>;
    std::int64_t ID_DTABLE = kNull<std::int64_t>;
    std::int16_t TYPE_ROW = kNull<std::int16_t>;
    std::string NAME_UOM;  // from the template

    bool operator==(const ReportRow&) const = default;
};

// The report rows of the open report (dataset RowsTable). Records keep the order
// in which they were appended; the index order (CODE_DROW, NUMBER_ROW, then
// NAME_UOM without regard to case; NULL first; equal keys in append order) is
// what readers walk. Several rows may share one ID_ROWRPT: the rows of one
// reference position split by units of measure.
class RowsTable {
public:
    using Position = std::uint32_t;
    static constexpr Position kNone = FlatIndex::kNone;

    bool active() const { return active_; }
    void open() { active_ = true; }
    void close();
    // Removes every record (the dataset stays open).
    void clear();

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Record by its position in append order; positions shift when a record is removed.
    const ReportRow& operator[](Position position) const { return records_[position]; }

    // Appends a record (post of a new record); returns its position.
    Position append(ReportRow row);
    // Replaces a record (post of an edit).
    void update(Position position, ReportRow row);
    void remove(Position position);

    // Record positions in index order.
    std::span<const Position> indexOrder() const;

    // The first record in index order with the template row and position (ID_REF), kNone when none.
    Position locate(std::int64_t idDrow, std::int64_t idRef) const;
    // True when some record belongs to the template row.
    bool hasTemplateRow(std::int64_t idDrow) const;
    // The first record (append order) with this ID_ROWRPT, kNone when none.
    Position findRow(std::int64_t idRowRpt) const;

    // Grows whenever a record is added, removed or changed (positions may have moved):
    // a reader that keeps positions knows when they are stale.
    std::uint64_t revision() const { return revision_; }

    // Case-insensitive order of unit names as the index sorts them (Cyrillic and Latin letters).
    static int compareNames(std::string_view a, std::string_view b);

private:
    void invalidate()
    {
        indexed_ = false;
        ++revision_;
    }
    void buildIndexes() const;

    std::vector<ReportRow> records_;
    bool active_ = true;
    std::uint64_t revision_ = 0;

    mutable bool indexed_ = false;
    mutable std::vector<Position> order_;
    mutable FlatIndex byRowAndPosition_;  // (ID_DROW, ID_REF), first in index order
    mutable FlatIndex byRowId_;           // ID_ROWRPT, first in append order
    mutable FlatIndex byTemplateRow_;     // ID_DROW
};

}  // namespace ovidat::reports
