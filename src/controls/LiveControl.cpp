/*
 * Keeps the control results of one report current while its cells are edited. On construction it
 * reads every formula into a FormulaPlan and splits the formulas into units: one per graph, per
 * report row or per cell, plus one automatic unit per qualifying index entry. Each unit is
 * evaluated at once while a Recorder logs the keys it read, and these keys form a map from key to
 * dependent units. SetCellValue updates the index and context, then re-evaluates only the units
 * that read a touched key and adds automatic units for new index entries. rebuildMarks then maps
 * each read key to the failing units for Failures and FailuresAt.
 */
#include "controls/LiveControl.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "controls/AutomaticControl.h"
#include "controls/FormulaControl.h"
#include "controls/ProtocolWriter.h"
#include "controls/RowFilter.h"
#include "templates/AttributeValues.h"
#include "templates/OrderGraphPrograph1.h"

namespace ovidat::controls {

// Collects the reads of one evaluation.
class LiveControl::Recorder : public IReadRecorder {
public:
    // evaluate clears keys before each unit, so the list holds the reads of a single evaluation.
    void read(const ReadKey& key) override { keys.push_back(key); }
    std::vector<ReadKey> keys;
};

namespace {

struct PairHash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const
    {
        return std::hash<std::int64_t>()(k.first) * 31u ^ std::hash<std::int64_t>()(k.second);
    }
};

}  // namespace

std::string LiveFailure::message() const
{
    std::string text = numberFormula;
    // Only a level-0 failure that carries a formula id gets the mandatory mark after its number.
    if (controlLevel == 0 && idFl != -1) text += " \"Обязательный\"";
    if (!comment.empty()) text += ": " + comment;
    text += "\n" + fString;
    // With a result label the value goes on its line as "label:   value"; otherwise the value
    // stands alone.
    if (!numberRes.empty()) text += "\n" + numberRes + ":   " + fValue;
    else text += "\n" + fValue;
    return text;
}

LiveControl::LiveControl(std::shared_ptr<const templates::TemplateDocument> templateDocument,
                         const reports::RowsTable& rows, const reports::GraphCellTable& cells,
                         std::int64_t detailingPosition, const std::optional<TControlLevelList>& activeLevels)
    : template_(std::move(templateDocument)),
      rows_(rows),
      rowsRevision_(rows.revision()),
      recorder_(std::make_unique<Recorder>())
{
    // The index must be built before the context, and the context before the evaluator, since each
    // is constructed over the previous one.
    index_.GraphCellDictPrepare(rows_, cells, *template_);
    context_ = std::make_unique<ControlContext>(*template_, rows_, index_, branches_, detailingPosition);
    evaluator_ = std::make_unique<FormulaEvaluator>(*context_);
    TFormulaList list(true);
    list.OpenDataPacket(*template_);
    // When active levels are given, they are set on the list before its formulas are read.
    if (activeLevels) list.SetActiveControlLevelList(*activeLevels);
    for (bool more = list.first(); more; more = list.next()) plans_.push_back(FormulaPlan::read(list));
    // The recorder is attached only after the plans are read, so the first logged reads are those
    // of the evaluations in buildUnits.
    context_->setRecorder(recorder_.get());
    buildUnits();
    // Marks are built once after every initial evaluation; later calls rebuild them only when a
    // result changes.
    rebuildMarks();
}

LiveControl::~LiveControl()
{
    // Detaches the recorder this object owns so the context does not keep a pointer to it.
    if (context_) context_->setRecorder(nullptr);
}

void LiveControl::buildUnits()
{
    // Automatic units come first, starting from entry 0, so their indices precede all formula
    // units.
    addAutomaticUnits(0);
    for (std::uint32_t f = 0; f < plans_.size(); ++f)
        if (!SkippedByDetailing(*context_, plans_[f])) addFormulaUnits(f);
}

void LiveControl::addAutomaticUnits(std::size_t fromEntry)
{
    const reports::TGraphCellHashTable* dict = index_.FGraphCellDict();
    if (dict == nullptr) return;
    for (std::size_t i = fromEntry; i < dict->Count(); ++i) {
        const auto& entry = dict->entries()[i];
        if (IsAutomaticallyChecked(entry.first, entry.second))
            addUnit(UnitKind::Automatic, 0, static_cast<std::int64_t>(i), -1);
    }
    // Later calls start from this count, so only entries past it are examined again.
    automaticEntries_ = dict->Count();
}

