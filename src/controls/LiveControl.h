#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/Decimal.h"
#include "controls/CheckPlace.h"
#include "controls/ControlContext.h"
#include "controls/FormulaEvaluator.h"
#include "controls/FormulaList.h"
#include "controls/FormulaPlan.h"
#include "controls/ReferenceBranchCache.h"
#include "reports/GraphCellIndex.h"
#include "reports/GraphCellTable.h"
#include "reports/RowsTable.h"
#include "templates/TemplateDocument.h"

namespace ovidat::controls {

// One current failure: a violated formula on one graph, row or once, or a violated
// automatic check of a position; the texts are those of the protocol entry.
struct LiveFailure {
    std::int64_t idFl = -1;  // -1 for an automatic check
    std::int32_t orderNum = -1;
    std::int32_t controlLevel = 0;
    std::string numberFormula;  // "Контроль 3" or "Автоматический контроль:"
    std::string comment;        // FORMULA_COMMENT
    std::string fString;        // the check as the protocol heads it
    std::string numberRes;      // where ("Гр. 2", "Стр. 100", empty for a cell formula)
    std::string fValue;         // the check with the values
    CheckPlace place;           // where to go: the first cell the check read

    // The text a marked cell shows as its tooltip and the panel as its message.
    std::string message() const;
};

// The control while typing. Built once over a report and its template: every check of a
// control run (the automatic checks and the formulas of level 0 and of the given levels)
// is evaluated once as a unit (a formula on one graph, on one report row, or once; an
// automatic check on one position's cell), and every unit's reads of report data go into
// a dependency map from cells, positions and blocks to units. A typed value then updates
// the report's cells held here and re-evaluates only the units that read that cell. The
// control run stays the authority; for the same data both find the same violations.
//
// The rows table is read, not copied: when its revision changes (rows added, removed or
// changed) the control is stale and must be built again over the datasets.
class LiveControl {
public:
    // Raises what preparing the index raises (a position missing from its list).
    LiveControl(std::shared_ptr<const templates::TemplateDocument> templateDocument, const reports::RowsTable& rows,
                const reports::GraphCellTable& cells, std::int64_t detailingPosition,
                const std::optional<TControlLevelList>& activeLevels);
    ~LiveControl();
    LiveControl(const LiveControl&) = delete;
    LiveControl& operator=(const LiveControl&) = delete;

    // The rows table changed since the control was built.
    bool Stale() const { return rows_.revision() != rowsRevision_; }

    // A value typed into the cell (report row, graph, cell unit); zero clears it. Answers
    // whether the set of failures changed. Nothing happens when stale or when the row is
    // not in the rows table.
    bool SetCellValue(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom, const common::Decimal& value);

    // The current failures: automatic checks first, then the formulas in ORDER_NUM order,
    // each in the order of the control run.
    std::vector<LiveFailure> Failures() const;
    std::size_t FailureCount() const { return failing_; }
    // Grows whenever the set of failures changes.
    std::uint64_t Revision() const { return revision_; }

    // The failures whose check read this cell: of a report row (fixed and free rows), of a
    // reference position (idRef not -1), by template row and graph; most severe first.
    std::vector<const LiveFailure*> FailuresAt(std::int64_t idDrow, std::int64_t idRowRpt, std::int64_t idRef,
                                               std::int64_t idDgp) const;

    // Figures: units, dependency entries, units evaluated by the last change.
    std::size_t UnitCount() const { return units_.size(); }
    std::size_t DependencyCount() const { return dependencyCount_; }
    std::size_t LastEvaluations() const { return lastEvaluations_; }

private:
    enum class UnitKind : std::uint8_t { Automatic, Graph, Row, Cell };
    struct Unit {
        UnitKind kind = UnitKind::Cell;
        std::uint32_t formula = 0;      // index into plans_ (automatic: unused)
        std::int64_t subject = -1;      // graph id / rows position / dict entry index
        std::int32_t graphNumber = -1;  // graph formulas: order number of the graph
        std::uint32_t readsBegin = 0;   // into reads_
        std::uint32_t readsCount = 0;
    };
    class Recorder;

    void buildUnits();
    void addAutomaticUnits(std::size_t fromEntry);
    void addFormulaUnits(std::uint32_t formula);
    void addRowUnits(std::uint32_t formula);
    void addUnit(UnitKind kind, std::uint32_t formula, std::int64_t subject, std::int32_t graphNumber);
    // Evaluates a unit, records its reads and its failure; true when its outcome changed.
    bool evaluate(std::uint32_t unit);
    bool evaluateFormula(Unit& unit, LiveFailure& failure);
    bool evaluateAutomatic(Unit& unit, LiveFailure& failure);
    static void describeFormula(const FormulaPlan& plan, LiveFailure& failure);
    // The unit's failure (nothing: it holds); true when the set of failures changed.
    bool storeOutcome(std::uint32_t index, std::optional<LiveFailure> failure);
    void storeReads(std::uint32_t unit, const std::vector<std::uint32_t>& reads);
    std::uint32_t keyId(const ReadKey& key);
    CheckPlace placeOf(const Unit& unit) const;
    void rebuildMarks();

    std::shared_ptr<const templates::TemplateDocument> template_;
    const reports::RowsTable& rows_;
    std::uint64_t rowsRevision_ = 0;
    reports::GraphCellIndex index_;
    ReferenceBranchCache branches_;
    std::unique_ptr<ControlContext> context_;
    std::unique_ptr<FormulaEvaluator> evaluator_;
    std::unique_ptr<Recorder> recorder_;
    std::vector<FormulaPlan> plans_;
    std::vector<Unit> units_;
    std::vector<std::uint32_t> reads_;  // key ids of every unit's reads
    std::unordered_map<ReadKey, std::uint32_t, ReadKeyHash> keyIds_;
    std::vector<ReadKey> keys_;
    std::vector<std::vector<std::uint32_t>> dependents_;  // per key id: units
    std::unordered_map<std::uint32_t, LiveFailure> failures_;  // failing units
    std::vector<std::uint32_t> stamp_;                          // per unit: last change that took it
    std::uint32_t stampNow_ = 0;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> marks_;  // key id -> failing units
    std::size_t failing_ = 0;
    std::size_t dependencyCount_ = 0;
    std::size_t lastEvaluations_ = 0;
    std::size_t automaticEntries_ = 0;  // dict entries looked at for automatic checks
    std::uint64_t revision_ = 0;
};

}  // namespace ovidat::controls
