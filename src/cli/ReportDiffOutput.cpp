/*
 * Renders a report comparison for the diff action, either as readable lines or as one JSON
 * document. The text path leaves the wording to ComparisonLines and only joins each line's parts.
 * The JSON path builds the keys and the comment itself, then merges in persons, rows and cells
 * from listJson. Both paths take a ComparisonNames that turns row and cell identifiers into
 * readable places. Absent texts and null identifiers become JSON null, not empty strings or raw
 * numbers.
 */
#include "cli/ReportDiffOutput.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace ovidat::cli {
namespace {

using nlohmann::json;

constexpr const char* kNoDifferences = "Различий нет.";

json optionalText(const std::optional<std::string>& text)
{
    // An absent text is written as null, so a consumer can tell it from an empty string.
    return text ? json(*text) : json(nullptr);
}

json identifier(std::int64_t id)
{
    // Identifiers that reports::isNull flags are written as null instead of their stored number.
    return reports::isNull(id) ? json(nullptr) : json(id);
}

json rowJson(const reports::RowPlace& place, const reports::ComparisonNames& names)
{
    // Each row place carries its raw identifiers plus the readable name from RowWhere. occurrence
    // is written as given, without the null mapping.
    return {{"ID_DTABLE", identifier(place.ID_DTABLE)}, {"ID_DROW", identifier(place.ID_DROW)},
            {"ID_REF", identifier(place.ID_REF)},       {"ID_UOM", identifier(place.ID_UOM)},
            {"NUMBER_ROW", identifier(place.NUMBER_ROW)}, {"occurrence", place.occurrence},
            {"name", reports::RowWhere(place, names)}};
}

json personJson(const reports::ResponsiblePerson& person)
{
    return {{"NAME", person.NAME}, {"DEPARTMENT", person.DEPARTMENT}, {"PHONE", person.PHONE}, {"EMAIL", person.EMAIL}};
}

const char* rowKind(reports::RowChange::Kind kind)
{
    switch (kind) {
    case reports::RowChange::Kind::Added: return "added";
    case reports::RowChange::Kind::Removed: return "removed";
    case reports::RowChange::Kind::TextChanged: return "text";
    }
    // Reached only for a value outside the three enumerators; the change is then written as an
    // empty string.
    return "";
}

json listJson(const reports::ReportComparison& comparison, const reports::ComparisonNames& names)
{
    // Both person lists are present even when empty, so the shape of the output does not depend on
    // the data.
    json persons = {{"removed", json::array()}, {"added", json::array()}};
    for (const auto& person : comparison.personsRemoved) persons["removed"].push_back(personJson(person));
    for (const auto& person : comparison.personsAdded) persons["added"].push_back(personJson(person));
    json rows = json::array();
    for (const auto& row : comparison.rows)
        rows.push_back({{"change", rowKind(row.kind)}, {"row", rowJson(row.row, names)},
                        {"old", optionalText(row.oldText)}, {"new", optionalText(row.newText)}});
    json cells = json::array();
    for (const auto& cell : comparison.cells)
        cells.push_back({{"row", rowJson(cell.row, names)}, {"ID_DGP", identifier(cell.ID_DGP)},
                         {"ID_UOM", identifier(cell.ID_UOM)}, {"graph", names.graph(cell.ID_DGP, cell.ID_UOM)},
                         {"old", cell.oldValue}, {"new", cell.newValue}});
    // These three keys are merged into the top level by WriteComparisonJson.
    return {{"persons", persons}, {"rows", rows}, {"cells", cells}};
}

}  // namespace

void WriteComparisonText(std::ostream& out, const reports::ReportComparison& comparison,
                         const reports::ComparisonNames& names)
{
    // An empty comparison prints one fixed line and nothing else.
    if (comparison.empty()) {
        out << kNoDifferences << '\n';
        return;
    }
    for (const reports::ComparisonLine& line : reports::ComparisonLines(comparison, names)) {
        out << line.what;
        if (!line.where.empty()) out << ": " << line.where;
        // When where is empty, its separator is dropped too, so the line reads: what: "old" →
        // "new".
        out << ": \"" << line.oldValue << "\" → \"" << line.newValue << "\"\n";
    }
}

void WriteComparisonJson(std::ostream& out, const reports::ReportComparison& comparison,
                         const reports::ComparisonNames& names)
{
    json keys = json::array();
    for (const auto& key : comparison.keys)
        keys.push_back({{"attribute", key.attribute}, {"old", optionalText(key.oldValue)}, {"new", optionalText(key.newValue)}});
    // same mirrors comparison.empty(), so a reader can decide without scanning the lists. keys is
    // always an array, possibly empty.
    json document = {{"same", comparison.empty()}, {"keys", keys}};
    // comment is null when it did not change. Otherwise it is an object with old and new, and
    // either of those may itself be null.
    document["comment"] = comparison.commentChanged
                              ? json{{"old", optionalText(comparison.oldComment)}, {"new", optionalText(comparison.newComment)}}
                              : json(nullptr);
    // update adds persons, rows and cells at the top level; none of these keys clash with keys,
    // same or comment.
    document.update(listJson(comparison, names));
    // Texts from a document may hold bytes that are not UTF-8: replaced, never thrown on.
    out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace ovidat::cli
