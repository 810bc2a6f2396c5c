#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/Decimal.h"
#include "controls/ReferenceBranchCache.h"
#include "reports/GraphCellIndex.h"
#include "reports/RowsTable.h"
#include "templates/TemplateDocument.h"

namespace ovidat::controls {

// A piece of report data an evaluation read: one cell of a report row (fixed and free
// rows), the cell of a reference position, or any cell of a template row's block in a
// graph (block sums, children sums). The live control keys its dependency map by it.
struct ReadKey {
    enum Kind : std::uint8_t { kRowCell, kPositionCell, kBlock };
    Kind kind = kRowCell;
    std::int64_t a = -1;  // ID_ROWRPT / ID_DROW / ID_DROW
    std::int64_t b = -1;  // ID_DGP / ID_REF / ID_DGP
    std::int64_t c = -1;  // - / ID_DGP / -
    bool operator==(const ReadKey&) const = default;
};
struct ReadKeyHash {
    std::size_t operator()(const ReadKey& k) const;
};

// Told of every read of report data while set (the live control records dependencies).
class IReadRecorder {
public:
    virtual ~IReadRecorder() = default;
    virtual void read(const ReadKey& key) = 0;
};

// What a control run reads of the template and the report, hashed once per run: tables,
// template rows, graph units, reference positions, the report rows per template row and
// per table, and the sums of whole blocks already computed.
class ControlContext {
public:
    // The index must be prepared over `rows`; both must outlive the context.
    ControlContext(const templates::TemplateDocument& templateDocument, const reports::RowsTable& rows,
                   reports::GraphCellIndex& index, ReferenceBranchCache& branches, std::int64_t detailingPosition);

    const templates::TemplateDatasets& data() const { return *data_; }
    const reports::RowsTable& rows() const { return rows_; }
    reports::GraphCellIndex& index() { return index_; }
    ReferenceBranchCache& branches() { return branches_; }
    // ID_REF of the report's detailing position, -1 without one.
    std::int64_t detailingPosition() const { return detailingPosition_; }

    const templates::DescriptionTableRecord* table(std::int64_t idTable) const;
    const templates::DescriptionRowRecord* templateRow(std::int64_t idRow) const;
    // The graph's own unit of measure, -1 when it has none.
    std::int64_t graphUnit(std::int64_t idGraph) const;
    const templates::ReferenceRecord* position(std::int64_t idRefLst, std::int64_t idRef) const;

    // Report rows (positions in the rows table) of a template row / of a table, in index order.
    const std::vector<reports::RowsTable::Position>& rowsOfTemplateRow(std::int64_t idRow) const;
    const std::vector<reports::RowsTable::Position>& rowsOfTable(std::int64_t idTable) const;

    // A sum over the rows of a block, remembered for the run (values do not change meanwhile).
    struct BlockSum {
        bool applicable = true;
        common::Decimal value;
    };
    struct BlockSumKey {
        std::int64_t row;
        std::int64_t graph;
        std::int64_t unitSource;  // the formula's table or the fixed unit
        int mode;
        bool operator==(const BlockSumKey&) const = default;
    };
    const BlockSum* findBlockSum(const BlockSumKey& key) const;
    void storeBlockSum(const BlockSumKey& key, BlockSum sum);

    // The own value of a report row's cell as GraphCellIndex::GetValueGraphCell reads it: the
    // first index entry of the template row, the report row and the graph and, unless the
    // unit is -1, the unit; 0 when there is none. Kept per report row for the run.
    common::Decimal cellValue(reports::RowsTable::Position row, std::int64_t idUom, std::int64_t idDgp,
                              std::int64_t idDrow) const;

    // The value of a reference position's cell: its own value or, for a position of complete
    // total (when asked), the sum of its children; 0 when the index has no such cell.
    common::Decimal positionValue(const reports::TGraphCellRecord& key, bool childrenWhenFullTotal,
                                  bool onlyWhenOwnIsZero);
    // The same for a key of the report row at `row` (a row formula's own cell): the entry
    // is taken from what the run kept for the row's cells when the key is one of them.
    common::Decimal positionValue(const reports::TGraphCellRecord& key, bool childrenWhenFullTotal,
                                  bool onlyWhenOwnIsZero, reports::RowsTable::Position row);

    // Reads are told to the recorder (nullptr: none). A paused recorder hears nothing: a
    // block sum records the block once instead of each of its cells.
    void setRecorder(IReadRecorder* recorder) { recorder_ = recorder; }
    bool recording() const { return recorder_ != nullptr && pause_ == 0; }
    void noteRead(const ReadKey& key) const
    {
        if (recording()) recorder_->read(key);
    }
    void pauseRecording() { ++pause_; }
    void resumeRecording() { --pause_; }

    // A value typed into a cell after the context was made (the index took it already):
    // the context's own copy follows, and the block sums over the cell's template row and
    // graph are forgotten.
    void cellChanged(std::int64_t idRowRpt, std::int64_t idDrow, std::int64_t idDgp, std::int64_t idUom,
                     const common::Decimal& value);

private:
    struct CompactCell {
        std::int64_t idRow;
        std::int64_t idDrow;
        std::int64_t idDgp;
        std::int64_t idUom;
        common::Decimal value;
    };
    // A cell of a reference-block row with the index entry that a lookup of its key (any
    // report row) finds, looked up once for the run.
    struct ReferenceCell {
        std::int64_t idDrow;
        std::int64_t idDgp;
        std::int64_t idRef;
        std::int64_t idUom;
        const reports::TSumChildren* entry;  // never null: the cell's own entry at least
        common::Decimal self;                // the entry's own value and kind, at hand
        bool fullTotal;
        std::uint8_t type;
    };
    void collectCells();
    common::Decimal entryValue(const reports::TSumChildren* entry, const reports::TGraphCellRecord& key,
                               bool childrenWhenFullTotal, bool onlyWhenOwnIsZero);

    struct KeyHash {
        std::size_t operator()(const BlockSumKey& k) const;
    };
    struct PairHash {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const;
    };

    std::shared_ptr<const templates::TemplateDatasets> data_;
    const reports::RowsTable& rows_;
    reports::GraphCellIndex& index_;
    ReferenceBranchCache& branches_;
    std::int64_t detailingPosition_;
    std::unordered_map<std::int64_t, std::int64_t> graphUnits_;
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::uint32_t, PairHash> positions_;
    std::unordered_map<std::int64_t, std::vector<reports::RowsTable::Position>> rowsByTemplateRow_;
    std::unordered_map<std::int64_t, std::vector<reports::RowsTable::Position>> rowsByTable_;
    std::unordered_map<BlockSumKey, BlockSum, KeyHash> blockSums_;
    std::vector<CompactCell> cells_;                                 // by report row, then index order
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rowCells_;  // per rows-table position
    std::vector<ReferenceCell> referenceCells_;                      // by report row, then index order
    std::vector<std::pair<std::uint32_t, std::uint32_t>> referenceRowCells_;  // per rows-table position
    std::vector<bool> rowFromIndex_;  // per rows-table position: a cell was added, read the index
    IReadRecorder* recorder_ = nullptr;
    int pause_ = 0;
};

// An identifier of a report row field as readers see it: -1 for NULL and values below 1.
std::int64_t rowId(std::int64_t value);

}  // namespace ovidat::controls
