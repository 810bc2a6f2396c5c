// What every cell of the input table shows and whether it can be edited.
#include <algorithm>

#include "common/Decimal.h"
#include "reports/input/InputTable.h"
#include "reports/input/InputTableTemplate.h"
#include "reports/input/NumberFormat.h"

namespace ovidat::reports {

// An empty text counts as zero, while text that does not parse as a decimal counts as non-zero:
// "0.00" gives false and "abc" gives true.
bool HoldsNonZeroValue(std::string_view value)
{
    if (value.empty()) return false;
    const auto number = common::Decimal::parse(value);
    return !number || !number->isZero();
}

// A column out of range counts as hidden.
bool TInputTable::IsColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && FColumns[static_cast<std::size_t>(column)].Visible;
}

std::vector<int> TInputTable::HiddenColumns() const
{
    std::vector<int> hidden;
    for (int column = 0; column < ColumnCount(); ++column)
        if (!IsColumnVisible(column)) hidden.push_back(column);
    return hidden;
}

// Splices the table number and name into the caption format at "%d" and "%s" by hand. With a
// format like "Table %d. %s", number 3 and name X, the result is "Table 3. X". An empty number
// shows as 0.
std::string TInputTable::TableCaption() const
{
    if (!FTable || !FTable->found()) return {};
    const auto& table = FTable->table();
    const std::string_view format = kTableCaptionFormat;  // "%d" comes before "%s"
    const std::size_t number = format.find("%d");
    const std::size_t name = format.find("%s");
    std::string caption(format.substr(0, number));
    caption += std::to_string(templates::isEmpty(table.NUMBER_DTABLE) ? 0 : table.NUMBER_DTABLE);
    caption += format.substr(number + 2, name - number - 2);
    caption += table.NAME_DTABLE;
    caption += format.substr(name + 2);
    return caption;
}

std::string TInputTable::UnitLabel() const
{
    return FTable ? std::string(FTable->unitName(FTable->tableUnit())) : std::string();
}

bool TInputTable::UnitLabelVisible() const
{
    // The table unit label shows only when some graph has no unit of its own and the table unit is
    // positive.
    return FHaveGraphPrographWithoutUOM && FTable && FTable->tableUnit() > 0;
}

bool TInputTable::ValidCell(int record, int column) const
{
    return record >= 0 && record < RecordCount() && column >= 0 && column < ColumnCount();
}

const TInputRecord& TInputTable::Record(int record) const
{
    // at() throws std::out_of_range on a bad index; the public cell accessors check ValidCell
    // first.
    return FRecords.at(static_cast<std::size_t>(record));
}

// Only for value columns, since at() throws on the others. A graph's own unit wins; otherwise the
// table unit, which row priority replaces with the record's unit. With table unit 7, priority on
// and record unit 12 the cell uses 12; a reference row with unit -1 gives -1.
std::int64_t TInputTable::ComputeCellUnit(const TInputRecord& record, int column) const
{
    const TDGPRecord& graph = FGraphs.at(static_cast<std::size_t>(column - kFirstValueField));
    if (graph.IdUOM > 0) return graph.IdUOM;
    std::int64_t unit = FTable->tableUnit();
    if (FTable->priorityRow()) {
        if (record.isReferenceRow() || record.IdUOM > 0) unit = record.IdUOM;
    }
    return unit > 0 ? unit : -1;
}

// Same precedence as the unit: the graph format, then the table format without row priority. A
// reference row always uses the record format, even an empty one.
std::string TInputTable::ComputeCellFormat(const TInputRecord& record, int column) const
{
    if (column < kFirstValueField) return record.Format;
    const TDGPRecord& graph = FGraphs.at(static_cast<std::size_t>(column - kFirstValueField));
    if (!graph.Format.empty()) return graph.Format;
    if (!FTable->priorityRow()) return std::string(FTable->tableFormat());
    if (record.isReferenceRow() || !record.Format.empty()) return record.Format;
    return std::string(FTable->tableFormat());
}

bool TInputTable::IsDeadCell(int record, int column) const
{
    if (!ValidCell(record, column) || column < kFirstValueField) return false;
    const TInputRecord& r = Record(record);
    // Only reference rows pass their reference to the dead-cell lookup; all other rows pass -1.
    const std::int64_t idRef = r.isReferenceRow() ? r.IdRef : -1;
    return FTable->isDeadCell(r.IdDRow, FGraphs[static_cast<std::size_t>(column - kFirstValueField)].IdDGP, idRef);
}

// A dead cell stays editable only while it holds a non-zero value, so that value can still be
// cleared. A cell without a unit is never editable. A full-result reference position needs
// row-level full filling or an existing non-zero value.
bool TInputTable::CellRuleHolds(int record, int column, std::int64_t unit) const
{
    const TInputRecord& r = Record(record);
    const std::string& value = r.Values[static_cast<std::size_t>(column - kFirstValueField)];
    if (IsDeadCell(record, column) && !HoldsNonZeroValue(value)) return false;
    if (unit == -1) return false;
    if (!r.isReferenceRow()) return true;
    return !r.FullResult || r.FillFullResult || HoldsNonZeroValue(value);
}

