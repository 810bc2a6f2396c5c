#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/ReportDocument.h"
#include "reports/Users.h"

namespace ovidat::reports {

// What a report row is across versions. Row identifiers (ID_ROWRPT) are new in every
// version, so two versions' rows are matched by their place in the template: table,
// template row, reference position, unit and number within the block. `occurrence`
// tells apart rows a document holds twice with the same place (first, second, ...).
struct RowPlace {
    std::int64_t ID_DTABLE = kNull<std::int64_t>;
    std::int64_t ID_DROW = kNull<std::int64_t>;
    std::int64_t ID_REF = kNull<std::int64_t>;
    std::int64_t ID_UOM = kNull<std::int64_t>;
    std::int64_t NUMBER_ROW = kNull<std::int64_t>;
    std::int32_t occurrence = 0;

    auto operator<=>(const RowPlace&) const = default;
};

// A row present in only one of the versions, or a free-block row whose text changed.
struct RowChange {
    enum class Kind { Added, Removed, TextChanged };
    Kind kind = Kind::Added;
    RowPlace row;
    std::optional<std::string> oldText;  // VALUE_FREE_ROW
    std::optional<std::string> newText;
};

// A graph cell whose value differs. An empty text is a cell that is not stored (a zero
// or empty value); values equal as numbers (2.50 and 2.5) are not a change.
struct CellChange {
    RowPlace row;
    std::int64_t ID_DGP = kNull<std::int64_t>;
    std::int64_t ID_UOM = kNull<std::int64_t>;
    std::string oldValue;
    std::string newValue;
};

// A DESCRIPTION attribute that says which report the version is (template, period,
// unit, detailing) and differs between the two documents.
struct KeyChange {
    std::string attribute;
    std::optional<std::string> oldValue;
    std::optional<std::string> newValue;
};

// Everything that differs between two versions of a report, each list in the order of
// the rows' places (table, template row, position, unit, number) and then graph.
struct ReportComparison {
    std::vector<KeyChange> keys;
    std::optional<std::string> oldComment;
    std::optional<std::string> newComment;
    bool commentChanged = false;
    std::vector<ResponsiblePerson> personsRemoved;
    std::vector<ResponsiblePerson> personsAdded;
    std::vector<RowChange> rows;
    std::vector<CellChange> cells;

    bool empty() const;
};

// Compares an older and a newer report document.
ReportComparison CompareReports(const ReportDocument& older, const ReportDocument& newer);

}  // namespace ovidat::reports
