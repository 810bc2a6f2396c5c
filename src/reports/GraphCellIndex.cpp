/*
 * Builds and queries the graph-cell index of a report. GraphCellDictPrepare walks the report rows
 * in index order and each row's cells in table order, turning every cell into a key and a value
 * drawn from the template. For reference-block rows it also adds calculated ancestor cells up the
 * position tree. IndexTemplateContext hashes the template's lookups once per preparation and lives
 * until GraphCellDictUnPrepare. SetCellValue changes or adds a cell afterwards and clears the
 * cached sums above it. SumChildrenCells computes and caches a position's children sum and its
 * joined texts, recursing through full-result children.
 */
#include "reports/GraphCellIndex.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "templates/AttributeValues.h"
#include "templates/OrderGraphPrograph1.h"

namespace ovidat::reports {
namespace {

using templates::DescriptionRowRecord;
using templates::DescriptionTableRecord;
using templates::ReferenceRecord;
using templates::TemplateDatasets;

// Two- and four-part id keys for the context's hash maps and sets.
struct Key2 {
    std::int64_t a;
    std::int64_t b;
    bool operator==(const Key2&) const = default;
};
struct Key4 {
    std::int64_t a;
    std::int64_t b;
    std::int64_t c;
    std::int64_t d;
    bool operator==(const Key4&) const = default;
};
// Both hashes chain the same mixing that FlatIndex keys use.
struct KeyHash {
    std::size_t operator()(const Key2& k) const { return combineHash(mixHash(static_cast<std::uint64_t>(k.a)), k.b); }
    std::size_t operator()(const Key4& k) const
    {
        return combineHash(combineHash(combineHash(mixHash(static_cast<std::uint64_t>(k.a)), k.b), k.c), k.d);
    }
};

// Per graph: its order number among the numbered graphs, its table and its unit, each -1 when
// unknown.
struct GraphInfo {
    std::int32_t number = -1;
    std::int64_t table = -1;
    std::int64_t unit = -1;
};

// The record at the index's first position for this id; nullptr when the id is absent.
template <class Record>
const Record* first(const std::vector<Record>& records, const templates::IdIndex& index, std::int64_t id)
{
    const auto i = index.first(id);
    return i == templates::IdIndex::kNone ? nullptr : &records[i];
}

std::string valueText(const common::Decimal& value)
{
    const std::string text = value.toString();
    // A negative value is shown as its text in parentheses.
    return value.sign() < 0 ? "(" + text + ")" : text;
}

// Wraps a code in single quotes and doubles any quote inside: It's becomes 'It''s'.
std::string quotedCode(std::string_view code)
{
    std::string quoted = "'";
    for (char c : code) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// Sorts the children by their row numbers (stable) and joins their codes and values.
void joinChildren(std::vector<TChildrenAsTextRecord>& children, TSumChildren& entry)
{
    // Stable, so children that share a row order, such as the -1 of children without a row, keep
    // the order they were listed in.
    std::stable_sort(
        children.begin(), children.end(),
        [](const TChildrenAsTextRecord& a, const TChildrenAsTextRecord& b) { return a.RowOrder < b.RowOrder; });
    entry.TextCodeRef.clear();
    entry.TextChildrenValue.clear();
    for (const TChildrenAsTextRecord& child : children) {
        if (&child != &children.front()) {
            entry.TextCodeRef += " + ";
            entry.TextChildrenValue += "   +   ";
        }
        // A computed record already carries the joined codes of a nested sum, so it is not quoted
        // again.
        entry.TextCodeRef += child.Computed ? child.TextCodeRef : quotedCode(child.TextCodeRef);
        entry.TextChildrenValue += child.TextChildrenValue;
    }
}

}  // namespace

// What the index needs of the template, hashed once per preparation.
struct IndexTemplateContext {
    // Shared with the index, whose string views point into these datasets.
    std::shared_ptr<const TemplateDatasets> data;
    std::unordered_map<std::int64_t, GraphInfo> graphs;
    std::unordered_map<Key2, std::uint32_t, KeyHash> positions;              // (list, position)
    std::unordered_map<Key2, std::vector<std::uint32_t>, KeyHash> children;  // (list, parent), ID_REF order
    std::unordered_set<Key4, KeyHash> allowedUnits;                          // (list, position, unit, 0)
    std::unordered_set<Key4, KeyHash> deadCells;                             // (table, row, graph, position)

