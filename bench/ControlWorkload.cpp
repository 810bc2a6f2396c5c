/*
 * Builds the control benchmark inputs as text: a template with fixed-row tables and one
 * reference-block table, a formula source over it, and a stored report that fills it. The id
 * helpers derive every table, graph, row, group and leaf id from its indices. The template and the
 * report call the same helpers, so report rows and cells point at items the template declares.
 * Cell values are kept as integer quarters and printed with at most two decimals, so group totals
 * add up exactly. controlTemplateWithFormulas parses the bare template, compiles the source
 * against it and embeds the result.
 */
#include "ControlWorkload.h"

#include <cstdint>

#include "controls/FormulaCompiler.h"
#include "templates/TemplateDocument.h"

namespace ovidat::bench {
namespace {

// The single unit of measure, declared as ID_UOM 1 in controlTemplateXml and set on every table
// and cell.
constexpr std::int64_t kUnit = 1;
// Code of the one row of the last table; the reference formulas name it as R500.
constexpr int kReferenceRowCode = 500;

std::string n(std::int64_t value)
{
    return std::to_string(value);
}

// Ids are spread by index: table 3 is 103, its graph 10 is 3010 and its row with code 150 is
// 300150. Graph and row ids stay distinct while g is under 1000 and codes are under 100000.
std::int64_t tableId(int t)
{
    return 100 + t;
}
std::int64_t graphId(int t, int g)
{
    return t * 1000 + g;
}
std::int64_t rowId(int t, int code)
{
    return t * 100000 + code;
}
// Group 2 gets 1002000 and its leaves 1002001 upward, so leaf ids stay inside their group's block
// while a group has fewer than 999 leaves.
std::int64_t groupId(int group)
{
    return 1000000 + group * 1000;
}
std::int64_t leafId(int group, int leaf)
{
    return groupId(group) + leaf + 1;
}
// Group 3 is coded G103 and its leaf 7 is G103.107; the reference formulas filter the block by
// these group codes.
std::string groupCode(int group)
{
    return "G" + n(100 + group);
}
std::string leafCode(int group, int leaf)
{
    return groupCode(group) + "." + n(100 + leaf);
}

std::string tableXml(const ControlWorkloadParams& p, int t)
{
    std::string xml =
        "<row ID_DTABLE=\"" + n(tableId(t)) + "\" NUMBER_DTABLE=\"" + n(t) + "\" NAME_DTABLE=\"Таблица " + n(t) +
        "\" ORDER_DTABLE=\"" + n(t) + "\" ID_UOM=\"" + n(kUnit) +
        "\" FORMAT_UOM=\"15.2\" IS_PRIORITY_ROW=\"0\" HEIGHT_HEADER=\"40\" NAME_HEADER_GRAPH=\"Показатель\" "
        "WIDTH_COL_CODE=\"40\" WIDTH_COL_NAME=\"200\" WIDTH_COL_UOM=\"80\"><GRAPH_PROGRAPH>";
    for (int g = 1; g <= p.graphs; ++g)
        xml += "<row ID_DGP=\"" + n(graphId(t, g)) + "\" NUMBER_DGP=\"" + n(g) + "\" NAME_DGP=\"Графа " + n(g) +
               "\" ISLEAF=\"1\" LVL=\"1\"/>";
    xml += "</GRAPH_PROGRAPH><ROW_IN_TABLE>";
    // Every table but the last holds fixedRows rows coded from 100 and numbered from 1; the last
    // holds only the reference row, bound to list 1.
    if (t < p.tables) {
        for (int code = 100; code < 100 + p.fixedRows; ++code)
            xml += "<row ID_DROW=\"" + n(rowId(t, code)) + "\" CODE_DROW=\"" + n(code) + "\" NUMBER_DROW=\"" +
                   n(code - 99) + "\" NAME_DROW=\"Строка " + n(code) + "\" TYPE_ROW=\"1\" IS_FILL_FULL_RESULT=\"0\"/>";
    } else {
        xml += "<row ID_DROW=\"" + n(rowId(t, kReferenceRowCode)) + "\" CODE_DROW=\"" + n(kReferenceRowCode) +
               "\" NUMBER_DROW=\"1\" NAME_DROW=\"Продукция по видам\" TYPE_ROW=\"3\" "
               "ID_REFLST=\"1\" IS_FILL_FULL_RESULT=\"1\"/>";
    }
    return xml + "</ROW_IN_TABLE></row>";
}

// A value with two decimals at most, from a count of quarters.
std::string quartersText(std::int64_t quarters)
{
    static const char* const kParts[] = {"", ".25", ".5", ".75"};
    // Splits quarters into whole units and a fraction suffix, e.g. 29 gives 7.25 and 30 gives 7.5.
    return n(quarters / 4) + kParts[quarters % 4];
}

// Graph g of a row holds base + (11 - g) * 7.25, so that graph 1 is the largest and the
// formulas hold but for those written to fail.
std::int64_t cellQuarters(std::int64_t base, int g)
{
    // 29 quarters is 7.25, e.g. base 1 gives 294 quarters (73.5) in graph 1 and 33 quarters (8.25)
    // in graph 10.
    return base * 4 + (11 - g) * 29;
}

void appendCell(std::string& xml, std::int64_t row, std::int64_t graph, const std::string& value)
{
    xml += "<row ID_ROWRPT=\"" + n(row) + "\" ID_DGP=\"" + n(graph) + "\" ID_UOM=\"" + n(kUnit) + "\" VALUE_GCELL=\"" +
           value + "\"/>\n";
}

}  // namespace

ControlWorkloadParams controlWorkloadSmall()
{
    ControlWorkloadParams p;
    p.fixedRows = 500;
    p.reportedGroups = 7;
    return p;
}

ControlWorkloadParams controlWorkloadLarge()
{
    ControlWorkloadParams p;
    p.fixedRows = 3300;
    p.reportedGroups = 54;
    return p;
}

// Fixed tables contribute tables - 1 times fixedRows rows, and the reference block one row per
// reported group plus its leaves; for the small preset (19 × 500 + 7 × 100) × 10 = 102,000.
std::size_t controlWorkloadCells(const ControlWorkloadParams& p)
{
    const auto fixed = static_cast<std::size_t>(p.tables - 1) * static_cast<std::size_t>(p.fixedRows);
    const auto reference = static_cast<std::size_t>(p.reportedGroups) * static_cast<std::size_t>(1 + p.leavesPerGroup);
    return (fixed + reference) * static_cast<std::size_t>(p.graphs);
}

std::string controlTemplateXml(const ControlWorkloadParams& p)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><TEMPLATE_ROOT><TEMPLATE_GSN>)"
                      R"(<DESCRIPTION ID_FT="1" INDEX_FT="1-бенч" NAME_FT="Большой отчет" OKUD_FT="1" ID_ESNT="1" )"
                      R"(ID_PT="4" IS_HAVE_DETAIL="0" INDEX_TEMPLATE="1-бенч" VER_NUMBER="1"/>)"
                      R"(<PARTS><row ID_DPART="1" NUMBER_DPART="1" NAME_DPART="Раздел"><TABLES>)";
    for (int t = 1; t <= p.tables; ++t) xml += tableXml(p, t);
    xml += R"(</TABLES></row></PARTS><REFERENCES><row ID_REFLST="1" NAME_REFLST="Виды" TYPE_REFLST="1">)"
           "<REFERENCE_POSITIONS>";
    // Every one of p.groups groups is listed, though the report fills only the first
    // reportedGroups; IS_FULL_RESULT is 1 for the first fullTotalGroups.
    for (int group = 0; group < p.groups; ++group) {
        xml += "<row ID_REF=\"" + n(groupId(group)) + "\" CODE_REF=\"" + groupCode(group) + "\" NAME_REF=\"Группа " +
               n(group) + "\" IS_FULL_RESULT=\"" + (group < p.fullTotalGroups ? "1" : "0") + "\" ISLEAF=\"0\"/>";
        for (int leaf = 0; leaf < p.leavesPerGroup; ++leaf)
            xml += "<row ID_REF=\"" + n(leafId(group, leaf)) + "\" ID_PARENT_REF=\"" + n(groupId(group)) +
                   "\" CODE_REF=\"" + leafCode(group, leaf) + "\" NAME_REF=\"Вид " + n(leaf) + "\" ISLEAF=\"1\"/>";
    }
    xml += R"(</REFERENCE_POSITIONS></row></REFERENCES><UNIT_OF_MEASURE>)"
           R"(<row ID_UOM="1" CODE_UOM="384" NAME_UOM="тысяча рублей"/></UNIT_OF_MEASURE>)"
           R"(<PERIOD_TYPE ID_PT="4" NAME_PT="Квартальная"><PERIOD ID_P="1" NAME_P="I квартал 2024" )"
           R"(BEGINDATE_P="20240101" FINALDATE_P="20240331" IS_LONG_TIME_STORE="0"/></PERIOD_TYPE>)"
           R"(</TEMPLATE_GSN><FORMULA_ROOT/></TEMPLATE_ROOT>)";
    return xml;
}

