// Posting edits: values, free-row names, reference positions and row numbers.
#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "platform/UserInteraction.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"
#include "reports/input/InputTableTemplate.h"
#include "reports/input/NumberFormat.h"

namespace ovidat::reports {

bool HoldsNonZeroValue(std::string_view value);

namespace {

// Longest name of a free block row (VALUE_FREE_ROW), in characters.
constexpr std::size_t kFreeRowNameLength = 1000;

// The name cut to kFreeRowNameLength characters (UTF-8), never inside a character.
std::string truncatedName(const std::string& text)
{
    // Only lead bytes are counted; continuation bytes (10xxxxxx) are skipped. When the 1001st
    // character starts at byte i, the text is cut before i, so a 2000-byte text of 1000 two-byte
    // characters is kept whole.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > kFreeRowNameLength) return text.substr(0, i);
    }
    return text;
}

std::string numberRangeMessage(std::int32_t counter)
{
    // The first "%d" in the message template is replaced with the counter.
    std::string message = kNumberOutOfRange;
    message.replace(message.find("%d"), 2, std::to_string(counter));
    return message;
}

}  // namespace

// Linear scan; -1 when no record carries the uid. Callers use it to find a record again after a
// resort.
int TInputTable::IndexOfUid(std::uint64_t uid) const
{
    for (std::size_t i = 0; i < FRecords.size(); ++i)
        if (FRecords[i].Uid == uid) return static_cast<int>(i);
    return -1;
}

std::int64_t TInputTable::FindPositionByText(int record, int column, const std::string& text) const
{
    const TInputRecord& r = Record(record);
    const auto list = FData->referencesByList.find(r.IdRefList);
    if (list == FData->referencesByList.end()) return -1;
    for (std::uint32_t index : list->second) {
        const auto& position = FData->reference[index];
        // The code column is matched against CODE_REF and every other column against NAME_REF; the
        // first position in list order wins, and an unknown list or no match gives -1.
        if ((column == fldCode ? position.CODE_REF : position.NAME_REF) == text) return position.ID_REF;
    }
    return -1;
}

bool TInputTable::PositionUsedElsewhere(int record, std::int64_t idRef) const
{
    const TInputRecord& r = Record(record);
    return std::any_of(FRecords.begin(), FRecords.end(), [&](const TInputRecord& other) {
        // Rows with the same number belong to the same position group, so they never count as a
        // duplicate.
        return other.isReferenceRow() && other.IdDRow == r.IdDRow && other.Number != r.Number && other.IdRef == idRef;
    });
}

std::string TInputTable::ValidateReference(int record, std::int64_t idRef, bool textGiven) const
{
    const TInputRecord& r = Record(record);
    // `textGiven` separates a cleared cell (allowed only on an empty record) from typed text that
    // matched no position (idRef -1, reported as not in the reference). The checks run in this
    // order, and an empty string means accepted.
    if (idRef == -1 && !textGiven) return IsRecordEmpty(record) ? std::string() : std::string(kStubRequired);
    const templates::ReferenceRecord* position = idRef == -1 ? nullptr : FTable->position(r.IdRefList, idRef);
    if (!position) return kValueNotInReference;
    if (position->IS_FULL_RESULT == 1 && !r.FillFullResult) return kFullResultNotAllowed;
    if (PositionUsedElsewhere(record, idRef)) return kValueNotUnique;
    return {};
}

std::string TInputTable::ValidateCellText(int record, int column, const std::string& text) const
{
    if (!ValidCell(record, column)) return {};
    const TInputRecord& r = Record(record);
    if (column >= kFirstValueField) {
        const std::string format = ComputeCellFormat(r, column);
        return FormatRefusal(format, DecimalPointText(text));
    }
    if (column == fldNumber) {
        if (text.empty()) return kNumberRequired;
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        const std::int32_t counter = BlockCounter(r.IdDRow);
        // The whole text must parse as an integer from 1 to the block counter. With a counter of
        // 3, "2" passes, while "0", "4", "2a" and "-1" all get the range message.
        if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' || number < 1 ||
            number > counter)
            return numberRangeMessage(counter);
        return {};
    }
    if (column == fldName && r.Kind == TRecordKind::FreeRow)
        return text.empty() && !IsRecordEmpty(record) ? std::string(kStubRequired) : std::string();
    if (IsReferenceCell(record, column))
        return ValidateReference(record, text.empty() ? -1 : FindPositionByText(record, column, text), !text.empty());
    return {};
}

bool TInputTable::CanPostActiveEdit(int record, int column, const std::string& text, bool raiseError)
{
    // A cell outside the grid is always accepted.
    if (record < 0 || record >= RecordCount() || column < 0 || column >= ColumnCount()) return true;
    const std::string message = ValidateCellText(record, column, text);
    if (!message.empty() && raiseError) platform::showError(FUi, message);
    return message.empty();
}

