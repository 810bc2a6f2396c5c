#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/EventSubscriber.h"
#include "reports/ReportDatasets.h"
#include "reports/input/InputRecord.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform
namespace ovidat::templates {
class TemplateDocument;
}

// The data input table: the editable grid of one table of one report, without a widget.
// It builds its records from the template and the report datasets, decides what every
// cell shows and whether it can be edited, validates and posts edits, numbers, deletes
// and saves block rows. A widget draws records()/columns()/graphBands() and forwards
// edits to SetCellText and deletions to DeleteRowFromTable.
namespace ovidat::reports {

class ReportData;
class TInputTableTemplate;

// Messages of the input table.
inline constexpr const char* kStubRequired =
    "Поля боковика таблицы являются обязательными для заполнения.\r\nЗаполните данное поле или удалите строку.";
inline constexpr const char* kValueNotInReference = "Значение не найдено в справочнике.";
inline constexpr const char* kFullResultNotAllowed = "Указание данного значения недопустимо";
inline constexpr const char* kValueNotUnique = "Значение должно быть уникальным в пределах блока.";
inline constexpr const char* kNumberRequired = "Номер строки должен быть задан.";
inline constexpr const char* kNumberOutOfRange = "Номер строки должен быть в пределах: 1..%d";
inline constexpr const char* kDeleteRowQuestion = "Удалить текущую строку?";
inline constexpr const char* kTableCaptionFormat = "Таблица %d. %s";
inline constexpr const char* kTableUnitHint = "Единица измерения таблицы";
inline constexpr const char* kTableUnitLong = "Единица измерения таблицы: ";
inline constexpr const char* kMenuDeleteRow = "Удалить строку...";
inline constexpr const char* kMenuDeleteInvalidRows = "Удалить некорректные строки отчета...";
inline constexpr const char* kStubTooWide =
    "Фиксированная область занимает все рабочее пространство.\r\nФиксация боковика таблицы будет отключена.";
inline constexpr const char* kStubTooWideCaption = "Внимание";

// Leaf graph of a value column (FGraphPrographList).
struct TDGPRecord {
    std::int64_t IdDGP = -1;
    std::int64_t IdUOM = -1;  // -1 when the graph has no unit of its own
    std::string Format;
};

// One grid column: the 14 fixed fields, then one column per leaf graph.
struct TInputColumn {
    std::string Caption;      // "№ строки", "А", "Б", "В", hidden field names, "1", "2", ...
    std::string BandCaption;  // band of a fixed field (NAME_HEADER_GRAPH, "Код", "Ед.изм.")
    int Width = 50;
    bool Visible = false;
    // The width came from the template (WIDTH_GRAPH of a leaf, the stub widths of the table)
    // or from the person's stored layout; otherwise the grid may size the column itself.
    bool WidthGiven = false;
};

// One band of the graph header: a graph with its caption (", " + unit name for a leaf
// with its own unit), its sub-graphs in NUMBER_DGP order, and for a leaf its column.
struct TGraphBand {
    std::int64_t IdDGP = -1;
    std::string Caption;
    int Width = 0;    // WIDTH_GRAPH (sum of the children for a parent band)
    int Column = -1;  // grid column of a leaf, -1 for a parent band
    std::vector<TGraphBand> Children;
};

// Cached properties of one cell (FGCProperties).
struct TIdGCRecord {
    int RecordIndex = -1;
    int ColumnIndex = -1;
    bool operator==(const TIdGCRecord&) const = default;
};
struct TGCPropertiesRecord {
    bool Editing = false;
    std::string Format;
    std::int64_t Unit = -1;  // graph-cell key unit of a value cell
    std::string Display;     // display text
};

// A position offered by the reference pickers.
struct TReferenceChoice {
    std::int64_t IdRef = -1;
    std::int64_t IdParentRef = -1;
    std::string Code;
    std::string Name;
    bool FullResult = false;
    bool Selectable = true;  // false: a full total the row may not take (greyed in the tree)
    bool Used = false;       // taken by another number of the same block
    int Parent = -1;         // index of the parent choice in the tree list, -1 at the root
};

// Outcome of posting a typed cell text.
enum class TEditStatus {
    Posted,    // accepted and written into the record
    Rejected,  // invalid: the message was shown, the editor stays open
    Closed,    // refused and the editor is closed without posting (uniqueness)
    Ignored,   // the cell cannot be edited
};

class TInputTable : public platform::IUserEventHandler {
public:
    using DataModifiedHandler = std::function<void()>;