std::string controlFormulaSource(const ControlWorkloadParams& p)
{
    std::string source;
    int id = 0;
    // Formula ids run from 1 in the order the loops below emit them.
    const auto formula = [&](const std::string& head, const std::string& body) {
        ++id;
        source += "formula " + n(id) + " " + head + " { " + body + " }\n";
    };
    const int fixedTables = p.tables - 1;
    const int rowFormulas = p.formulas * 3 / 10;
    const int referenceFormulas = p.formulas / 10;
    const int graphFormulas = p.formulas * 4 / 10;
    // The cell share takes what integer division leaves, so the four counts add up to p.formulas;
    // 1000 gives 300, 100, 400 and 200.
    const int cellFormulas = p.formulas - rowFormulas - referenceFormulas - graphFormulas;
    for (int i = 0; i < rowFormulas; ++i) {
        // Tables cycle over the fixed ones. Adjacent graphs differ by 7.25 in every row, so Ga >=
        // G(a+1) + G(a+3) - G(a+4) holds with equality, while the equality written when i % 50 is
        // 7 fails by 7.25.
        const int t = i % fixedTables + 1;
        const int a = i % 4 + 1;
        formula("row table " + n(t),
                i % 50 == 7 ? "check G" + n(a) + " = G" + n(a + 1) + ";"
                            : "check G" + n(a) + " >= G" + n(a + 1) + " + G" + n(a + 3) + " - G" + n(a + 4) + ";");
    }
    for (int i = 0; i < referenceFormulas; ++i) {
        // Every third reference formula is filtered to one reported group's subtree. G1 + G2
        // exceeds any later graph, since all values are positive and G1 is the largest.
        const std::string filter = i % 3 == 0 ? "filter tree R500['" + groupCode(i % p.reportedGroups) + "']; " : "";
        formula("row table " + n(p.tables), filter + "check G1 + G2 >= G" + n(i % 8 + 3) + ";");
    }
    for (int i = 0; i < graphFormulas; ++i) {
        const int t = i % fixedTables + 1;
        // Codes 100 to 196 reach R198 through code + 2. Row bases grow by 10 per code, so the sum
        // check holds, and the equality written when i % 50 is 3 fails by 40 quarters.
        const int code = 100 + i % 97;
        formula("graph table " + n(t), i % 50 == 3
                                           ? "check R" + n(code) + " = R" + n(code + 1) + ";"
                                           : "check R" + n(code + 2) + " + R" + n(code + 1) + " >= R" + n(code) + ";");
    }
    for (int i = 0; i < cellFormulas; ++i) {
        const int t = i % fixedTables + 1;
        const std::string cell = "T" + n(t) + ".R" + n(100 + i % 90) + ".G" + n(i % 9 + 1);
        const std::string position = "T" + n(p.tables) + ".R500['" + groupCode(i % p.reportedGroups) + "'].G1";
        // All stored values are positive, so these rounding checks hold.
        formula("cell", "check round(" + cell + " / 3, 2) * 3 + " + position + " > 0;");
    }
    return source;
}

