#pragma once

#include <tuple>
#include <vector>

#include "templates/DescriptionGraphP.h"
#include "templates/DescriptionRow.h"
#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The tables of a form (dataset DescriptionTable, index ORDER_DTABLE) with the
// graphs and rows of the current table as detail datasets and the list of its dead cells.
class TDescriptionTable : public XMLDataStorage<DescriptionTableRecord> {
public:
    // One dead cell: row id, graph id, position id (-1 when the cell has none).
    using DeadCell = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

    TDescriptionTable() : XMLDataStorage(&TemplateDatasets::descriptionTable) {}

    // Opens the tables and both details over the document.
    void OpenDataPacket(const TemplateDocument& document) override;

    std::int64_t IdTable() const { return readId(&DescriptionTableRecord::ID_DTABLE); }
    std::int64_t ID_DPART() const { return readId(&DescriptionTableRecord::ID_DPART); }
    std::int32_t NUMBER_DTABLE() const { return readNumber(&DescriptionTableRecord::NUMBER_DTABLE); }
    std::string NAME_DTABLE() const { return readText(&DescriptionTableRecord::NAME_DTABLE); }
    std::int32_t ORDER_DTABLE() const { return readNumber(&DescriptionTableRecord::ORDER_DTABLE); }
    std::string FormatTable() const { return readText(&DescriptionTableRecord::FORMAT_UOM); }
    std::int64_t ID_UOM() const { return readId(&DescriptionTableRecord::ID_UOM); }
    bool PriorityRow() const { return readFlag(&DescriptionTableRecord::IS_PRIORITY_ROW); }
    std::int32_t HeightHeader() const { return readNumber(&DescriptionTableRecord::HEIGHT_HEADER); }
    std::string NameHeaderGraph() const { return readText(&DescriptionTableRecord::NAME_HEADER_GRAPH); }
    std::int32_t WidthCodeColumn() const { return readNumber(&DescriptionTableRecord::WIDTH_COL_CODE); }
    std::int32_t WidthNameColumn() const { return readNumber(&DescriptionTableRecord::WIDTH_COL_NAME); }
    std::int32_t WidthUOMColumn() const { return readNumber(&DescriptionTableRecord::WIDTH_COL_UOM); }

    // Shows only the tables of one part ("ID_DPART=%d") when the part differs from the current filter.
    void SetIdPart(std::int64_t idPart);
    std::int64_t IdPart() const { return FIdPart; }
    // Positions on a table: -1 closes the dataset; otherwise the part filter is lifted and the
    // table located, the dataset being closed when the table does not exist.
    void SetIdTable(std::int64_t idTable);

    // Collects the dead cells of the current table (only when the table changed).
    void PrepareNotEditingGCCash();
    // True when (row, graph, position) is not a dead cell of the current table; the triple
    // is compared exactly, so a dead cell without position matches only position -1.
    bool CanEditingGraphCell(std::int64_t idRow, std::int64_t idGraph, std::int64_t idRef);

    TDescriptionGraphP& DescriptionGraphP() { return FDescriptionGraphP; }
    TDescriptionRow& DescriptionRow() { return FDescriptionRow; }

protected:
    void afterScroll() override;

private:
    TDescriptionGraphP FDescriptionGraphP;
    TDescriptionRow FDescriptionRow;
    std::vector<DeadCell> FEditingGCCash;  // sorted
    std::int64_t FIdPart = 0;
    std::int64_t FPreparedIdTable = -1;
};

}  // namespace ovidat::templates