    // The report, the template and the id source outlive the table; interaction is used
    // for every question and message.
    TInputTable(ReportData& report, const templates::TemplateDocument& templateDocument, RowIdSource newRowId,
                platform::IUserInteraction& ui);
    ~TInputTable() override;
    TInputTable(const TInputTable&) = delete;
    TInputTable& operator=(const TInputTable&) = delete;

    // Registers for events 1094 (save the current table) and 1095 (show a table).
    void Subscribe(platform::TEventSubscriber& events);
    void Unsubscribe();
    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool& finished) override;

    // Clears and rebuilds the grid for the table; adds the missing fixed rows to the report.
    void BuildTable(std::int64_t idDTable);
    std::int64_t CurrentTable() const { return FIdDTable; }

    // Records in grid order (NUMBER_DROW, number, unit name).
    const std::vector<TInputRecord>& records() const { return FRecords; }
    // The record at a grid row (raises std::out_of_range for a row that does not exist).
    const TInputRecord& Record(int record) const;
    // The grid row of the record with this Uid, -1 when it is gone.
    int IndexOfUid(std::uint64_t uid) const;
    bool ValidCell(int record, int column) const;
    int RecordCount() const { return static_cast<int>(FRecords.size()); }
    // Grid columns; value column c belongs to FGraphPrographList()[c - kFirstValueField].
    const std::vector<TInputColumn>& columns() const { return FColumns; }
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    const std::vector<TDGPRecord>& FGraphPrographList() const { return FGraphs; }
    // The graph header tree (top-level graphs in dataset order).
    const std::vector<TGraphBand>& graphBands() const { return FBands; }
    bool IsColumnVisible(int column) const;
    // Fixed fields that are never shown (4..13, and 0 or 3 when hidden for this table).
    std::vector<int> HiddenColumns() const;
    // Grows whenever records are added, removed or reordered (a model resets then).
    std::uint64_t StructureRevision() const { return FStructureRevision; }

    // Labels above the grid.
    std::string TableCaption() const;
    std::string UnitLabel() const;
    bool UnitLabelVisible() const;
    int HeaderHeight() const { return FHeaderHeight; }

    // Cell properties, computed once and cached until the record changes.
    bool IsCellEditable(int record, int column);
    std::string CellFormat(int record, int column);
    std::int64_t CellUnit(int record, int column);
    // Text shown in the cell / text put into its editor.
    std::string DisplayText(int record, int column);
    std::string EditText(int record, int column) const;
    bool IsDeadCell(int record, int column) const;
    bool IsReferenceCell(int record, int column) const;  // name and code of reference rows

    // The grid row that shows a report row (ID_ROWRPT), else a reference position of a
    // block, else a template row (a fixed row, or the first data row of a block); -1 when
    // the table shows none of them. -1 arguments are not compared.
    int FindRecord(std::int64_t idDRow, std::int64_t idRowRpt, std::int64_t idRef) const;
    // The grid column of a leaf graph; -1 when the table has none.
    int ValueColumnOf(std::int64_t idDGP) const;

    bool IsRecordComplete(int record) const;
    bool IsRecordEmpty(int record) const;
    std::int32_t BlockCounter(std::int64_t idDRowBlock) const;

    // Validates the typed text of a cell and posts it; messages are shown. The name and
    // code columns of reference rows take a typed NAME_REF / CODE_REF.
    TEditStatus SetCellText(int record, int column, const std::string& text);
    // A position chosen in a picker for a reference row (-1 clears the row).
    TEditStatus SetCellReference(int record, std::int64_t idRef);
    // The validation message for a text, empty when it would be accepted.
    std::string ValidateCellText(int record, int column, const std::string& text) const;