TEditStatus TInputTable::Refuse(const std::string& message)
{
    platform::showError(FUi, message);
    // Only the duplicate-position message gives Closed; every other message gives Rejected.
    return message == kValueNotUnique ? TEditStatus::Closed : TEditStatus::Rejected;
}

TEditStatus TInputTable::SetCellText(int record, int column, const std::string& text)
{
    if (!IsCellEditable(record, column)) return TEditStatus::Ignored;
    if (IsReferenceCell(record, column)) {
        // Clearing a reference cell removes the position, which deletes the record's group.
        if (text.empty()) return SetCellReference(record, -1);
        const std::int64_t idRef = FindPositionByText(record, column, text);
        if (idRef == -1) return Refuse(kValueNotInReference);
        return SetCellReference(record, idRef);
    }
    const std::string message = ValidateCellText(record, column, text);
    if (!message.empty()) return Refuse(message);
    TInputRecord& r = FRecords[static_cast<std::size_t>(record)];
    if (column >= kFirstValueField) {
        PostValue(record, column, NormalizeCellValue(DecimalPointText(text)));
    } else if (column == fldNumber) {
        // std::stoi cannot fail here, because ValidateCellText has already accepted the text as a
        // number in range.
        RenumberRow(record, static_cast<std::int32_t>(std::stoi(text)));
    } else if (column == fldName) {
        r.Name = truncatedName(text);
        // PostBlockRow may delete the record, so `record` must not be used as an index after this
        // call.
        PostBlockRow(record);
    }
    SetModified();
    // The callback fires only for value columns, after the table is marked modified.
    if (column >= kFirstValueField && FOnCellPosted) FOnCellPosted(record, column);
    return TEditStatus::Posted;
}

void TInputTable::PostValue(int record, int column, const std::string& value)
{
    const std::size_t g = static_cast<std::size_t>(column - kFirstValueField);
    TInputRecord& r = FRecords[static_cast<std::size_t>(record)];
    r.Values[g] = value;
    DropCellCache(record);
    // Only reference rows tied to a report row share values with other records.
    if (!r.isReferenceRow() || r.IdRow == -1) return;
    const std::int64_t unit = ComputeCellUnit(r, column);
    for (std::size_t i = 0; i < FRecords.size(); ++i) {
        if (static_cast<int>(i) == record || FRecords[i].IdRow != r.IdRow) continue;
        // The value is copied to every other record of the same report row that has the same
        // computed unit for this column, so the unit copies of one position stay equal.
        if (ComputeCellUnit(FRecords[i], column) != unit) continue;
        FRecords[i].Values[g] = value;
        DropCellCache(static_cast<int>(i));
    }
}

// A free block row after its name changed: an emptied row goes, a completed one gets
// the block a new empty input row.
void TInputTable::PostBlockRow(int record)
{
    DropCellCache(record);
    // A name that was cleared leaves an incomplete, empty row, which is deleted with its group;
    // otherwise EnsureEmptyInputRow adds a new empty row only once every block row is complete.
    if (!IsRecordComplete(record) && IsRecordEmpty(record)) {
        DeleteRecordGroup(record);
        return;
    }
    EnsureEmptyInputRow(Record(record).IdDRow);
}

TEditStatus TInputTable::SetCellReference(int record, std::int64_t idRef)
{
    // Editability is checked on the name column, whatever column the reference was typed in.
    if (!IsCellEditable(record, fldName)) return TEditStatus::Ignored;
    const std::string message = ValidateReference(record, idRef, false);
    if (!message.empty()) return Refuse(message);
    const TInputRecord& r = Record(record);
    // Choosing the same position again changes nothing but still counts as posted.
    if (idRef == r.IdRef) return TEditStatus::Posted;
    if (idRef == -1) {
        DeleteRecordGroup(record);
        SetModified();
        return TEditStatus::Posted;
    }
    // The position changes: the old report rows and cells go, the group is rebuilt.
    const std::uint64_t uid = r.Uid;
    std::vector<int> others;
    for (int i = 0; i < RecordCount(); ++i)
        if (i != record && FRecords[static_cast<std::size_t>(i)].IdDRow == r.IdDRow &&
            FRecords[static_cast<std::size_t>(i)].Number == r.Number &&
            FRecords[static_cast<std::size_t>(i)].isReferenceRow())
            others.push_back(i);
    // The report row is removed here with all its units, so the siblings below are dropped without
    // cleaning the report a second time.
    if (r.IdRow != -1) RemoveReportRows({r.IdRow}, {});
    RemoveRecords(others, false);
    ApplyPosition(IndexOfUid(uid), idRef);
    EnsureEmptyInputRow(Record(IndexOfUid(uid)).IdDRow);
    RestoreFocus(uid);
    SetModified();
    return TEditStatus::Posted;
}

