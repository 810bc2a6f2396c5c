#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Decimal.h"
#include "reports/GraphCellHashTable.h"
#include "reports/GraphCellTable.h"
#include "reports/RowsTable.h"
#include "templates/TemplateDocument.h"

namespace ovidat::reports {

// What the index keeps of the template while it lives (hashed lookups).
struct IndexTemplateContext;

inline constexpr const char* kPositionNotFound = "Не найдена позиция справочника.";

// A reference-block row whose position is missing from its list.
class PositionNotFoundError : public Error {
public:
    PositionNotFoundError() : Error(kPositionNotFound) {}
};

// Cell kind of a report row type: 1 -> 1 (fixed row), 2 -> 5 (free block), 3 -> 6 and
// 5 -> 7 (reference blocks), anything else 255 (never editable).
int CellKindOfRowType(int typeRow);

// One child of a position in the joined texts of a children sum.
struct TChildrenAsTextRecord {
    std::int32_t RowOrder = -1;  // NUMBER_ROW of the child's report row, -1 without one
    std::string TextCodeRef;
    std::string TextChildrenValue;
    bool Computed = false;  // the texts are an already joined sum
};

// The decimals the whole program shares: 0, 1 and the text of zero.
common::Decimal ZeroBcd();
common::Decimal OneBCD();
std::string ZeroBCDAsString();

// The graph-cell index of the open report and the operations over it. It is built from
// the report datasets and the template before a control run, stays valid while the
// report's data does not change, and is dropped (GraphCellDictUnPrepare) when data is
// modified, after the mandatory control, when a report is opened and at exit.
class GraphCellIndex {
public:
    // Lets the user interface breathe during preparation; may raise UserAbort.
    using EventPump = std::function<void()>;

    GraphCellIndex();
    ~GraphCellIndex();
    GraphCellIndex(const GraphCellIndex&) = delete;
    GraphCellIndex& operator=(const GraphCellIndex&) = delete;

    bool GraphCellDictPrepared() const { return dict_ != nullptr; }
    // Builds the index when absent: one entry per report cell with its template context,
    // plus the ancestor cells of reference-block cells. Raises PositionNotFoundError for a
    // reference-block row whose position is not in its list (the partial index stays).
    // The rows table must outlive the index.
    void GraphCellDictPrepare(const RowsTable& rows, const GraphCellTable& cells,
                              const templates::TemplateDocument& templateDocument, const EventPump& pump = {});
    void GraphCellDictUnPrepare();

    // The index; nullptr when not prepared.
    TGraphCellHashTable* FGraphCellDict() { return dict_.get(); }
    const TGraphCellHashTable* FGraphCellDict() const { return dict_.get(); }

    // SelfValue of the first entry with the template row, report row, graph and (unless
    // idUom is -1) unit; 0 when there is none or no index.
    common::Decimal GetValueGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt,
                                      std::int64_t idDrow) const;

    // A value typed into a cell of a prepared index (the live control): the cell's entry
    // takes the value (a cell the index did not hold is added with its ancestor cells, as
    // the preparation would have added it), and the kept children sums of the positions
    // above it are dropped. A cell set to zero keeps its entry with the value 0, which
    // reads and sums as an absent cell. Raises PositionNotFoundError as the preparation.
    void SetCellValue(const ReportRow& row, std::int64_t idDgp, std::int64_t idUom, const common::Decimal& value);

    // Adds the ancestor cells of a reference-block cell up the position tree, stopping at
    // an ancestor already present or, when the unit comes from the reference, at one that
    // does not allow the cell's unit. The cell kind is not consulted.
    void AddParentPositionCells(std::int64_t idTable, int cellKind, bool unitFromReference,
                                const TGraphCellRecord& key);

    // Sum of the children positions of a position's cell (computed once and kept in the
    // entry), with the children's codes and values joined for the protocol; the entries
    // are appended to `list` when given. Sum 0 and nothing else when the key is absent.
    // A sum beyond the decimal type raises DecimalError Overflow after the children's texts
    // were joined into the entry (and appended to `list`); no sum is kept then, and the
    // index stays usable for every later call.
    void SumChildrenCells(const TGraphCellRecord& key, std::vector<TChildrenAsTextRecord>* list, common::Decimal& sum);

private:
    void addChildren(const TGraphCellRecord& key, std::int64_t referenceList, std::vector<TChildrenAsTextRecord>& mine,
                     common::Decimal& sum, bool& overflow);

    std::unique_ptr<TGraphCellHashTable> dict_;
    std::unique_ptr<IndexTemplateContext> context_;
    const RowsTable* rows_ = nullptr;
    std::vector<std::int64_t> summing_;  // positions whose sums are being computed (cycle guard)
};

}  // namespace ovidat::reports
