/*
 * Compares an older and a newer report document: the key attributes, comment and responsible
 * persons of DESCRIPTION, then the rows and graph cells. Row identifiers differ between versions,
 * so index() translates each document's rows into template places and files its cells under (row
 * place, graph, unit). compareRows and compareCells then walk both sorted maps. Changes are
 * appended to one ReportComparison, descriptions first, and the row and cell lists are sorted by
 * place.
 */
#include "reports/ReportComparison.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "common/Decimal.h"
#include "reports/ReportDescription.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::reports {
namespace {

// The attributes of DESCRIPTION that name the report rather than describe the writer.
constexpr const char* kKeyAttributes[] = {"ID_FT", "ID_P", "CODE_ESN", "ID_REF"};

// Treats -1 the same as a null field, so a document writing -1 and one leaving the field null give
// the same place.
std::int64_t place(std::int64_t id)
{
    return id == -1 ? kNull<std::int64_t> : id;
}

struct StoredVersion {
    std::map<RowPlace, const StoredRow*> rows;
    // Cells by (row place, graph, unit).
    std::map<std::tuple<RowPlace, std::int64_t, std::int64_t>, std::string_view> cells;
};

// Rows of one reference position split by units share their ID_ROWRPT: a cell belongs
// to the row with its identifier and its unit, else to the first row with the identifier.
StoredVersion index(const ReportDocument& document)
{
    StoredVersion version;
    std::map<std::int64_t, RowPlace> byRow;
    std::map<std::pair<std::int64_t, std::int64_t>, RowPlace> byRowAndUnit;
    for (const StoredRow& row : document.rows()) {
        // occurrence starts at 0 and rises until the place is free, so the n-th duplicate row in
        // one document matches the n-th in the other.
        RowPlace key{place(row.ID_DTABLE), place(row.ID_DROW), place(row.ID_REF), place(row.ID_UOM),
                     place(row.NUMBER_ROW), 0};
        while (version.rows.contains(key)) ++key.occurrence;
        version.rows.emplace(key, &row);
        // try_emplace keeps the first row for an identifier and for an identifier plus unit. The
        // unit key uses the normalized unit, as the cells below do.
        byRow.try_emplace(row.ID_ROWRPT, key);
        byRowAndUnit.try_emplace({row.ID_ROWRPT, key.ID_UOM}, key);
    }
    for (const StoredCell& cell : document.cells()) {
        // The cell's unit is normalized like the rows' units, so that -1 and null match.
        const std::int64_t unit = place(cell.ID_UOM);
        const auto split = byRowAndUnit.find({cell.ID_ROWRPT, unit});
        const auto row = byRow.find(cell.ID_ROWRPT);
        if (row == byRow.end()) continue;  // a cell of no row is no value of the report
        const RowPlace& key = split != byRowAndUnit.end() ? split->second : row->second;
        // When a document repeats the same (place, graph, unit), the first value is kept.
        version.cells.try_emplace({key, cell.ID_DGP, unit}, document.cellValue(cell));
    }
    return version;
}

// Equal texts match at once. Otherwise an empty text reads as "0" and both sides are compared as
// decimals: "2.50" equals "2.5" and "" equals "0", but two different texts that do not parse never
// match.
bool sameValue(std::string_view a, std::string_view b)
{
    if (a == b) return true;
    const auto x = common::Decimal::parse(a.empty() ? std::string_view("0") : a);
    const auto y = common::Decimal::parse(b.empty() ? std::string_view("0") : b);
    return x && y && *x == *y;
}

void compareRows(const StoredVersion& older, const StoredVersion& newer, ReportComparison& result)
{
    for (const auto& [key, row] : older.rows) {
        const auto other = newer.rows.find(key);
        if (other == newer.rows.end()) {
            // A row only in the older version is Removed, and a row in both is reported only when
            // its VALUE_FREE_ROW differs.
            result.rows.push_back({RowChange::Kind::Removed, key, row->VALUE_FREE_ROW, std::nullopt});
        } else if (row->VALUE_FREE_ROW != other->second->VALUE_FREE_ROW) {
            result.rows.push_back({RowChange::Kind::TextChanged, key, row->VALUE_FREE_ROW, other->second->VALUE_FREE_ROW});
        }
    }
    for (const auto& [key, row] : newer.rows) {
        if (!older.rows.contains(key)) result.rows.push_back({RowChange::Kind::Added, key, std::nullopt, row->VALUE_FREE_ROW});
    }
    // Each pass produces a key list sorted by its own map, and the sort merges the two passes into
    // one place order.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const RowChange& a, const RowChange& b) { return a.row < b.row; });
}

void compareCells(const StoredVersion& older, const StoredVersion& newer, ReportComparison& result)
{
    for (const auto& [key, value] : older.cells) {
        const auto other = newer.cells.find(key);
        // A cell missing from the newer version compares as empty, so an old value of "0" dropping
        // out is not a change.
        const std::string_view newValue = other == newer.cells.end() ? std::string_view() : other->second;
        if (!sameValue(value, newValue))
            result.cells.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::string(value),
                                    std::string(newValue)});
    }
    for (const auto& [key, value] : newer.cells) {
        // A cell new in the newer version is reported only when its value is not zero or empty.
        if (older.cells.contains(key) || sameValue({}, value)) continue;
        result.cells.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), {}, std::string(value)});
    }
    std::sort(result.cells.begin(), result.cells.end(), [](const CellChange& a, const CellChange& b) {
        return std::tie(a.row, a.ID_DGP, a.ID_UOM) < std::tie(b.row, b.ID_DGP, b.ID_UOM);
    });
}

