#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The template rows of all tables (dataset DescriptionRow, index ID_DTABLE, NUMBER_DROW).
class TDescriptionRow : public XMLDataStorage<DescriptionRowRecord> {
public:
    TDescriptionRow() : XMLDataStorage(&TemplateDatasets::descriptionRow) {}

    std::int64_t IdRow() const { return readId(&DescriptionRowRecord::ID_DROW); }
    std::int64_t ID_DTABLE() const { return readId(&DescriptionRowRecord::ID_DTABLE); }
    std::int32_t CODE_DROW() const { return readNumber(&DescriptionRowRecord::CODE_DROW); }
    std::int32_t NUMBER_DROW() const { return readNumber(&DescriptionRowRecord::NUMBER_DROW); }
    std::string NameRow() const { return readText(&DescriptionRowRecord::NAME_DROW); }
    std::int64_t IdUOMRow() const { return readId(&DescriptionRowRecord::ID_UOM); }
    std::string FORMAT_UOM() const { return readText(&DescriptionRowRecord::FORMAT_UOM); }
    std::int32_t TYPE_ROW() const { return readNumber(&DescriptionRowRecord::TYPE_ROW); }
    std::int64_t IdRefLstRow() const { return readId(&DescriptionRowRecord::ID_REFLST); }
    bool IS_FILL_FULL_RESULT() const { return readFlag(&DescriptionRowRecord::IS_FILL_FULL_RESULT); }

    // CODE_DROW of the row with the id among the visible rows, -1 when not found.
    std::int32_t GetCodeDRowByIdDRow(bool ARestorePosition, std::int64_t idRow);

    // Master/detail link: only the rows of one table (-1: none).
    void linkToTable(std::int64_t idTable);
};

}  // namespace ovidat::templates