void TInputTable::ApplyPosition(int record, std::int64_t idRef)
{
    TInputRecord& target = FRecords[static_cast<std::size_t>(record)];
    // A record without a report row gets a new id from FNewRowId.
    if (target.IdRow == -1) target.IdRow = FNewRowId();
    const templates::ReferenceRecord* position = FTable->position(target.IdRefList, idRef);
    auto units = FTable->allowedUnits(target.IdRefList, idRef);
    // One record is built per allowed unit; with no priority row or no allowed units, a single
    // record with unit -1 is built, and with the unit column hidden only the first unit is used.
    if (!FTable->priorityRow() || units.empty())
        units.assign(1, {-1, std::string(), std::string()});
    else if (!UnitColumnShown())
        units.resize(1);
    const TInputRecord* header = BlockTemplateRecord(target.IdDRow);
    TInputRecord base = target;
    base.IdRef = idRef;
    base.FullResult = position && position->IS_FULL_RESULT == 1;
    // FillFullResult is taken from the block's header record when there is one.
    base.FillFullResult = header ? header->FillFullResult : base.FillFullResult;
    base.Invalid = false;
    // Values restart as "0", one for each graph.
    base.Values.assign(FGraphs.size(), std::string("0"));
    for (std::size_t pass = 0; pass < units.size(); ++pass) {
        TInputRecord next = base;
        next.IdUOM = units[pass].IdUOM;
        next.Format = units[pass].Format;
        // The first unit reuses the target's slot and uid, and the rest are appended. With three
        // units and the unit column shown, the target and two new records share IdRow, IdRef and
        // Number.
        if (pass == 0) {
            next.Uid = target.Uid;
            FRecords[static_cast<std::size_t>(record)] = std::move(next);
        } else {
            AppendRecord(std::move(next));
        }
    }
    StructureChanged();
}

void TInputTable::RenumberRow(int record, std::int32_t number)
{
    const TInputRecord& r = Record(record);
    const std::int32_t from = r.Number;
    const std::int64_t block = r.IdDRow;
    const std::uint64_t uid = r.Uid;
    // Rows numbered 0 are never moved; the range of `number` is not checked here.
    if (from == number || from == 0) return;
    for (auto& other : FRecords) {
        if (other.IdDRow != block || !other.isBlockRow()) continue;
        // Every record with the old number moves together. Moving 4 to 2 turns 4 into 2 and 2,3
        // into 3,4; moving 2 to 4 turns 2 into 4 and 3,4 into 2,3.
        if (other.Number == from)
            other.Number = number;
        else if (number < from && other.Number >= number && other.Number < from)
            ++other.Number;
        else if (number > from && other.Number > from && other.Number <= number)
            --other.Number;
    }
    StructureChanged();
    RestoreFocus(uid);
}

const TInputRecord* TInputTable::BlockTemplateRecord(std::int64_t idDRow) const
{
    // The first header record of the block is returned; nullptr when the block has none.
    for (const auto& record : FRecords)
        if (record.IdDRow == idDRow && record.isBlockHeader()) return &record;
    return nullptr;
}

bool TInputTable::BlockRowsComplete(std::int64_t idDRowBlock) const
{
    for (int i = 0; i < RecordCount(); ++i) {
        const TInputRecord& r = Record(i);
        // A block with no block rows counts as complete.
        if (r.IdDRow == idDRowBlock && r.isBlockRow() && !IsRecordComplete(i)) return false;
    }
    return true;
}

void TInputTable::EnsureEmptyInputRow(std::int64_t idDRowBlock)
{
    if (!BlockRowsComplete(idDRowBlock)) return;
    const TInputRecord* header = BlockTemplateRecord(idDRowBlock);
    if (!header) return;
    // The header is copied because the pointer points into FRecords, whose elements may move when
    // a record is appended.
    const TInputRecord copy = *header;
    AppendEmptyInputRow(copy);
    StructureChanged();
}

void TInputTable::StructureChanged()
{
    // The focused record is remembered by uid, since sorting changes its index.
    const std::uint64_t focused =
        FFocused.first >= 0 && FFocused.first < RecordCount() ? Record(FFocused.first).Uid : 0;
    SortRecords();
    // Cached cell properties are cleared and the revision is bumped, so anything keyed on the old
    // record order is rebuilt.
    FGCProperties.clear();
    ++FStructureRevision;
    if (focused != 0) RestoreFocus(focused);
}

void TInputTable::RestoreFocus(std::uint64_t uid)
{
    const int index = IndexOfUid(uid);
    // An unknown uid leaves the focus unchanged.
    if (index >= 0) FFocused.first = index;
}

void TInputTable::SetFocusedCell(int record, int column)
{
    // The indexes are stored as given, without a range check.
    FFocused = {record, column};
}

}  // namespace ovidat::reports