std::string controlTemplateWithFormulas(const ControlWorkloadParams& p)
{
    const auto bare = templates::TemplateDocument::parse(controlTemplateXml(p));
    // The compiler is built over the parsed template, and withFormulas joins its output into that
    // same template before it is turned back into text.
    const controls::FormulaCompiler compiler(bare);
    return controls::FormulaCompiler::withFormulas(bare, compiler.compile(controlFormulaSource(p))).toString();
}

std::string controlReportXml(const ControlWorkloadParams& p)
{
    std::string rows;
    std::string cells;
    // About 80 bytes per cell line, so the buffer that holds most of the report is not regrown.
    cells.reserve(controlWorkloadCells(p) * 80);
    // ID_ROWRPT numbers run from 1 across fixed and reference rows; each cell carries the number
    // of the row it belongs to.
    std::int64_t next = 1;
    for (int t = 1; t < p.tables; ++t) {
        for (int code = 100; code < 100 + p.fixedRows; ++code) {
            rows += "<row ID_ROWRPT=\"" + n(next) + "\" ID_DTABLE=\"" + n(tableId(t)) + "\" ID_UOM=\"" + n(kUnit) +
                    "\" ID_DROW=\"" + n(rowId(t, code)) + "\" TYPE_ROW=\"1\"/>\n";
            for (int g = 1; g <= p.graphs; ++g)
                appendCell(cells, next, graphId(t, g), quartersText(cellQuarters(code * 10 + t, g)));
            ++next;
        }
    }
    // NUMBER_ROW is 1 for a group's own row and leaf + 2 for its leaves.
    const auto referenceRow = [&](std::int64_t id, std::int64_t position, int number) {
        rows += "<row ID_REF=\"" + n(position) + "\" ID_REFLST=\"1\" ID_ROWRPT=\"" + n(id) + "\" ID_DTABLE=\"" +
                n(tableId(p.tables)) + "\" NUMBER_ROW=\"" + n(number) + "\" ID_DROW=\"" +
                n(rowId(p.tables, kReferenceRowCode)) + "\" TYPE_ROW=\"3\"/>\n";
    };
    for (int group = 0; group < p.reportedGroups; ++group) {
        const std::int64_t groupRow = next++;
        referenceRow(groupRow, groupId(group), 1);
        for (int g = 1; g <= p.graphs; ++g) {
            std::int64_t quarters = 0;
            // The group cell sums the same quarters its leaf cells get below, so it equals their
            // total exactly; with 99 leaves, graph 10 gives 19800 + 2871 = 22671 quarters, printed
            // as 5667.75.
            for (int leaf = 0; leaf < p.leavesPerGroup; ++leaf) quarters += cellQuarters(leaf + 1, g);
            appendCell(cells, groupRow, graphId(p.tables, g), quartersText(quarters));
        }
        for (int leaf = 0; leaf < p.leavesPerGroup; ++leaf) {
            referenceRow(next, leafId(group, leaf), leaf + 2);
            for (int g = 1; g <= p.graphs; ++g)
                appendCell(cells, next, graphId(p.tables, g), quartersText(cellQuarters(leaf + 1, g)));
            ++next;
        }
    }
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                      "\n"
                      R"(<REPORT_ROOT><REPORT><DESCRIPTION APP_VER="1.0.ARM" DB_VER="5" FT_VER="1" ID_FT="1" )"
                      R"(ID_P="1" CODE_ESN="123456789012" NAME_ESN=""><USERS NAME="Иванова И. И." )"
                      R"(DEPARTMENT="Отдел" PHONE="1" EMAIL="e@example.org"/></DESCRIPTION><ROW_REPORT>)"
                      "\n";
    // Reserving once lets rows and cells be appended without regrowth; rows is emptied right
    // after, as its text is now in xml.
    xml.reserve(xml.size() + rows.size() + cells.size() + 100);
    xml += rows;
    rows = std::string();
    xml += "</ROW_REPORT><GRAPH_CELL>\n";
    xml += cells;
    xml += "</GRAPH_CELL></REPORT></REPORT_ROOT>\n";
    return xml;
}

}  // namespace ovidat::bench