    explicit IndexTemplateContext(std::shared_ptr<const TemplateDatasets> datasets) : data(std::move(datasets))
    {
        // Order numbers are set first; the loop below then fills in table and unit for every
        // graph, creating an entry for any graph that got no number.
        templates::forEachNumberedGraph(*data, -1, [this](const templates::DescriptionGraphPRecord& g, std::int32_t n) {
            graphs[g.ID_DGP].number = n;
        });
        for (const auto& g : data->descriptionGraphP) {
            GraphInfo& info = graphs[g.ID_DGP];
            info.table = g.ID_DTABLE;
            info.unit = templates::idOrNone(g.ID_UOM);
        }
        for (std::uint32_t i = 0; i < data->reference.size(); ++i) {
            const ReferenceRecord& r = data->reference[i];
            // emplace keeps the first record when a list holds the same position id twice.
            positions.emplace(Key2{r.ID_REFLST, r.ID_REF}, i);
            const std::int64_t parent = templates::idOrNone(r.ID_PARENT_REF);
            // Children keep the order of the reference dataset, which is the order in which
            // addChildren walks them.
            if (parent != -1) children[Key2{r.ID_REFLST, parent}].push_back(i);
        }
        // The fourth part is always 0, so that one Key4 type serves both sets.
        for (const auto& u : data->uomByReference) allowedUnits.insert(Key4{u.ID_REFLST, u.ID_REF, u.ID_UOM, 0});
        for (const auto& d : data->descriptionGraphCell)
            deadCells.insert(Key4{d.ID_DTABLE, d.ID_DROW, d.ID_DGP, templates::idOrNone(d.ID_REF)});
    }

    const ReferenceRecord* position(std::int64_t list, std::int64_t id) const
    {
        const auto it = positions.find(Key2{list, id});
        return it == positions.end() ? nullptr : &data->reference[it->second];
    }
    const std::vector<std::uint32_t>& childrenOf(std::int64_t list, std::int64_t parent) const
    {
        // A static empty vector lets the method return a reference when a parent has no children.
        static const std::vector<std::uint32_t> none;
        const auto it = children.find(Key2{list, parent});
        return it == children.end() ? none : it->second;
    }
    bool dead(std::int64_t table, std::int64_t row, std::int64_t graph, std::int64_t ref) const
    {
        return deadCells.contains(Key4{table, row, graph, ref});
    }
    bool unitAllowed(std::int64_t list, std::int64_t ref, std::int64_t unit) const
    {
        return allowedUnits.contains(Key4{list, ref, unit, 0});
    }
    const GraphInfo* graph(std::int64_t id) const
    {
        const auto it = graphs.find(id);
        return it == graphs.end() ? nullptr : &it->second;
    }
};

namespace {

// The part of an index value that depends on the report row only.
struct RowPart {
    const DescriptionTableRecord* table = nullptr;
    TSumChildren value;
    std::int64_t idTable = -1;
    bool priorityRow = false;
};

// The cells of each report row, in the table's order, through chains of positions.
class CellsByRow {
public:
    // next_ and rowIds_ are indexed by position, so they span every position, not only the live
    // ones that forEachPosition visits.
    explicit CellsByRow(const GraphCellTable& cells) : next_(cells.positionCount(), FlatIndex::kNone)
    {
        heads_.reserve(cells.size() / 4 + 16);
        rowIds_.assign(cells.positionCount(), 0);
        std::vector<GraphCellTable::Position> live;
        live.reserve(cells.size());
        cells.forEachPosition([&](GraphCellTable::Position p, const GraphCell& c) {
            live.push_back(p);
            rowIds_[p] = c.ID_ROWRPT;
        });
        // Backwards, as in buildRowIndex: the earliest position of each row ends as head. renumber
        // swaps the head in place, which works because the hash depends on the row id only.
        for (std::size_t i = live.size(); i-- > 0;) {
            const auto p = live[i];
            const std::uint64_t hash = mixHash(static_cast<std::uint64_t>(rowIds_[p]));
            const auto head = heads_.find(hash, [&](std::uint32_t q) { return rowIds_[q] == rowIds_[p]; });
            if (head == FlatIndex::kNone) {
                heads_.insert(hash, p);
            } else {
                next_[p] = head;
                heads_.renumber(hash, head, p);
            }
        }
    }

