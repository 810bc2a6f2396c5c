/*
 * Implements "template info". It loads an XML template document, checks that it is a form template
 * and that the template builder accepts it. It then prints either a readable summary (parts with
 * their tables and numbered graphs, reference lists, periods grouped by type, formula count) or
 * one metadata dataset as tab-separated rows under a header. Dataset printers sit in a map keyed
 * by dataset name, each listing its record's columns through member pointers. The same map checks
 * the --dataset value before any file is read. An Error from loading or printing gives exit code
 * 1, and an unknown dataset name gives the usage code.
 */
#include "cli/TemplateCommand.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>

#include "cli/InputFile.h"
#include "common/Errors.h"
#include "controls/FormulaDatasets.h"
#include "templates/OrderGraphPrograph1.h"
#include "templates/TAVRO_TEMPLATE_BUILDER.h"
#include "templates/TemplateDocument.h"
#include "templates/TemplateStructure.h"

namespace ovidat::cli {

namespace {

using templates::Date;
using templates::TemplateDatasets;

// Field texts: an empty field prints as an empty text.
template <class T>
std::string text(T value)
{
    // Numeric fields holding the library's empty value print as an empty text; any other value
    // prints through std::to_string.
    return templates::isEmpty(value) ? std::string() : std::to_string(value);
}
std::string text(std::string_view value)
{
    // Tabs, LF and CR become spaces so a value cannot split a tab-separated row or start a new
    // line; all other characters are kept.
    std::string result(value);
    for (char& c : result)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return result;
}
std::string text(const Date& date)
{
    // A date that fails ok() prints empty; otherwise it prints as a four-digit year, two-digit
    // month and two-digit day, zero-padded and without separators.
    if (!date.ok()) return {};
    // Sixteen bytes hold the eight digits and the terminator; snprintf truncates rather than
    // writes past the buffer.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

// One column of a dataset: its field name and the text of a record's field.
template <class Record>
struct Column {
    const char* name;
    // Set by column() to render a record's field through the text overload that matches the
    // field's type.
    std::function<std::string(const Record&)> value;
};

template <class Record, class Field>
Column<Record> column(const char* name, Field Record::*field)
{
    // The member pointer is captured by value; which text overload applies is fixed at compile
    // time by the field's type.
    return {name, [field](const Record& record) { return text(record.*field); }};
}

template <class Record>
void printRows(std::ostream& out, const std::vector<Record>& records, const std::vector<Column<Record>>& columns)
{
    // Header line: the column names joined by tabs with no leading tab; every record's line then
    // follows the same column order.
    for (std::size_t i = 0; i < columns.size(); ++i) out << (i ? "\t" : "") << columns[i].name;
    out << '\n';
    for (const Record& record : records) {
        for (std::size_t i = 0; i < columns.size(); ++i) out << (i ? "\t" : "") << columns[i].value(record);
        out << '\n';
    }
}

using DatasetPrinter = std::function<void(std::ostream&, const TemplateDatasets&)>;

// Stringizes the field, so each header name is exactly the record member's name.
#define OVIDAT_COLUMN(Record, field) column<Record>(#field, &Record::field)

// A std::map, so iterating it, as the unknown-dataset message does, lists the names in sorted
// order.
std::map<std::string, DatasetPrinter> templateDatasetPrinters()
{
    using namespace templates;
    std::map<std::string, DatasetPrinter> printers;
    printers["FormTemplate"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = FormTemplateRecord;
        printRows<R>(
            out, data.formTemplate,
            {OVIDAT_COLUMN(R, ID_FT), OVIDAT_COLUMN(R, INDEX_FT), OVIDAT_COLUMN(R, NAME_FT), OVIDAT_COLUMN(R, OKUD_FT),
             OVIDAT_COLUMN(R, ID_ESNT), OVIDAT_COLUMN(R, ID_PT), OVIDAT_COLUMN(R, ID_REFLST),
             OVIDAT_COLUMN(R, IS_HAVE_DETAIL), OVIDAT_COLUMN(R, INDEX_TEMPLATE), OVIDAT_COLUMN(R, VER_NUMBER)});
    };
    printers["DescriptionPart"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = DescriptionPartRecord;
        printRows<R>(out, data.descriptionPart,
                     {OVIDAT_COLUMN(R, ID_DPART), OVIDAT_COLUMN(R, NUMBER_DPART), OVIDAT_COLUMN(R, NAME_DPART)});
    };
    printers["DescriptionTable"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = DescriptionTableRecord;
        printRows<R>(out, data.descriptionTable,
                     {OVIDAT_COLUMN(R, ID_DTABLE), OVIDAT_COLUMN(R, ID_DPART), OVIDAT_COLUMN(R, NUMBER_DTABLE),
                      OVIDAT_COLUMN(R, NAME_DTABLE), OVIDAT_COLUMN(R, ORDER_DTABLE), OVIDAT_COLUMN(R, ID_UOM),
                      OVIDAT_COLUMN(R, FORMAT_UOM), OVIDAT_COLUMN(R, IS_PRIORITY_ROW), OVIDAT_COLUMN(R, HEIGHT_HEADER),
                      OVIDAT_COLUMN(R, NAME_HEADER_GRAPH), OVIDAT_COLUMN(R, WIDTH_COL_CODE),
                      OVIDAT_COLUMN(R, WIDTH_COL_NAME), OVIDAT_COLUMN(R, WIDTH_COL_UOM)});
    };
    printers["DescriptionRow"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = DescriptionRowRecord;
        printRows<R>(out, data.descriptionRow,
                     {OVIDAT_COLUMN(R, ID_DROW), OVIDAT_COLUMN(R, CODE_DROW), OVIDAT_COLUMN(R, NUMBER_DROW),
                      OVIDAT_COLUMN(R, NAME_DROW), OVIDAT_COLUMN(R, ID_UOM), OVIDAT_COLUMN(R, FORMAT_UOM),
                      OVIDAT_COLUMN(R, TYPE_ROW), OVIDAT_COLUMN(R, ID_REFLST), OVIDAT_COLUMN(R, IS_FILL_FULL_RESULT),
                      OVIDAT_COLUMN(R, ID_DTABLE)});
    };
    printers["DescriptionGraphP"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = DescriptionGraphPRecord;
        printRows<R>(out, data.descriptionGraphP,
                     {OVIDAT_COLUMN(R, ID_DGP), OVIDAT_COLUMN(R, ID_PARENT_DGP), OVIDAT_COLUMN(R, NUMBER_DGP),
                      OVIDAT_COLUMN(R, NAME_DGP), OVIDAT_COLUMN(R, WIDTH_GRAPH), OVIDAT_COLUMN(R, ID_UOM),
                      OVIDAT_COLUMN(R, FORMAT_UOM), OVIDAT_COLUMN(R, ID_DTABLE), OVIDAT_COLUMN(R, ISLEAF),
                      OVIDAT_COLUMN(R, LVL)});
    };
    printers["DescriptionGraphCell"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = DescriptionGraphCellRecord;
        printRows<R>(out, data.descriptionGraphCell,
                     {OVIDAT_COLUMN(R, ID_DROW), OVIDAT_COLUMN(R, ID_DGP), OVIDAT_COLUMN(R, ID_REF),
                      OVIDAT_COLUMN(R, ID_DTABLE)});
    };
    printers["Reference"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = ReferenceRecord;
        printRows<R>(out, data.reference,
                     {OVIDAT_COLUMN(R, ID_REF), OVIDAT_COLUMN(R, ID_PARENT_REF), OVIDAT_COLUMN(R, CODE_REF),
                      OVIDAT_COLUMN(R, NAME_REF), OVIDAT_COLUMN(R, IS_FULL_RESULT), OVIDAT_COLUMN(R, ID_REFLST),
                      OVIDAT_COLUMN(R, ISLEAF)});
    };
    printers["UOMList"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = UOMRecord;
        printRows<R>(out, data.uomList,
                     {OVIDAT_COLUMN(R, ID_UOM), OVIDAT_COLUMN(R, CODE_UOM), OVIDAT_COLUMN(R, NAME_UOM)});
    };
    printers["UOMByReference"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = UOMByReferenceRecord;
        printRows<R>(out, data.uomByReference,
                     {OVIDAT_COLUMN(R, ID_REF), OVIDAT_COLUMN(R, ID_REFLST), OVIDAT_COLUMN(R, ID_UOM),
                      OVIDAT_COLUMN(R, FORMAT_UOM)});
    };
    printers["ReferenceList"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = ReferenceListRecord;
        printRows<R>(out, data.referenceList,
                     {OVIDAT_COLUMN(R, ID_REFLST), OVIDAT_COLUMN(R, NAME_REFLST), OVIDAT_COLUMN(R, TYPE_REFLST)});
    };
    printers["PeriodType"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = PeriodTypeRecord;
        printRows<R>(out, data.periodType, {OVIDAT_COLUMN(R, ID_PT), OVIDAT_COLUMN(R, NAME_PT)});
    };
    printers["Period"] = [](std::ostream& out, const TemplateDatasets& data) {
        using R = PeriodRecord;
        printRows<R>(out, data.period,
                     {OVIDAT_COLUMN(R, ID_P), OVIDAT_COLUMN(R, NAME_P), OVIDAT_COLUMN(R, BEGINDATE_P),
                      OVIDAT_COLUMN(R, FINALDATE_P), OVIDAT_COLUMN(R, ID_PT), OVIDAT_COLUMN(R, IS_LONG_TIME_STORE)});
    };
    return printers;
}

#undef OVIDAT_COLUMN

// Loads the template and checks that it can be built into the template objects;
// raises XmlParseError, TemplateBuildError or Error for a damaged template.
templates::TemplateDocument loadChecked(const std::string& file)
{
    // The content is parsed once for the datasets and handed again as text to the builder, which
    // reads it on its own.
    const std::string content = ReadInputFile(file);
    templates::TemplateDocument document = templates::TemplateDocument::parse(content);
    // Rejects a root other than TEMPLATE_ROOT or a document without FormTemplate rows; this
    // guarantees printSummary's front() has a record.
    if (document.xml().root().name() != "TEMPLATE_ROOT" || document.datasets()->formTemplate.empty())
        throw Error("Файл \"" + file + "\" не содержит макета формы (TEMPLATE_ROOT/TEMPLATE_GSN/DESCRIPTION)");
    // The attribute check runs before the builder, so its errors are reported before any build
    // error.
    templates::CheckTemplateAttributes(*document.datasets());
    templates::TTAVRO_TEMPLATE_BUILDER builder;
    builder.SetXml(content);
    // The built template is discarded with the builder; the build serves only to raise its
    // exceptions for a damaged template.
    builder.BuildTemplate();
    return document;
}

void printTable(std::ostream& out, const TemplateDatasets& data, const templates::DescriptionTableRecord& table)
{
    std::size_t rows = 0;
    // Counts the rows whose ID_DTABLE matches this table; the rows are not grouped in advance, so
    // each table scans all rows.
    for (const auto& row : data.descriptionRow) rows += row.ID_DTABLE == table.ID_DTABLE ? 1 : 0;
    std::vector<std::string> graphs;
    // Collects each graph the helper reports for this table, with the number it supplies, as
    // `number "name"`, so their count can be printed first.
    templates::forEachNumberedGraph(data, table.ID_DTABLE,
                                    [&](const templates::DescriptionGraphPRecord& graph, std::int32_t number) {
                                        graphs.push_back(std::to_string(number) + " \"" + text(graph.NAME_DGP) + "\"");
                                    });
    out << "    Таблица " << text(table.NUMBER_DTABLE) << " \"" << text(table.NAME_DTABLE) << "\" (ID_DTABLE "
        << text(table.ID_DTABLE) << "): строк " << rows << ", граф " << graphs.size() << '\n';
    for (const std::string& graph : graphs) out << "      графа " << graph << '\n';
}

void printStructure(std::ostream& out, const TemplateDatasets& data)
{
    out << "Разделов: " << data.descriptionPart.size() << ", таблиц: " << data.descriptionTable.size()
        << ", строк: " << data.descriptionRow.size() << '\n';
    for (const auto& part : data.descriptionPart) {
        out << "  Раздел " << text(part.NUMBER_DPART) << " \"" << text(part.NAME_DPART) << "\"\n";
        // Tables are matched to a part by ID_DPART; a table whose part is not listed counts in the
        // totals line but is not printed.
        for (const auto& table : data.descriptionTable)
            if (table.ID_DPART == part.ID_DPART) printTable(out, data, table);
    }
}

void printReferences(std::ostream& out, const TemplateDatasets& data)
{
    out << "Справочников: " << data.referenceList.size() << '\n';
    for (const auto& list : data.referenceList) {
        // A list without an entry in referencesByList prints zero positions.
        const auto positions = data.referencesByList.find(list.ID_REFLST);
        out << "  " << text(list.ID_REFLST) << " \"" << text(list.NAME_REFLST) << "\": позиций "
            << (positions == data.referencesByList.end() ? 0 : positions->second.size()) << '\n';
    }
    out << "Единиц измерения: " << data.uomList.size() << '\n';
    out << "Периодов: " << data.period.size() << '\n';
    for (const auto& type : data.periodType) {
        out << "  " << text(type.NAME_PT) << " (ID_PT " << text(type.ID_PT) << "):";
        // Periods are grouped under their type by ID_PT; a period whose type is not listed is
        // counted only in the total line.
        for (const auto& period : data.period)
            if (period.ID_PT == type.ID_PT) out << ' ' << text(period.ID_P);
        out << '\n';
    }
}

void printSummary(std::ostream& out, const templates::TemplateDocument& document)
{
    const TemplateDatasets& data = *document.datasets();
    // Only the first FormTemplate record is summarised; loadChecked has already rejected an empty
    // dataset.
    const auto& form = data.formTemplate.front();
    out << "Макет " << text(form.ID_FT) << " \"" << text(form.INDEX_FT) << "\" " << text(form.NAME_FT) << '\n';
    out << "Версия: " << text(form.VER_NUMBER) << ", ОКУД: " << text(form.OKUD_FT) << '\n';
    printStructure(out, data);
    printReferences(out, data);
    out << "Формул: " << controls::projectFormulas(document)->formulaList.size() << '\n';
}

}  // namespace

void TemplateCommand::declare(CLI::App& command)
{
    // Exactly one subcommand must be given, and "info" is the only one declared.
    command.require_subcommand(1, 1);
    CLI::App* info = command.add_subcommand("info", "Summary of a template, or one of its metadata datasets");
    info->add_option("template", templateFile_, "Template document (XML)")->required()->check(CLI::ExistingFile);
    info->add_option("--dataset", dataset_, "Print this metadata dataset as tab-separated rows");
}

int TemplateCommand::run(CliStreams& streams)
{
    // The map is built before the file is read, so an unknown dataset name fails without touching
    // the template.
    const auto printers = templateDatasetPrinters();
    const auto printer = printers.find(dataset_);
    // An empty --dataset selects the summary; the failed lookup for "" is then never used.
    if (!dataset_.empty() && printer == printers.end()) {
        streams.err << "Неизвестный набор данных \"" << dataset_ << "\". Допустимые имена:";
        for (const auto& [name, unused] : printers) streams.err << ' ' << name;
        streams.err << '\n';
        return kExitUsage;
    }
    // Declared outside the try block, so the printer branch and the summary share one loaded
    // document.
    templates::TemplateDocument document;
    try {
        document = loadChecked(templateFile_);
        if (dataset_.empty())
            printSummary(streams.out, document);
        else
            printer->second(streams.out, *document.datasets());
    } catch (const Error& error) {
        streams.err << templateFile_ << ": " << error.what() << '\n';
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ovidat::cli