// Read-only mode and invalid records block everything. Fixed rows edit only value cells. Block
// rows edit their number and name, their code only when they are reference rows, no hidden service
// column, and value cells only once the record is complete. No other record kind is editable.
bool TInputTable::ComputeEditable(int record, int column, std::int64_t unit) const
{
    const TInputRecord& r = Record(record);
    if (FReadOnly || r.Invalid) return false;
    if (r.Kind == TRecordKind::FixedRow) return column >= kFirstValueField && CellRuleHolds(record, column, unit);
    if (!r.isBlockRow()) return false;
    if (column == fldNumber || column == fldName) return true;
    if (column == fldCode) return r.isReferenceRow();
    if (column < kFirstValueField) return false;
    return IsRecordComplete(record) && CellRuleHolds(record, column, unit);
}

// Properties are computed once per record and column and cached. The cache is wiped whenever the
// record count changes; otherwise DropCellCache must be called after a record changes. Unit comes
// before editability and both before display, since each step reads the earlier ones.
TGCPropertiesRecord& TInputTable::CellProperties(int record, int column)
{
    if (FGCProperties.size() != FRecords.size()) FGCProperties.assign(FRecords.size(), {});
    auto& cache = FGCProperties[static_cast<std::size_t>(record)];
    const auto found = cache.find(column);
    if (found != cache.end()) return found->second;
    TGCPropertiesRecord properties;
    const TInputRecord& r = Record(record);
    if (column >= kFirstValueField) properties.Unit = ComputeCellUnit(r, column);
    properties.Format = ComputeCellFormat(r, column);
    properties.Editing = ComputeEditable(record, column, properties.Unit);
    properties.Display = ComputeDisplay(record, column, properties);
    return cache.emplace(column, std::move(properties)).first->second;
}

void TInputTable::DropCellCache(int record)
{
    // A negative record wraps to a huge size_t here and is ignored, like any index past the end.
    if (static_cast<std::size_t>(record) < FGCProperties.size())
        FGCProperties[static_cast<std::size_t>(record)].clear();
}

// These accessors return false, empty text or -1 for cells out of range instead of throwing.
bool TInputTable::IsCellEditable(int record, int column)
{
    if (!ValidCell(record, column)) return false;
    return CellProperties(record, column).Editing;
}

std::string TInputTable::CellFormat(int record, int column)
{
    if (!ValidCell(record, column)) return {};
    return CellProperties(record, column).Format;
}

std::int64_t TInputTable::CellUnit(int record, int column)
{
    if (!ValidCell(record, column)) return -1;
    return CellProperties(record, column).Unit;
}

std::string TInputTable::DisplayText(int record, int column)
{
    if (!ValidCell(record, column)) return {};
    return CellProperties(record, column).Display;
}

std::string TInputTable::PositionText(const TInputRecord& record, bool code) const
{
    // No reference gives empty text; a reference missing from the list shows its raw id.
    if (record.IdRef == -1) return {};
    const templates::ReferenceRecord* position = FTable->position(record.IdRefList, record.IdRef);
    if (!position) return std::to_string(record.IdRef);
    return std::string(code ? position->CODE_REF : position->NAME_REF);
}

std::string TInputTable::ComputeDisplay(int record, int column, const TGCPropertiesRecord& properties) const
{
    const TInputRecord& r = Record(record);
    if (column >= kFirstValueField)
        return DisplayCellValue(r.Values[static_cast<std::size_t>(column - kFirstValueField)], properties.Format,
                                properties.Editing);
    // The unit column shows the unit's name, while EditText gives its id.
    if (column == fldUom) return std::string(FTable->unitName(r.IdUOM));
    return EditText(record, column);
}

// The raw text of every column, hidden ones included; -1 ids show as empty text and number 0 as
// empty text.
std::string TInputTable::EditText(int record, int column) const
{
    if (!ValidCell(record, column)) return {};
    const TInputRecord& r = Record(record);
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    const auto id = [](std::int64_t value) { return value == -1 ? std::string() : std::to_string(value); };
    switch (column) {
        case fldNumber:
            return r.Number == 0 ? std::string() : std::to_string(r.Number);
        case fldName:
            return r.isReferenceRow() ? PositionText(r, false) : r.Name;
        case fldCode:
            return r.isReferenceRow() ? PositionText(r, true) : r.Code;
        case fldUom:
            return id(r.IdUOM);
        case fldIdDRow:
            return id(r.IdDRow);
        case fldIdRow:
            return id(r.IdRow);
        case fldNumberDRow:
            return std::to_string(r.NumberDRow);
        case fldTypeRow:
            return std::to_string(static_cast<int>(r.Kind));
        case fldRefList:
            return id(r.IdRefList);
        case fldRefListType:
            return std::to_string(r.RefListType);
        case fldFullResult:
            return flag(r.FullResult);
        case fldFillFullResult:
            return flag(r.FillFullResult);
        case fldInvalid:
            return flag(r.Invalid);
        case fldFormat:
            return r.Format;
        default:
            return r.Values.at(static_cast<std::size_t>(column - kFirstValueField));
    }
}

