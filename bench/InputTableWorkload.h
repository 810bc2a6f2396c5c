/*
 * Builds the input table the benchmarks open: generatedTemplate writes the template XML,
 * fillReport fills a ReportData row by row through addRow, and Workload parses the template and
 * fills the report together. The split flag reaches both, so template units and report records
 * agree. Workload also holds a QuietInteraction and an id counter for records the table creates
 * later.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/UserInteraction.h"
#include "reports/ReportData.h"
#include "templates/TemplateDocument.h"

// The generated input table the input-table benchmarks open: 5,000 report rows of 20 graphs.
namespace ovidat::bench {

constexpr int kFixedRows = 100;
constexpr int kFreeRows = 2400;
// Rows: 100 fixed + 2400 free + 2500 reference = 5000. With split, every second position is used,
// with two records each: 1250 × 2 = 2500, so the total stays 5000.
constexpr int kPositions = 2500;  // 5,000 report rows in all
constexpr int kGraphGroups = 4;
constexpr int kGraphsPerGroup = 5;  // 20 leaf graphs
// Matches ID_DTABLE="10" in the template, and every report row carries it.
constexpr std::int64_t kTable = 10;

// One table: fixed rows, a free block and a reference block of a 2,500-position list;
// four graph groups of five leaves each.
// With split units every position has two unit records ("тонна" and "штука") and the last
// two graph groups their own unit: the stub and those ten graphs merge the two records of
// each position, some 15,000 spans in all.
inline std::string generatedTemplate(bool split)
{
    std::string xml =
        "<TEMPLATE_ROOT><TEMPLATE_GSN><DESCRIPTION ID_FT=\"1\" VER_NUMBER=\"1\"/><PARTS>"
        "<row ID_DPART=\"2\" NUMBER_DPART=\"1\" NAME_DPART=\"Раздел\"><TABLES>"
        "<row ID_DTABLE=\"10\" NUMBER_DTABLE=\"1\" NAME_DTABLE=\"Таблица\" ORDER_DTABLE=\"1\" "
        "ID_UOM=\"16\" FORMAT_UOM=\"12.1\" IS_PRIORITY_ROW=\"1\" NAME_HEADER_GRAPH=\"Показатель\">"
        "<GRAPH_PROGRAPH>";
    // leaf keeps counting across groups, so leaf graph ids run 1000..1019 while group ids run
    // 100..103.
    int leaf = 0;
    for (int g = 0; g < kGraphGroups; ++g) {
        const int parent = 100 + g;
        xml += "<row ID_DGP=\"" + std::to_string(parent) + "\" NUMBER_DGP=\"" + std::to_string(g + 1) +
               "\" NAME_DGP=\"Группа\" ISLEAF=\"0\" LVL=\"1\"/>";
        for (int c = 0; c < kGraphsPerGroup; ++c, ++leaf)
            xml += "<row ID_DGP=\"" + std::to_string(1000 + leaf) + "\" ID_PARENT_DGP=\"" + std::to_string(parent) +
                   "\" NUMBER_DGP=\"" + std::to_string(c + 1) +
                   "\" NAME_DGP=\"Графа\" WIDTH_GRAPH=\"80\" ISLEAF=\"1\" LVL=\"2\"" +
                   (split && g >= 2 ? " ID_UOM=\"16\" FORMAT_UOM=\"12.1\"" : "") + "/>";
    }
    xml += "</GRAPH_PROGRAPH><ROW_IN_TABLE>";
    for (int r = 0; r < kFixedRows; ++r)
        xml += "<row ID_DROW=\"" + std::to_string(5000 + r) + "\" CODE_DROW=\"" + std::to_string(100 + r) +
               "\" NUMBER_DROW=\"" + std::to_string(r + 1) + "\" NAME_DROW=\"Строка\" TYPE_ROW=\"1\"/>";
    // Row 6000 is the free block (TYPE_ROW 2) and row 6001 the reference block (TYPE_ROW 3) over
    // list 7.
    xml +=
        "<row ID_DROW=\"6000\" CODE_DROW=\"900\" NUMBER_DROW=\"200\" NAME_DROW=\"Прочее\" TYPE_ROW=\"2\"/>"
        "<row ID_DROW=\"6001\" CODE_DROW=\"901\" NUMBER_DROW=\"201\" NAME_DROW=\"Виды\" TYPE_ROW=\"3\" "
        "ID_REFLST=\"7\" IS_FILL_FULL_RESULT=\"1\"/></ROW_IN_TABLE></row></TABLES></row></PARTS>"
        "<REFERENCES><row ID_REFLST=\"7\" NAME_REFLST=\"Виды\" TYPE_REFLST=\"1\"><REFERENCE_POSITIONS>";
    for (int p = 0; p < kPositions; ++p)
        xml += "<row ID_REF=\"" + std::to_string(20000 + p) + "\" CODE_REF=\"" + std::to_string(p) +
               "\" NAME_REF=\"Позиция " + std::to_string(p) + "\" IS_FULL_RESULT=\"0\" ISLEAF=\"1\"/>";
    xml += "</REFERENCE_POSITIONS><REFERENCE_UOM>";
    // Every position gets unit 11; with split it also gets unit 12, the second record of that
    // position.
    for (int p = 0; p < kPositions; ++p)
        xml += "<row ID_REF=\"" + std::to_string(20000 + p) + "\" ID_UOM=\"11\" FORMAT_UOM=\"12.3\"/>" +
               (split ? "<row ID_REF=\"" + std::to_string(20000 + p) + "\" ID_UOM=\"12\" FORMAT_UOM=\"12\"/>" : "");
    xml +=
        "</REFERENCE_UOM></row></REFERENCES><UNIT_OF_MEASURE><row ID_UOM=\"11\" NAME_UOM=\"тонна\"/>"
        "<row ID_UOM=\"12\" NAME_UOM=\"штука\"/><row ID_UOM=\"16\" NAME_UOM=\"тысяча "
        "рублей\"/></UNIT_OF_MEASURE></TEMPLATE_GSN></TEMPLATE_ROOT>";
    return xml;
}

inline void addRow(ovidat::reports::ReportData& report, std::int64_t id, std::int64_t idDrow, std::int16_t type,
                   std::int32_t number, std::int64_t idRef, std::int64_t unit)
{
    ovidat::reports::ReportRow row;
    row.ID_ROWRPT = id;
    row.ID_DROW = idDrow;
    row.ID_DTABLE = kTable;
    row.TYPE_ROW = type;
    row.ID_UOM = unit;
    // A zero number or idRef leaves the field unset; fixed rows pass 0 for both.
    if (number > 0) row.NUMBER_ROW = number;
    if (idRef > 0) row.ID_REF = idRef;
    if (type == 2) row.VALUE_FREE_ROW = "Вид " + std::to_string(number);
    report.datasets().rows().append(row);
    // One cell per leaf graph 1000..1019 in the row's unit. The value is id % 997, a point, and
    // the graph index; for id 1000 and g 3 that gives "3.3".
    for (int g = 0; g < kGraphGroups * kGraphsPerGroup; ++g)
        report.datasets().cells().append(id, 1000 + g, unit, std::to_string(id % 997) + "." + std::to_string(g));
}

// A report with every cell of the 5,000 rows filled.
inline void fillReport(ovidat::reports::ReportData& report, bool split)
{
    std::int64_t id = 1;
    // Ids start at 1: fixed rows take 1..100 and free rows 101..2500.
    for (int r = 0; r < kFixedRows; ++r) addRow(report, id++, 5000 + r, 1, 0, 0, 16);
    for (int r = 0; r < kFreeRows; ++r) addRow(report, id++, 6000, 2, r + 1, 0, 16);
    // With split, p steps 0, 2, 4, …, and each position gets a unit-11 and a unit-12 record with
    // the same number p+1 and ID_REF.
    for (int p = 0; p < kPositions; p += split ? 2 : 1) {
        addRow(report, id++, 6001, 3, p + 1, 20000 + p, 11);
        if (split) addRow(report, id++, 6001, 3, p + 1, 20000 + p, 12);
    }
}

// Shows no messages, answers every question with Yes and returns no file from either file dialog.
class QuietInteraction : public ovidat::platform::IUserInteraction {
public:
    void showMessage(const std::string&, const std::string&, ovidat::platform::MessageIcon) override {}
    ovidat::platform::Answer ask(const std::string&, const std::string&, ovidat::platform::Buttons,
                            ovidat::platform::MessageIcon) override
    {
        return ovidat::platform::Answer::Yes;
    }
    std::optional<std::string> chooseOpenFile(const ovidat::platform::FileDialogRequest&) override { return {}; }
    std::optional<std::string> chooseSaveFile(const ovidat::platform::FileDialogRequest&) override { return {}; }
};

struct Workload {
    explicit Workload(bool split = false)
        : templateDocument(ovidat::templates::TemplateDocument::parse(generatedTemplate(split)))
    {
        // Called once here, so it runs outside every timed loop.
        templateDocument.datasets();
        fillReport(report, split);
    }
    ovidat::templates::TemplateDocument templateDocument;
    ovidat::reports::ReportData report;
    QuietInteraction ui;
    // Starts above the ids 1..5000 that fillReport assigns, so records created by the table do not
    // collide with them.
    std::int64_t nextId = 1'000'000;
};

}  // namespace ovidat::bench