void LiveControl::addUnit(UnitKind kind, std::uint32_t formula, std::int64_t subject, std::int32_t graphNumber)
{
    Unit unit;
    unit.kind = kind;
    unit.formula = formula;
    unit.subject = subject;
    unit.graphNumber = graphNumber;
    units_.push_back(unit);
    // Each unit is evaluated as soon as it is added; addRowUnits relies on this, reading
    // evaluator_->unitFromGraph() right after each row unit.
    evaluate(static_cast<std::uint32_t>(units_.size() - 1));
}

// The units of one formula, as the control run walks them: a graph formula per graph of
// its table (filtered), a row formula per report row of its table (filtered; in a
// priority-row table a position already evaluated with units from its graphs is left
// out), a cell formula once.
void LiveControl::addFormulaUnits(std::uint32_t formula)
{
    const FormulaPlan& plan = plans_[formula];
    if (plan.formulaType == ftCell) {
        addUnit(UnitKind::Cell, formula, -1, -1);
        return;
    }
    // A row or graph formula with no object table gets no units.
    if (plan.idTable == -1) return;
    if (plan.formulaType == ftGraph) {
        templates::forEachNumberedGraph(
            context_->data(), plan.idTable, [&](const templates::DescriptionGraphPRecord& g, std::int32_t n) {
                // With no filters every graph is listed; otherwise the graph's ID_DGP must match
                // the ID_DGP of some filter record.
                const bool listed = plan.filters.empty() ||
                                    std::any_of(plan.filters.begin(), plan.filters.end(), [&](const auto& f) {
                                        return templates::idOrNone(f.ID_DGP) == g.ID_DGP;
                                    });
                if (listed) addUnit(UnitKind::Graph, formula, g.ID_DGP, n);
            });
        return;
    }
    if (plan.formulaType == ftRow) addRowUnits(formula);
}

void LiveControl::addRowUnits(std::uint32_t formula)
{
    const FormulaPlan& plan = plans_[formula];
    std::optional<RowFilter> filter;
    if (!plan.filters.empty()) filter.emplace(plan.filters, context_->data(), context_->branches());
    const auto* table = context_->table(plan.idTable);
    const bool priority = table != nullptr && table->IS_PRIORITY_ROW == 1;
    std::unordered_set<std::pair<std::int64_t, std::int64_t>, PairHash> unitFromGraph;
    for (reports::RowsTable::Position p : context_->rowsOfTable(plan.idTable)) {
        const reports::ReportRow& row = rows_[p];
        if (filter && !filter->passes(row)) continue;
        // For rows of TYPE_ROW 3 or 5, the pair (ID_DROW, ID_REF) identifies the position.
        const bool positionRow = row.TYPE_ROW == 3 || row.TYPE_ROW == 5;
        const std::pair<std::int64_t, std::int64_t> position(rowId(row.ID_DROW), rowId(row.ID_REF));
        // In a priority table, once one row of a position was evaluated with units from its
        // graphs, later rows of that position are skipped.
        if (priority && positionRow && unitFromGraph.contains(position)) continue;
        addUnit(UnitKind::Row, formula, p, -1);
        if (priority && positionRow && evaluator_->unitFromGraph()) unitFromGraph.insert(position);
    }
}

bool LiveControl::evaluate(std::uint32_t index)
{
    Unit& unit = units_[index];
    recorder_->keys.clear();
    LiveFailure failure;
    bool failed = false;
    try {
        failed = unit.kind == UnitKind::Automatic ? evaluateAutomatic(unit, failure) : evaluateFormula(unit, failure);
    } catch (const std::exception& error) {
        // The control run ends on such an error; here the unit shows it as its failure.
        failed = true;
        if (unit.kind != UnitKind::Automatic)
            describeFormula(plans_[unit.formula], failure);
        else
            failure.numberFormula = kAutomaticControlTitle;
        failure.fValue = error.what();
    }
    std::vector<std::uint32_t> reads;
    reads.reserve(recorder_->keys.size());
    // Keys become dense ids, sorted and deduplicated, because storeReads uses binary_search and
    // set_union on sorted ranges.
    for (const ReadKey& key : recorder_->keys) reads.push_back(keyId(key));
    std::sort(reads.begin(), reads.end());
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
    storeReads(index, reads);
    // The protocol place is worked out only for a failing unit.
    if (failed) failure.place = placeOf(units_[index]);
    return storeOutcome(index, failed ? std::optional<LiveFailure>(std::move(failure)) : std::nullopt);
}