bool TInputTable::IsReferenceCell(int record, int column) const
{
    return ValidCell(record, column) && (column == fldName || column == fldCode) && Record(record).isReferenceRow();
}

// ValidCell with column 0 only checks the record range. Reference rows need a chosen reference;
// other block rows need a name and a code, and free rows also a non-zero number.
bool TInputTable::IsRecordComplete(int record) const
{
    if (!ValidCell(record, 0)) return false;
    const TInputRecord& r = Record(record);
    if (r.Kind == TRecordKind::FixedRow) return true;
    if (r.isReferenceRow()) return r.IdRef != -1;
    if (r.Name.empty() || r.Code.empty()) return false;
    return r.Kind != TRecordKind::FreeRow || r.Number != 0;
}

bool TInputTable::IsRecordEmpty(int record) const
{
    if (!ValidCell(record, 0)) return true;
    const TInputRecord& r = Record(record);
    const auto empty = [](const TInputRecord& x) {
        return std::none_of(x.Values.begin(), x.Values.end(), [](const auto& v) { return HoldsNonZeroValue(v); });
    };
    // Reference rows sharing a report row, such as the unit copies, count as empty only when every
    // record with that report row is empty.
    if (!r.isReferenceRow() || r.IdRow == -1) return empty(r);
    return std::all_of(FRecords.begin(), FRecords.end(),
                       [&](const TInputRecord& other) { return other.IdRow != r.IdRow || empty(other); });
}

std::int32_t TInputTable::BlockCounter(std::int64_t idDRowBlock) const
{
    const auto found = FSequenceOrderBlocks.find(idDRowBlock);
    return found == FSequenceOrderBlocks.end() ? 0 : found->second;
}

// Says whether two records show as one merged cell in the given column. Free rows merge only their
// code and unit columns, and only when the units match. Reference rows merge when they share a
// number and a reference and both are valid; value columns also need the same cell unit.
bool TInputTable::RecordsMerge(int first, int second, int column) const
{
    if (first < 0 || second < 0 || first >= RecordCount() || second >= RecordCount()) return false;
    const TInputRecord& a = Record(first);
    const TInputRecord& b = Record(second);
    if (a.IdDRow != b.IdDRow) return false;
    const auto freeKind = [](const TInputRecord& r) {
        return r.Kind == TRecordKind::FreeBlock || r.Kind == TRecordKind::FreeRow;
    };
    if (freeKind(a) && freeKind(b)) return (column == fldCode || column == fldUom) && a.IdUOM == b.IdUOM;
    if (!a.isReferenceRow() || !b.isReferenceRow()) return false;
    if (a.Number != b.Number || a.Invalid || b.Invalid || a.IdRef != b.IdRef) return false;
    if (column == fldUom) return a.IdUOM == b.IdUOM;
    if (column >= kFirstValueField) return ComputeCellUnit(a, column) == ComputeCellUnit(b, column);
    // The remaining columns merge only up to fldCode.
    return column <= fldCode;
}

// Grows the group both ways while neighbours merge; RecordsMerge is false past either end, so both
// loops stop.
std::pair<int, int> TInputTable::MergedGroup(int record, int column) const
{
    int first = record;
    int last = record;
    while (RecordsMerge(first - 1, first, column)) --first;
    while (RecordsMerge(last, last + 1, column)) ++last;
    return {first, last};
}

// Search order: the record holding the report row, then the template row's record with that
// reference, then its first non-header record, and finally its header. Returns -1 when nothing
// matches.
int TInputTable::FindRecord(std::int64_t idDRow, std::int64_t idRowRpt, std::int64_t idRef) const
{
    const auto find = [this](const auto& matches) {
        for (std::size_t i = 0; i < FRecords.size(); ++i)
            if (matches(FRecords[i])) return static_cast<int>(i);
        return -1;
    };
    if (idRowRpt != -1) {
        const int found = find([&](const TInputRecord& r) { return !r.isBlockHeader() && r.IdRow == idRowRpt; });
        if (found != -1) return found;
    }
    if (idDRow == -1) return -1;
    if (idRef != -1) {
        const int found =
            find([&](const TInputRecord& r) { return r.isReferenceRow() && r.IdDRow == idDRow && r.IdRef == idRef; });
        if (found != -1) return found;
    }
    const int data = find([&](const TInputRecord& r) { return !r.isBlockHeader() && r.IdDRow == idDRow; });
    return data != -1 ? data : find([&](const TInputRecord& r) { return r.IdDRow == idDRow; });
}

// Gives -1 for a graph that has no column, such as a non-leaf graph.
int TInputTable::ValueColumnOf(std::int64_t idDGP) const
{
    for (std::size_t i = 0; i < FGraphs.size(); ++i)
        if (FGraphs[i].IdDGP == idDGP) return kFirstValueField + static_cast<int>(i);
    return -1;
}

}  // namespace ovidat::reports
