#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/ReportComparison.h"

namespace ovidat::templates {
class TemplateDatasets;
}  // namespace ovidat::templates

namespace ovidat::reports {

// Readable names of the places of a comparison: from the template when there is one
// (table number, row code, position code, unit name, graph number), else the
// identifiers the document holds.
class ComparisonNames {
public:
    explicit ComparisonNames(const templates::TemplateDatasets* templateData = nullptr);

    // "таблица 1.2 «Name»" or "таблица ID 5"
    std::string table(std::int64_t idDtable) const;
    // "строка 010", with ", позиция 0101", ", ед. изм. тонна", ", № 3" as the place has them.
    std::string row(const RowPlace& place) const;
    // "графа 3" or "графа ID 7", with ", ед. изм. ..." for a cell split by units.
    std::string graph(std::int64_t idDgp, std::int64_t idUom) const;

private:
    std::string unit(std::int64_t idUom) const;

    const templates::TemplateDatasets* template_;
    std::unordered_map<std::int64_t, std::int32_t> graphNumbers_;  // ID_DGP -> number in its table
};

// One difference as a reader sees it: what changed, where, the old and the new text.
struct ComparisonLine {
    std::string what;  // "Ячейка", "Строка добавлена", "Комментарий", ...
    std::string where;
    std::string oldValue;
    std::string newValue;
};

// The differences in reading order: the report's keys, the comment, the persons, the
// rows, then the cells.
std::vector<ComparisonLine> ComparisonLines(const ReportComparison& comparison, const ComparisonNames& names);

// "таблица 1 "Name", строка 10, позиция ..." : a row's whole place.
std::string RowWhere(const RowPlace& place, const ComparisonNames& names);

// "ФИО, отдел, телефон, эл. адрес" of a person.
std::string PersonText(const ResponsiblePerson& person);

}  // namespace ovidat::reports
