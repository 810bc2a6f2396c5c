#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The graphs and sub-graphs of all tables (dataset DescriptionGraphP, index ID_DTABLE, LVL, NUMBER_DGP).
class TDescriptionGraphP : public XMLDataStorage<DescriptionGraphPRecord> {
public:
    TDescriptionGraphP() : XMLDataStorage(&TemplateDatasets::descriptionGraphP) {}

    std::int64_t IdGraph() const { return readId(&DescriptionGraphPRecord::ID_DGP); }
    std::int64_t ID_PARENT_DGP() const { return readId(&DescriptionGraphPRecord::ID_PARENT_DGP); }
    std::int64_t ID_DTABLE() const { return readId(&DescriptionGraphPRecord::ID_DTABLE); }
    std::int32_t NumberGraph() const { return readNumber(&DescriptionGraphPRecord::NUMBER_DGP); }
    std::string NAME_DGP() const { return readText(&DescriptionGraphPRecord::NAME_DGP); }
    std::int32_t WIDTH_GRAPH() const { return readNumber(&DescriptionGraphPRecord::WIDTH_GRAPH); }
    std::int64_t ID_UOM() const { return readId(&DescriptionGraphPRecord::ID_UOM); }
    std::string FormatGraph() const { return readText(&DescriptionGraphPRecord::FORMAT_UOM); }
    bool ISLEAF() const { return readFlag(&DescriptionGraphPRecord::ISLEAF); }
    std::int32_t LVL() const { return readNumber(&DescriptionGraphPRecord::LVL); }

    // Unit of measure of the graph with the id among the visible graphs, -1 when not found or none.
    std::int64_t GetIdUOMByIdDGP(bool ARestorePosition, std::int64_t idGraph);
    // Locates the graph among the visible ones; the position is unchanged when it is not there.
    void SetIdGraph(std::int64_t idGraph);
    // True when some value-holding graph among the visible ones has no unit of measure.
    bool HaveGraphPrographWithoutUOM() const;

    // Master/detail link: only the graphs of one table (-1: none).
    void linkToTable(std::int64_t idTable);
};

}  // namespace ovidat::templates