    // Positions a picker of a reference row offers: flat list (full totals the row may not
    // take left out) or the whole tree of the list (parents before children).
    std::vector<TReferenceChoice> ReferenceChoices(int record, int column) const;
    std::vector<TReferenceChoice> ReferenceTree(int record) const;
    int FReferenceMode = 1;  // 1 flat list, 2 tree

    // Deletes a block row (record -1: the focused one); asks first when confirm is set.
    bool DeleteRowFromTable(int record, bool confirm);
    bool CanDeleteRow(int record) const;
    void DeleteInvalidRecords();
    // True when any report row of a reference block is invalid against the template.
    bool ExistInvalidRecord() const;

    // Writes the table into the report datasets (nothing when read-only or, without
    // direct, unmodified). Save also clears the modified flag.
    void SaveCurrentTable(bool isDirect);
    void Save(bool isDirect);

    bool Modified() const { return FDataModified; }
    // The report's document was stored: the table's changes are saved.
    void ClearModified() { FDataModified = false; }
    // Sets the flag, drops the graph-cell index and calls FOnDataModified.
    void SetModified();
    DataModifiedHandler FOnDataModified;
    // Called after a typed value was posted into a value cell (record, column), once the
    // modified flag is set: the live control re-checks what reads the cell.
    std::function<void(int record, int column)> FOnCellPosted;

    bool ReadOnly() const { return FReadOnly; }
    platform::IUserInteraction& UserInteraction() const { return FUi; }
    void SetReadOnly(bool readOnly);

    // Focus: the focused cell, the first editable cell found after a build.
    std::pair<int, int> FocusedCell() const { return FFocused; }
    void SetFocusedCell(int record, int column);
    std::pair<int, int> FFirstEditingGC() const { return FFirstEditing; }
    std::pair<int, int> FindFirstEditableCell();

    // Merging: two neighbouring records show one cell in a column; the group of a record.
    bool RecordsMerge(int first, int second, int column) const;
    std::pair<int, int> MergedGroup(int record, int column) const;

    // Stored layout: file "tbl<ID_DTABLE>.ini" in FLayoutFolder, keyed by the template
    // version FVersionFT. Without a folder layouts are neither read nor written.
    int FVersionFT = 0;
    std::string FLayoutFolder;
    std::string LayoutFileName() const;
    bool LayoutRestored() const { return FLayoutRestored; }
    // A column resized by the user: its band widths follow and the layout is written.
    void SetColumnWidth(int column, int width);

    // True when the text of an open editor may be posted; with raiseError the
    // validation message is shown (leaving the table is refused otherwise).
    bool CanPostActiveEdit(int record, int column, const std::string& text, bool raiseError);
    // The context-menu item "Удалить некорректные строки отчета..." is offered.
    bool CanDeleteInvalidRecords() const { return !FReadOnly && ExistInvalidRecord(); }

private:
    // Building (InputTableBuild.cpp).
    void ClearTable();
    void BuildColumns();
    // The graphs of the current table by parent graph (-1 for the top level), by NUMBER_DGP.
    using GraphChildren = std::unordered_map<std::int64_t, std::vector<const templates::DescriptionGraphPRecord*>>;
    void BuildGraphBands(const GraphChildren& children, std::int64_t idParent, std::vector<TGraphBand>& bands,
                         int depth);
    void BuildRecords();
    TInputRecord TemplateRecord(const templates::DescriptionRowRecord& row) const;
    TInputRecord BlockRecord(const TInputRecord& header) const;
    void AppendRecord(TInputRecord record);
    void LoadValues(TInputRecord& record);
    void LoadFixedRow(TInputRecord& record, const std::vector<RowsTable::Position>& reportRows);
    void LoadBlockRows(const TInputRecord& header, const std::vector<RowsTable::Position>& reportRows);
    void LoadReferenceRow(TInputRecord& record, const ReportRow& row);
    void AddMissingUnitRecords(std::size_t firstNew);
    void AppendEmptyInputRow(const TInputRecord& header);
    void SortRecords();
    bool UnitColumnShown() const;
    void RestoreLayout();
    void UpdateBandWidths(std::vector<TGraphBand>& bands);