// Returns whether the visible result changed: a new failure, a cleared failure, or an existing
// failure whose value, string or result label differs.
bool LiveControl::storeOutcome(std::uint32_t index, std::optional<LiveFailure> failure)
{
    const auto it = failures_.find(index);
    if (!failure) {
        if (it == failures_.end()) return false;
        failures_.erase(it);
        --failing_;
        return true;
    }
    if (it == failures_.end()) {
        failures_.emplace(index, std::move(*failure));
        ++failing_;
        return true;
    }
    const bool same = it->second.fValue == failure->fValue && it->second.fString == failure->fString &&
                      it->second.numberRes == failure->numberRes;
    // The stored failure is replaced even when its text is unchanged, so fields outside the
    // comparison, such as place, stay current.
    it->second = std::move(*failure);
    return !same;
}

void LiveControl::describeFormula(const FormulaPlan& plan, LiveFailure& failure)
{
    failure.idFl = plan.idFl;
    failure.orderNum = plan.orderNum;
    failure.controlLevel = plan.controlLevel;
    failure.numberFormula = "Контроль " + std::to_string(plan.orderNum);
    failure.comment = plan.formulaComment;
    failure.fString = plan.formulaText + ":";
}

bool LiveControl::evaluateFormula(Unit& unit, LiveFailure& failure)
{
    const FormulaPlan& plan = plans_[unit.formula];
    // The plan is loaded into the evaluator before each unit's evaluation.
    evaluator_->beginFormula(plan);
    bool applicable = false;
    std::string numberRes;
    switch (unit.kind) {
        case UnitKind::Graph:
            applicable = evaluator_->evaluateGraph(unit.subject);
            numberRes = "Гр. " + std::to_string(unit.graphNumber);
            break;
        case UnitKind::Row: {
            const auto p = static_cast<reports::RowsTable::Position>(unit.subject);
            applicable = evaluator_->evaluateRow(p);
            const auto* table = context_->table(plan.idTable);
            const bool priority = table != nullptr && table->IS_PRIORITY_ROW == 1;
            numberRes = RowNumberRes(*context_, rows_[p], priority, evaluator_->unitFromGraph());
            break;
        }
        default:
            applicable = evaluator_->evaluateCell();
            break;
    }
    // A unit fails only when the formula applies to its subject and the final value is zero; a
    // subject it does not apply to counts as passing.
    if (!applicable || !evaluator_->finalValue().isZero()) return false;
    describeFormula(plan, failure);
    failure.numberRes = std::move(numberRes);
    failure.fValue = evaluator_->renderedText();
    return true;
}

bool LiveControl::evaluateAutomatic(Unit& unit, LiveFailure& failure)
{
    const reports::TGraphCellRecord key = index_.FGraphCellDict()->entries()[static_cast<std::size_t>(unit.subject)].first;
    // The automatic check logs its reads itself: its own position cell and the block of that row
    // and graph, so an edit to either re-runs it.
    context_->noteRead({ReadKey::kPositionCell, key.IdDrow, key.IdRef, key.IdDGP});
    context_->noteRead({ReadKey::kBlock, key.IdDrow, key.IdDGP, -1});
    const AutomaticCheck check = CheckTotal(index_, key);
    if (!check.violated) return false;
    const reports::TSumChildren& value = *index_.FGraphCellDict()->find(key);
    failure.numberFormula = kAutomaticControlTitle;
    failure.controlLevel = 0;
    failure.fString = AutomaticFString(value, check.equality);
    failure.numberRes = AutomaticNumberRes(value);
    failure.fValue = AutomaticFValue(value, check);
    return true;
}

std::uint32_t LiveControl::keyId(const ReadKey& key)
{
    // A known key keeps its id; a new key takes the next dense id and an empty dependents list, so
    // keys_ and dependents_ stay indexed alike.
    const auto [it, added] = keyIds_.emplace(key, static_cast<std::uint32_t>(keys_.size()));
    if (added) {
        keys_.push_back(key);
        dependents_.emplace_back();
    }
    return it->second;
}

