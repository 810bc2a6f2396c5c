/*
 * Turns the places and changes of a ReportComparison into readable Russian lines. When template
 * data is given, ComparisonNames resolves identifiers through the template's id indexes. Without
 * template data, or for an identifier the template lacks, it prints the bare identifier in
 * parentheses. Graph numbers are collected once in the constructor, and the other names are looked
 * up on each call. ComparisonLines walks the comparison section by section and uses RowWhere and
 * the names to describe each change.
 */
#include "reports/ComparisonNames.h"

#include "templates/OrderGraphPrograph1.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::reports {
namespace {

// Adds its own leading space, so callers append it straight after a word or number.
std::string quoted(std::string_view text)
{
    return " \"" + std::string(text) + "\"";
}

// "(ID_X 5)": an identifier the template does not explain.
std::string bareId(const char* field, std::int64_t id)
{
    return std::string("(") + field + " " + std::to_string(id) + ")";
}

// Resolves an id through one of TemplateDatasets' indexes, chosen by member pointer, into the
// matching record vector. Answers null when there is no template data or when the index answers
// kNone.
template <class Record>
const Record* find(const templates::TemplateDatasets* data, const templates::IdIndex templates::TemplateDatasets::*index,
                   const std::vector<Record> templates::TemplateDatasets::*records, std::int64_t id)
{
    if (data == nullptr) return nullptr;
    const std::uint32_t at = (data->*index).first(id);
    return at == templates::IdIndex::kNone ? nullptr : &(data->*records)[at];
}

}  // namespace

ComparisonNames::ComparisonNames(const templates::TemplateDatasets* templateData) : template_(templateData)
{
    if (template_ == nullptr) return;
    // Only graphs that forEachNumberedGraph reports get a number; any other graph is later named
    // by its bare ID_DGP.
    templates::forEachNumberedGraph(*template_, -1, [this](const templates::DescriptionGraphPRecord& graph, std::int32_t number) {
        graphNumbers_.emplace(graph.ID_DGP, number);
    });
}

std::string ComparisonNames::table(std::int64_t idDtable) const
{
    using templates::TemplateDatasets;
    const auto* record = find(template_, &TemplateDatasets::tableById, &TemplateDatasets::descriptionTable, idDtable);
    if (record == nullptr) return "таблица " + bareId("ID_DTABLE", idDtable);
    return "таблица " + std::to_string(record->NUMBER_DTABLE) + quoted(record->NAME_DTABLE);
}

std::string ComparisonNames::row(const RowPlace& place) const
{
    using templates::TemplateDatasets;
    const auto* record = find(template_, &TemplateDatasets::rowById, &TemplateDatasets::descriptionRow, place.ID_DROW);
    std::string text = record == nullptr ? "строка " + bareId("ID_DROW", place.ID_DROW)
                                         : "строка " + std::to_string(record->CODE_DROW);
    // Each part is added only when the place has it: a non-null position, unit and number, and an
    // occurrence above 0 for a repeated row, e.g. "строка 10, № 3 (повтор 1)".
    if (!isNull(place.ID_REF)) {
        const auto* position =
            find(template_, &TemplateDatasets::referenceById, &TemplateDatasets::reference, place.ID_REF);
        text += position == nullptr ? ", позиция " + bareId("ID_REF", place.ID_REF)
                                    : ", позиция " + std::string(position->CODE_REF) + quoted(position->NAME_REF);
    }
    if (!isNull(place.ID_UOM)) text += ", " + unit(place.ID_UOM);
    if (!isNull(place.NUMBER_ROW)) text += ", № " + std::to_string(place.NUMBER_ROW);
    if (place.occurrence > 0) text += " (повтор " + std::to_string(place.occurrence) + ")";
    return text;
}

std::string ComparisonNames::graph(std::int64_t idDgp, std::int64_t idUom) const
{
    const auto number = graphNumbers_.find(idDgp);
    std::string text = number == graphNumbers_.end() ? "графа " + bareId("ID_DGP", idDgp)
                                                     : "графа " + std::to_string(number->second);
    if (!isNull(idUom)) text += ", " + unit(idUom);
    return text;
}

std::string ComparisonNames::unit(std::int64_t idUom) const
{
    using templates::TemplateDatasets;
    const auto* record = find(template_, &TemplateDatasets::uomById, &TemplateDatasets::uomList, idUom);
    // The two forms read "ед. изм. (ID_UOM 4)" and "ед. изм. "тонна"", where the space in the
    // second comes from quoted.
    return record == nullptr ? "ед. изм. " + bareId("ID_UOM", idUom) : "ед. изм." + quoted(record->NAME_UOM);
}

std::string RowWhere(const RowPlace& place, const ComparisonNames& names)
{
    return names.table(place.ID_DTABLE) + ", " + names.row(place);
}

std::string PersonText(const ResponsiblePerson& person)
{
    // The fields are joined by ", " as they are, empty ones included.
    return person.NAME + ", " + person.DEPARTMENT + ", " + person.PHONE + ", " + person.EMAIL;
}

namespace {

std::string keyLabel(const std::string& attribute)
{
    if (attribute == "ID_FT") return "макет формы (ID_FT)";
    if (attribute == "ID_P") return "период (ID_P)";
    if (attribute == "CODE_ESN") return "отчитывающаяся единица (CODE_ESN)";
    if (attribute == "ID_REF") return "детализация (ID_REF)";
    // Attributes without a label are shown under their own name.
    return attribute;
}

const char* rowWhat(RowChange::Kind kind)
{
    switch (kind) {
    case RowChange::Kind::Added: return "Строка добавлена";
    case RowChange::Kind::Removed: return "Строка удалена";
    case RowChange::Kind::TextChanged: return "Текст строки";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

}  // namespace

std::vector<ComparisonLine> ComparisonLines(const ReportComparison& comparison, const ComparisonNames& names)
{
    std::vector<ComparisonLine> lines;
    // An absent old or new value becomes empty text.
    for (const KeyChange& key : comparison.keys)
        lines.push_back({"Отчет", keyLabel(key.attribute), key.oldValue.value_or(""), key.newValue.value_or("")});
    if (comparison.commentChanged)
        lines.push_back({"Комментарий", "", comparison.oldComment.value_or(""), comparison.newComment.value_or("")});
    // Removed persons are listed before added ones, with the person text in the old or the new
    // column.
    for (const ResponsiblePerson& person : comparison.personsRemoved)
        lines.push_back({"Ответственное лицо удалено", "", PersonText(person), ""});
    for (const ResponsiblePerson& person : comparison.personsAdded)
        lines.push_back({"Ответственное лицо добавлено", "", "", PersonText(person)});
    for (const RowChange& row : comparison.rows)
        lines.push_back({rowWhat(row.kind), RowWhere(row.row, names), row.oldText.value_or(""), row.newText.value_or("")});
    for (const CellChange& cell : comparison.cells) {
        // A row split by units already names the unit of its cells.
        const std::int64_t unit = cell.ID_UOM == cell.row.ID_UOM ? kNull<std::int64_t> : cell.ID_UOM;
        // Example: a cell with ID_UOM 4 in a row split by unit 4 reads "..., графа 3"; a cell with
        // any other unit also gets ", ед. изм. ...".
        lines.push_back({"Ячейка", RowWhere(cell.row, names) + ", " + names.graph(cell.ID_DGP, unit), cell.oldValue,
                         cell.newValue});
    }
    return lines;
}

}  // namespace ovidat::reports