    // Cells (InputTableCells.cpp).
    TGCPropertiesRecord& CellProperties(int record, int column);
    void DropCellCache(int record);
    std::int64_t ComputeCellUnit(const TInputRecord& record, int column) const;
    std::string ComputeCellFormat(const TInputRecord& record, int column) const;
    bool ComputeEditable(int record, int column, std::int64_t unit) const;
    bool CellRuleHolds(int record, int column, std::int64_t unit) const;
    std::string ComputeDisplay(int record, int column, const TGCPropertiesRecord& properties) const;
    std::string PositionText(const TInputRecord& record, bool code) const;

    // Editing (InputTableEdit.cpp).
    std::int64_t FindPositionByText(int record, int column, const std::string& text) const;
    bool PositionUsedElsewhere(int record, std::int64_t idRef) const;
    std::string ValidateReference(int record, std::int64_t idRef, bool textGiven) const;
    TEditStatus Refuse(const std::string& message);
    void PostValue(int record, int column, const std::string& value);
    void PostBlockRow(int record);
    void ApplyPosition(int record, std::int64_t idRef);
    void RenumberRow(int record, std::int32_t number);
    const TInputRecord* BlockTemplateRecord(std::int64_t idDRow) const;
    bool BlockRowsComplete(std::int64_t idDRowBlock) const;
    void EnsureEmptyInputRow(std::int64_t idDRowBlock);
    void StructureChanged();
    void RestoreFocus(std::uint64_t uid);

    // Deleting (InputTableDelete.cpp).
    std::vector<int> DeletionGroup(int record) const;
    void DeleteRecordGroup(int record);
    std::uint64_t LastRecordOfBlock(std::int64_t block) const;
    void CloseGap(std::int64_t block, std::int32_t number);
    void RemoveRecords(const std::vector<int>& indexes, bool withReportRows);
    void RemoveReportRows(const std::unordered_set<std::int64_t>& idRows,
                          const std::set<std::pair<std::int64_t, std::int64_t>>& unitRows);
    void DeleteEmptyIncompleteRows();
    bool IsLastEmptyInputRow(int record) const;

    // Saving (InputTableSave.cpp).
    RowsTable::Position SaveRecord(int record, RowsTable::Position found);
    void SaveValues(int record);
    static bool UnitsFromRows(const templates::TemplateDatasets& data, std::int64_t idTable);
    static bool RowInvalid(const TInputTableTemplate& lookups, bool unitsFromRows, std::int64_t idList,
                           const ReportRow& row);

    // Pickers (InputTablePickers.cpp).
    TReferenceChoice Choice(int record, const templates::ReferenceRecord& position) const;

    ReportData& FReport;
    const templates::TemplateDocument& FTemplate;
    std::shared_ptr<const templates::TemplateDatasets> FData;
    RowIdSource FNewRowId;
    platform::IUserInteraction& FUi;
    platform::TEventSubscriber* FEvents = nullptr;

    std::int64_t FIdDTable = -1;
    std::unique_ptr<TInputTableTemplate> FTable;  // what the build took from the template
    std::vector<TInputRecord> FRecords;
    std::vector<TInputColumn> FColumns;
    std::vector<TDGPRecord> FGraphs;
    std::vector<TGraphBand> FBands;
    std::unordered_map<std::int64_t, std::int32_t> FSequenceOrderBlocks;
    std::vector<std::unordered_map<int, TGCPropertiesRecord>> FGCProperties;  // per record, by column
    bool FHaveGraphPrographWithoutUOM = false;
    bool FHaveGraphPrographWithUOM = false;
    bool FHasBlocks = false;
    int FHeaderHeight = 0;
    std::pair<int, int> FFirstEditing{-1, -1};
    std::pair<int, int> FFocused{-1, -1};
    bool FDataModified = false;
    bool FSaved = false;
    bool FReadOnly = false;
    bool FLayoutRestored = false;
    std::uint64_t FStructureRevision = 0;
    std::uint64_t FLastUid = 0;
};

}  // namespace ovidat::reports