// A unit's reads go into the dependency map; reads it no longer makes stay there (a
// dependency too many costs an evaluation, one too few a wrong answer).
void LiveControl::storeReads(std::uint32_t index, const std::vector<std::uint32_t>& reads)
{
    Unit& unit = units_[index];
    const auto begin = reads_.begin() + unit.readsBegin;
    const auto end = begin + unit.readsCount;
    // An unchanged read set leaves the maps as they are.
    if (unit.readsCount == reads.size() && std::equal(begin, end, reads.begin())) return;
    std::vector<std::uint32_t> merged;
    // The union is computed before reads_ grows, because the insert below may reallocate and
    // invalidate begin and end; old reads {1,4} with new {2,4} give {1,2,4}.
    std::set_union(begin, end, reads.begin(), reads.end(), std::back_inserter(merged));
    for (std::uint32_t id : reads)
        if (!std::binary_search(begin, end, id)) {
            // The unit is added only to keys it did not already depend on (2 in the example), so
            // no dependents list holds it twice.
            dependents_[id].push_back(index);
            ++dependencyCount_;
        }
    // The unit's slice moves to the end of reads_; its old slice stays in the vector with no unit
    // pointing at it.
    unit.readsBegin = static_cast<std::uint32_t>(reads_.size());
    unit.readsCount = static_cast<std::uint32_t>(merged.size());
    reads_.insert(reads_.end(), merged.begin(), merged.end());
}

CheckPlace LiveControl::placeOf(const Unit& unit) const
{
    // As the control run writes it into the protocol.
    CheckPlace place;
    if (unit.kind == UnitKind::Automatic) {
        const auto& [key, value] = index_.FGraphCellDict()->entries()[static_cast<std::size_t>(unit.subject)];
        place = {value.IdDTable, key.IdDrow, key.IdRow, key.IdRef, key.IdDGP};
        return CompletePlace(*context_, place);
    }
    if (unit.kind == UnitKind::Row) {
        const reports::ReportRow& row = rows_[static_cast<reports::RowsTable::Position>(unit.subject)];
        place.idDTable = rowId(row.ID_DTABLE);
        place.idDRow = rowId(row.ID_DROW);
        place.idRowRpt = row.ID_ROWRPT;
        place.idRef = rowId(row.ID_REF);
    } else if (unit.kind == UnitKind::Graph) {
        // A graph unit's subject is the ID_DGP of its graph.
        place.idDTable = plans_[unit.formula].idTable;
        place.idDGP = unit.subject;
    }
    return CompletePlace(*context_, PlanPlace(plans_[unit.formula], place));
}

bool LiveControl::SetCellValue(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom,
                               const common::Decimal& value)
{
    // Reset first so a rejected call reports zero evaluations.
    lastEvaluations_ = 0;
    if (Stale()) return false;
    const reports::RowsTable::Position p = rows_.findRow(idRowRpt);
    if (p == reports::RowsTable::kNone) return false;
    const reports::ReportRow& row = rows_[p];
    const std::int64_t idDrow = rowId(row.ID_DROW);
    // The index and context take the new value before any re-evaluation, so the affected units
    // read it.
    index_.SetCellValue(row, idDgp, idUom, value);
    context_->cellChanged(idRowRpt, idDrow, idDgp, idUom, value);

    // The touched keys are the row's cell and the block of its template row and graph, plus the
    // position cell for rows of TYPE_ROW 3 or 5.
    std::vector<ReadKey> touched{{ReadKey::kRowCell, idRowRpt, idDgp, -1}, {ReadKey::kBlock, idDrow, idDgp, -1}};
    if (row.TYPE_ROW == 3 || row.TYPE_ROW == 5)
        touched.push_back({ReadKey::kPositionCell, idDrow, rowId(row.ID_REF), idDgp});
    // Raising stampNow_ starts a new generation, so each unit enters affected once without
    // clearing stamp_.
    if (stamp_.size() < units_.size()) stamp_.resize(units_.size(), 0);
    ++stampNow_;
    std::vector<std::uint32_t> affected;
    for (const ReadKey& key : touched) {
        const auto it = keyIds_.find(key);
        if (it == keyIds_.end()) continue;
        for (std::uint32_t u : dependents_[it->second]) {
            if (stamp_[u] == stampNow_) continue;
            stamp_[u] = stampNow_;
            affected.push_back(u);
        }
    }
    // Affected units are re-run in the order they were created.
    std::sort(affected.begin(), affected.end());
    bool changed = false;
    // evaluate stays on the left of ||, so every affected unit is evaluated even after changed
    // turns true.
    for (std::uint32_t u : affected) changed = evaluate(u) || changed;
    const std::size_t unitsBefore = units_.size();
    addAutomaticUnits(automaticEntries_);  // positions the value brought into the index
    // For example, 3 re-run units and 1 new automatic unit report 4 evaluations.
    lastEvaluations_ = affected.size() + (units_.size() - unitsBefore);
    // New units count as a change even when they pass.
    if (units_.size() != unitsBefore) changed = true;
    if (changed) {
        ++revision_;
        rebuildMarks();
    }
    return changed;
}