// A missing DESCRIPTION node yields no persons.
std::vector<ResponsiblePerson> persons(common::XmlNode description)
{
    if (!description) return {};
    TUsers users;
    users.LoadFromDescription(description);
    return users.records();
}

// Persons of `from` that `other` lacks, counting repeats.
std::vector<ResponsiblePerson> missingFrom(std::vector<ResponsiblePerson> from, std::vector<ResponsiblePerson> other)
{
    // other is a copy, and each matched person is erased from it so repeats count. For example,
    // from [A, A, B] against [A] gives [A, B].
    std::vector<ResponsiblePerson> missing;
    for (ResponsiblePerson& person : from) {
        const auto match = std::find(other.begin(), other.end(), person);
        if (match == other.end()) {
            missing.push_back(std::move(person));
        } else {
            other.erase(match);
        }
    }
    return missing;
}

void compareDescriptions(common::XmlNode older, common::XmlNode newer, ReportComparison& result)
{
    // A missing node reads as having no attribute, so against a document that has DESCRIPTION,
    // each key attribute it holds shows as added or removed.
    const auto attribute = [](common::XmlNode node, const char* name) {
        return node ? node.attribute(name) : std::nullopt;
    };
    for (const char* name : kKeyAttributes) {
        auto oldValue = attribute(older, name);
        auto newValue = attribute(newer, name);
        if (oldValue != newValue) result.keys.push_back({name, std::move(oldValue), std::move(newValue)});
    }
    result.oldComment = attribute(older, "COMMENT");
    result.newComment = attribute(newer, "COMMENT");
    result.commentChanged = result.oldComment != result.newComment;
    const auto oldPersons = persons(older);
    const auto newPersons = persons(newer);
    // The difference is taken both ways, since a person may appear in either version only.
    result.personsRemoved = missingFrom(oldPersons, newPersons);
    result.personsAdded = missingFrom(newPersons, oldPersons);
}

}  // namespace

bool ReportComparison::empty() const
{
    // Only commentChanged is tested, because oldComment and newComment are filled even when they
    // are equal.
    return keys.empty() && !commentChanged && personsRemoved.empty() && personsAdded.empty() && rows.empty() &&
           cells.empty();
}

ReportComparison CompareReports(const ReportDocument& older, const ReportDocument& newer)
{
    ReportComparison result;
    compareDescriptions(findReportDescriptionNode(older.dom()), findReportDescriptionNode(newer.dom()), result);
    const StoredVersion oldVersion = index(older);
    const StoredVersion newVersion = index(newer);
    compareRows(oldVersion, newVersion, result);
    compareCells(oldVersion, newVersion, result);
    return result;
}

}  // namespace ovidat::reports