    template <class Visit>
    void forEachCell(std::int64_t rowId, Visit visit) const
    {
        auto p = heads_.find(mixHash(static_cast<std::uint64_t>(rowId)),
                             [&](std::uint32_t q) { return rowIds_[q] == rowId; });
        // Visits the row's cells in table order by following next_.
        for (; p != FlatIndex::kNone; p = next_[p]) visit(p);
    }

private:
    FlatIndex heads_;
    std::vector<std::uint32_t> next_;
    std::vector<std::int64_t> rowIds_;
};

}  // namespace

// Report row types 1, 2, 3 and 5 map to their cell kinds; any other type gives 255.
int CellKindOfRowType(int typeRow)
{
    switch (typeRow) {
        case 1:
            return 1;
        case 2:
            return 5;
        case 3:
            return 6;
        case 5:
            return 7;
        default:
            return 255;
    }
}

common::Decimal ZeroBcd()
{
    return common::Decimal();
}

common::Decimal OneBCD()
{
    return common::Decimal::fromText("1.00");
}

std::string ZeroBCDAsString()
{
    return std::string(kZeroText);
}

GraphCellIndex::GraphCellIndex() = default;
GraphCellIndex::~GraphCellIndex() = default;

// After this, GraphCellDictPrepare builds the index anew; until then the other methods return
// early or give zero.
void GraphCellIndex::GraphCellDictUnPrepare()
{
    dict_.reset();
    context_.reset();
    rows_ = nullptr;
}

namespace {

RowPart rowPart(const ReportRow& row, const TemplateDatasets& data,
                const std::function<const ReferenceRecord*(std::int64_t, std::int64_t)>& position)
{
    RowPart part;
    part.idTable = idOrMinusOne(row.ID_DTABLE);
    part.table = first(data.descriptionTable, data.tableById, row.ID_DTABLE);
    part.priorityRow = part.table != nullptr && part.table->IS_PRIORITY_ROW == 1;
    TSumChildren& v = part.value;
    v.IdDTable = part.idTable;
    v.NumberDTable = part.table != nullptr ? templates::numberOrNone(part.table->NUMBER_DTABLE) : -1;
    v.IdRefLst = idOrMinusOne(row.ID_REFLST);
    // Only reference-block rows carry a position; one not found in its list raises
    // PositionNotFoundError to the caller.
    if (row.TYPE_ROW == 3 || row.TYPE_ROW == 5) {
        const ReferenceRecord* p = position(v.IdRefLst, idOrMinusOne(row.ID_REF));
        if (p == nullptr) throw PositionNotFoundError();
        v.CodeRef = p->CODE_REF;
        v.IdParentRef = templates::idOrNone(p->ID_PARENT_REF);
        v.IsLeaf = p->ISLEAF == 1;
        v.FullTotal = p->IS_FULL_RESULT == 1;
    }
    // The template row fields stay at -1 and false when the row's template row is not found.
    if (const DescriptionRowRecord* t = first(data.descriptionRow, data.rowById, row.ID_DROW)) {
        v.CodeDRow = templates::numberOrNone(t->CODE_DROW);
        v.FillingTotals = t->IS_FILL_FULL_RESULT == 1;
    }
    return part;
}

// The unit looked up last: the cells of a row mostly share one.
class UnitLookup {
public:
    explicit UnitLookup(const TemplateDatasets& data) : data_(data) {}
    const templates::UOMRecord* find(std::int64_t id)
    {
        // A failed lookup is cached too: the same unknown id returns nullptr without a new search.
        if (id != id_) {
            id_ = id;
            unit_ = first(data_.uomList, data_.uomById, id);
        }
        return unit_;
    }

private:
    const TemplateDatasets& data_;
    std::int64_t id_ = kNull<std::int64_t>;
    const templates::UOMRecord* unit_ = nullptr;
};

// The index value of one report cell: the row's part plus what depends on graph and unit.
TSumChildren cellValue(const IndexTemplateContext& context, const RowPart& part, const GraphCell& cell,
                       const TGraphCellRecord& key, UnitLookup& units)
{
    TSumChildren value = part.value;
    if (const templates::UOMRecord* unit = units.find(cell.ID_UOM)) {
        value.CodeUOM = unit->CODE_UOM;
        value.NameUOM = unit->NAME_UOM;
    }
    const GraphInfo* graph = context.graph(cell.ID_DGP);
    value.NumberGraph = graph != nullptr ? graph->number : -1;
    // A cell is editing only when it has a unit and the template does not list it among its
    // described graph cells.
    value.Editing = cell.ID_UOM != -1 && !context.dead(part.idTable, key.IdDrow, key.IdDGP, key.IdRef);
    value.SelfValue = common::Decimal::fromText(cell.VALUE_GCELL);
    // The unit comes from the reference when the table has a priority row, unless this graph
    // belongs to the row's table and has its own unit.
    const bool graphHasUnit = graph != nullptr && graph->table == part.idTable && graph->unit != -1;
    value.UOMFromRef = part.priorityRow && !graphHasUnit;
    return value;
}

}  // namespace

void GraphCellIndex::GraphCellDictPrepare(const RowsTable& rows, const GraphCellTable& cells,
                                          const templates::TemplateDocument& templateDocument, const EventPump& pump)
{
    // Already prepared: a second call does nothing until GraphCellDictUnPrepare.
    if (dict_) return;
    dict_ = std::make_unique<TGraphCellHashTable>();
    context_ = std::make_unique<IndexTemplateContext>(templateDocument.datasets());
    rows_ = &rows;
    dict_->keepAlive(context_->data);
    // An eighth more than the cells, as room for the ancestor cells that AddParentPositionCells
    // adds.
    dict_->reserve(cells.size() + cells.size() / 8 + 16);
    const TemplateDatasets& data = *context_->data;
    const CellsByRow cellsByRow(cells);
    const auto position = [this](std::int64_t list, std::int64_t id) { return context_->position(list, id); };
    UnitLookup units(data);

    for (RowsTable::Position rp : rows.indexOrder()) {
        const ReportRow& row = rows[rp];
        std::optional<RowPart> part;  // looked up with the row's first cell
        TGraphCellRecord key;
        key.IdDrow = idOrMinusOne(row.ID_DROW);
        key.TypeDRow = isNull(row.TYPE_ROW) ? 0 : static_cast<std::uint8_t>(row.TYPE_ROW);
        key.IdRow = row.ID_ROWRPT;
        key.IdRef = idOrMinusOne(row.ID_REF);
        // The key's row fields are set once per row; each cell only changes graph and unit.
        cellsByRow.forEachCell(row.ID_ROWRPT, [&](GraphCellTable::Position cp) {
            const GraphCell cell = cells.cell(cp);
            // Because the row part is built only here, a reference row without cells never raises
            // PositionNotFoundError.
            if (!part) part = rowPart(row, data, position);
            key.IdDGP = cell.ID_DGP;
            key.IdUOM = cell.ID_UOM;
            TSumChildren value = cellValue(*context_, *part, cell, key, units);
            // Read before the value is moved into the index, since the ancestor cells need it.
            const bool unitFromReference = value.UOMFromRef;
            dict_->AddOrSetValue(key, std::move(value));
            if (key.isReferenceRow())
                AddParentPositionCells(part->idTable, CellKindOfRowType(key.TypeDRow), unitFromReference, key);
            // When a pump is given, it is called after every cell and again after every row.
            if (pump) pump();
        });
        if (pump) pump();
    }
}

void GraphCellIndex::AddParentPositionCells(std::int64_t idTable, int cellKind, bool unitFromReference,
                                            const TGraphCellRecord& key)
{
    (void)cellKind;
    if (!dict_ || !context_) return;
    // Climbs one position per pass and stops when there is no entry or no parent, when the unit
    // comes from the reference and is not allowed for the parent, or when the parent cell exists
    // already.
    TGraphCellRecord current = key;
    for (;;) {
        const TSumChildren* entry = dict_->find(current);
        if (entry == nullptr || entry->IdParentRef == -1) return;
        const std::int64_t parent = entry->IdParentRef;
        if (unitFromReference && !context_->unitAllowed(entry->IdRefLst, parent, current.IdUOM)) return;
        TGraphCellRecord parentKey = current;
        // IdRow -1 marks an added ancestor; with the type unchanged sameGraphCell ignores IdRow,
        // so a parent position that has its own report row already matches and ends the climb.
        parentKey.IdRow = -1;
        parentKey.IdRef = parent;
        if (dict_->ContainsKey(parentKey)) return;
        // Starts from the child's value, so table, template row, unit texts and graph number carry
        // over. The position fields are replaced by the parent's, or set to -1, false or empty
        // when the parent is not in the list.
        TSumChildren value = *entry;
        const ReferenceRecord* p = context_->position(entry->IdRefLst, parent);
        value.IdParentRef = p != nullptr ? templates::idOrNone(p->ID_PARENT_REF) : -1;
        value.IsLeaf = p != nullptr && p->ISLEAF == 1;
        value.FullTotal = p != nullptr && p->IS_FULL_RESULT == 1;
        value.CodeRef = p != nullptr ? p->CODE_REF : std::string_view();
        value.UOMFromRef = unitFromReference;
        value.Editing = current.IdUOM != -1 && !context_->dead(idTable, current.IdDrow, current.IdDGP, parent);
        // Marked calculated with no own value, so SetCellValue treats it as a new cell and sums
        // read its children.
        value.Calculated = true;
        value.SelfValue = common::Decimal();
        dict_->AddOrSetValue(parentKey, std::move(value));
        current = parentKey;
    }
}

void GraphCellIndex::SetCellValue(const ReportRow& row, std::int64_t idDgp, std::int64_t idUom,
                                  const common::Decimal& value)
{
    if (!dict_ || !context_) return;
    TGraphCellRecord key;
    key.IdDrow = idOrMinusOne(row.ID_DROW);
    key.TypeDRow = isNull(row.TYPE_ROW) ? 0 : static_cast<std::uint8_t>(row.TYPE_ROW);
    key.IdRow = row.ID_ROWRPT;
    key.IdRef = idOrMinusOne(row.ID_REF);
    key.IdDGP = idDgp;
    key.IdUOM = idUom;
    TSumChildren* entry = dict_->find(key);
    // A cell of the report itself only takes the new value; its other fields stay as prepared.
    if (entry != nullptr && !entry->Calculated) {
        entry->SelfValue = value;
    } else {
        // A new cell, or one that stood only as an ancestor of others: as the preparation.
        const auto position = [this](std::int64_t list, std::int64_t id) { return context_->position(list, id); };
        const RowPart part = rowPart(row, *context_->data, position);
        UnitLookup units(*context_->data);
        const std::string text = value.toString();
        // The value passes through its text, as a prepared cell's does from VALUE_GCELL.
        const GraphCell cell{row.ID_ROWRPT, idDgp, idUom, {}, text};
        TSumChildren fresh = cellValue(*context_, part, cell, key, units);
        const bool unitFromReference = fresh.UOMFromRef;
        // Replacing a calculated ancestor keeps its stored key with IdRow -1, but the value
        // becomes an ordinary cell's.
        dict_->AddOrSetValue(key, std::move(fresh));
        if (key.isReferenceRow())
            AddParentPositionCells(part.idTable, CellKindOfRowType(key.TypeDRow), unitFromReference, key);
    }
    if (!key.isReferenceRow()) return;
    // The sums kept above the cell no longer hold (bounded: a damaged tree may loop).
    std::size_t steps = dict_->Count();
    // The cell's own sum stays. Each ancestor, keyed with IdRow -1, gets ComputedSum cleared so
    // that its next SumChildrenCells recomputes it. The walk is capped at the entry count.
    for (TSumChildren* current = dict_->find(key); current != nullptr && current->IdParentRef != -1 && steps-- > 0;) {
        key.IdRef = current->IdParentRef;
        key.IdRow = -1;
        current = dict_->find(key);
        if (current != nullptr) current->ComputedSum = false;
    }
}

common::Decimal GraphCellIndex::GetValueGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt,
                                                  std::int64_t idDrow) const
{
    if (!dict_) return common::Decimal();
    // The earliest-added cell of this template row, report row and graph; an idUom of -1 takes any
    // unit. Zero when unprepared or not found.
    const TSumChildren* entry = dict_->findFirst(idDrow, idRowRpt, idDgp, idUom);
    return entry != nullptr ? entry->SelfValue : common::Decimal();
}

void GraphCellIndex::SumChildrenCells(const TGraphCellRecord& key, std::vector<TChildrenAsTextRecord>* list,
                                      common::Decimal& sum)
{
    sum = common::Decimal();
    TSumChildren* entry = dict_ ? dict_->find(key) : nullptr;
    if (entry == nullptr || rows_ == nullptr) return;
    // A cached sum is passed on as one computed record with row order -1 that carries the joined
    // texts.
    if (entry->ComputedSum) {
        sum = entry->ChildrenValue;
        if (list != nullptr) list->push_back({-1, entry->TextCodeRef, entry->TextChildrenValue, true});
        return;
    }
    std::vector<TChildrenAsTextRecord> mine;
    bool overflow = false;
    // summing_ holds the positions being summed, so that addChildren does not recurse into one of
    // them again; it is popped on every way out.
    summing_.push_back(key.IdRef);
    try {
        addChildren(key, entry->IdRefLst, mine, sum, overflow);
    } catch (...) {
        summing_.pop_back();
        throw;
    }
    summing_.pop_back();
    // Looked up again after the walk, before its texts and sum are written.
    entry = dict_->find(key);
    // Example: children B (row number 10, value 1) and A (row number 20, value 2), both with rows,
    // give TextCodeRef 'B' + 'A' and a sum of 3.
    joinChildren(mine, *entry);
    if (list != nullptr) list->insert(list->end(), mine.begin(), mine.end());
    if (overflow) {
        // The texts stay for the protocol; no sum is kept, so every reader meets the overflow.
        sum = common::Decimal();
        throw common::DecimalError::overflow();
    }
    // Only a sum reached without overflow is cached.
    entry->ChildrenValue = sum;
    entry->ComputedSum = true;
}

// The children of one position into `mine` and `sum`. An overflow of the sum (here or in
// a child's own sum) sets `overflow` and the walk goes on, so that every child is listed.
void GraphCellIndex::addChildren(const TGraphCellRecord& key, std::int64_t referenceList,
                                 std::vector<TChildrenAsTextRecord>& mine, common::Decimal& sum, bool& overflow)
{
    // Catches only an overflow and records it; any other DecimalError, or any other exception,
    // passes through.
    const auto guarded = [&](const auto& step) {
        try {
            step();
        } catch (const common::DecimalError& error) {
            if (error.kind() != common::DecimalError::Kind::Overflow) throw;
            overflow = true;
        }
    };
    // Children come in reference dataset order; joinChildren's sort settles their listed order.
    for (std::uint32_t ci : context_->childrenOf(referenceList, key.IdRef)) {
        const ReferenceRecord& child = context_->data->reference[ci];
        TGraphCellRecord childKey = key;
        childKey.IdRef = child.ID_REF;
        const TSumChildren* childEntry = dict_->find(childKey);
        const bool inProgress = std::find(summing_.begin(), summing_.end(), child.ID_REF) != summing_.end();
        // A non-leaf, full-result child whose own value is zero and which is not already being
        // summed contributes its own children sum. Its list records join this one's.
        if (child.ISLEAF != 1 && child.IS_FULL_RESULT == 1 && childEntry != nullptr && childEntry->SelfValue.isZero() &&
            !inProgress) {
            common::Decimal childSum;
            guarded([&] { SumChildrenCells(childKey, &mine, childSum); });
            // After an overflow nothing more is added, but every child is still listed.
            if (!overflow) guarded([&] { sum += childSum; });
            continue;
        }
        // A child position with no report row under this template row is listed with a zero text
        // and adds nothing.
        const RowsTable::Position rp = rows_->locate(key.IdDrow, child.ID_REF);
        if (rp == RowsTable::kNone) {
            mine.push_back({-1, std::string(child.CODE_REF), ZeroBCDAsString(), false});
            continue;
        }
        // A child that has a row but no index entry adds zero.
        const common::Decimal value = childEntry != nullptr ? childEntry->SelfValue : common::Decimal();
        if (!overflow) guarded([&] { sum += value; });
        const std::int32_t number = (*rows_)[rp].NUMBER_ROW;
        // A row without a number orders like a child without a row.
        mine.push_back({isNull(number) ? -1 : number, std::string(child.CODE_REF), valueText(value), false});
    }
}

}  // namespace ovidat::reports
