#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The cells that are never filled (dataset DescriptionGraphCell, index ID_DTABLE, ID_DROW, ID_DGP, ID_REF).
class TDescriptionGraphCell : public XMLDataStorage<DescriptionGraphCellRecord> {
public:
    TDescriptionGraphCell() : XMLDataStorage(&TemplateDatasets::descriptionGraphCell) {}

    std::int64_t ID_DROW() const { return readId(&DescriptionGraphCellRecord::ID_DROW); }
    std::int64_t CurrentIdDGraph() const { return readId(&DescriptionGraphCellRecord::ID_DGP); }
    std::int64_t CurrentIdRef() const { return readId(&DescriptionGraphCellRecord::ID_REF); }
    std::int64_t ID_DTABLE() const { return readId(&DescriptionGraphCellRecord::ID_DTABLE); }

    // Whether a cell may hold a value. Cell kinds 1 (fixed row) and 5 (free-block row):
    // no dead cell (table, row, graph) exists; kinds 6 and 7 (reference-block rows): no dead
    // cell (table, row, graph, position) exists. Any other kind, or a closed dataset: false.
    // An absent position of a dead cell reads as -1.
    bool CanEditingGraphCell(int cellKind, std::int64_t idTable, std::int64_t idRow, std::int64_t idGraph,
                             std::int64_t idRef) const;

    // Master/detail link: only the dead cells of one table (-1: none).
    void linkToTable(std::int64_t idTable);
};

}  // namespace ovidat::templates