void LiveControl::rebuildMarks()
{
    // Only failing units are marked; each key they read points back to them.
    marks_.clear();
    for (const auto& [index, failure] : failures_) {
        const Unit& unit = units_[index];
        for (std::uint32_t i = 0; i < unit.readsCount; ++i) {
            const std::uint32_t id = reads_[unit.readsBegin + i];
            // An automatic check marks its position's own cell, not the children.
            if (unit.kind == UnitKind::Automatic && keys_[id].kind == ReadKey::kBlock) continue;
            marks_[id].push_back(index);
        }
    }
}

std::vector<LiveFailure> LiveControl::Failures() const
{
    // Automatic failures come first, ordered by table number, row code, position code, graph text
    // and unit name. Formula failures follow in formula order, and ties go by unit index.
    std::vector<std::uint32_t> order;
    order.reserve(failures_.size());
    for (const auto& item : failures_) order.push_back(item.first);
    const auto automaticKey = [&](std::uint32_t u) {
        const auto& entry = index_.FGraphCellDict()->entries()[static_cast<std::size_t>(units_[u].subject)].second;
        return std::make_tuple(entry.NumberDTable, entry.CodeDRow, entry.CodeRef, entry.NumberGraphText(),
                               entry.NameUOM);
    };
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const bool autoA = units_[a].kind == UnitKind::Automatic;
        const bool autoB = units_[b].kind == UnitKind::Automatic;
        if (autoA != autoB) return autoA;
        if (autoA) {
            const auto ka = automaticKey(a);
            const auto kb = automaticKey(b);
            if (ka != kb) return ka < kb;
            return a < b;
        }
        if (units_[a].formula != units_[b].formula) return units_[a].formula < units_[b].formula;
        return a < b;
    });
    std::vector<LiveFailure> out;
    out.reserve(order.size());
    for (std::uint32_t u : order) out.push_back(failures_.at(u));
    return out;
}

std::vector<const LiveFailure*> LiveControl::FailuresAt(std::int64_t idDrow, std::int64_t idRowRpt,
                                                        std::int64_t idRef, std::int64_t idDgp) const
{
    std::vector<std::uint32_t> units;
    const auto collect = [&](const ReadKey& key) {
        const auto id = keyIds_.find(key);
        if (id == keyIds_.end()) return;
        const auto marked = marks_.find(id->second);
        if (marked != marks_.end()) units.insert(units.end(), marked->second.begin(), marked->second.end());
    };
    // With no marks there is no failure at any cell.
    if (marks_.empty()) return {};
    // A position cell is looked up by its position when idRef is given, otherwise by report row;
    // the block key is always checked as well.
    if (idRef != -1)
        collect({ReadKey::kPositionCell, idDrow, idRef, idDgp});
    else
        collect({ReadKey::kRowCell, idRowRpt, idDgp, -1});
    collect({ReadKey::kBlock, idDrow, idDgp, -1});
    std::sort(units.begin(), units.end());
    // A unit marked through both keys is listed once.
    units.erase(std::unique(units.begin(), units.end()), units.end());
    std::vector<const LiveFailure*> out;
    for (std::uint32_t u : units) out.push_back(&failures_.at(u));
    // The stable sort orders by level, then order number, and keeps unit order between equal
    // entries.
    std::stable_sort(out.begin(), out.end(), [](const LiveFailure* a, const LiveFailure* b) {
        return std::tie(a->controlLevel, a->orderNum) < std::tie(b->controlLevel, b->orderNum);
    });
    return out;
}

}  // namespace ovidat::controls
