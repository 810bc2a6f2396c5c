/*
 * Feeds damaged and oversized templates through the template parser, the template builder, input
 * table construction, the control run and the formula compiler. chainTemplate generates one table
 * whose graph chain and reference position chain have chosen depths, so the depth limit can be
 * tested exactly at the limit and just past it. A chain at the limit must work in every stage; a
 * deeper one must be refused with a TemplateBuildError that names the level limit. Files in the
 * malformed folder may be refused by the loader, but once loaded they must get through table
 * building and the control, or fail with an Error that has a message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ControlSamples.h"
#include "ScriptedInteraction.h"
#include "controls/ControlRun.h"
#include "controls/FormulaCompiler.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"
#include "templates/TAVRO_TEMPLATE_BUILDER.h"
#include "templates/TemplateStructure.h"

// Damaged and hostile templates in the editor build, the control and the formula
// compiler: each finishes with a result or one of our errors, never a crash.
namespace ovidat::controls {
namespace {

namespace fs = std::filesystem;

// Matches ID_DTABLE, the two ID_DROW values and ID_UOM written by chainTemplate.
constexpr std::int64_t kTable = 21;
constexpr std::int64_t kFixedRow = 11;
constexpr std::int64_t kBlockRow = 12;
// Graph and position identifiers count up from these, so the n-th link of a chain has identifier
// first + n - 1.
constexpr std::int64_t kFirstGraph = 1'000'001;
constexpr std::int64_t kFirstPosition = 2'000'001;
constexpr std::int64_t kUnit = 7;
const ReportVersionInfo kVersion{-1, {2024, 4, 1, 0, 0, 0, 0}, "123456789012", 20241};

// One table whose graphs form a chain `graphDepth` deep (the innermost one is the only
// leaf) and whose block row draws on a list of positions chained `positionDepth` deep,
// every inner position a complete total.
std::string chainTemplate(int graphDepth, int positionDepth)
{
    // The fixed row 11 and block row 12 use reference 5, whose positions are generated below;
    // FORMULA_ROOT is left empty.
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><TEMPLATE_ROOT><TEMPLATE_GSN>
<DESCRIPTION ID_FT="41" INDEX_FT="цепь" NAME_FT="Глубокие цепочки" ID_PT="4" IS_HAVE_DETAIL="0" VER_NUMBER="1"/>
<PARTS><row ID_DPART="31" NUMBER_DPART="1" NAME_DPART="I"><TABLES>
<row ID_DTABLE="21" NUMBER_DTABLE="1" NAME_DTABLE="Т" ORDER_DTABLE="1" ID_UOM="7" IS_PRIORITY_ROW="0"><GRAPH_PROGRAPH>)";
    // Each graph after the first names the previous one as its parent: depth 3 gives 1000001 to
    // 1000003, with only 1000003 marked as a leaf at LVL 3.
    for (int i = 0; i < graphDepth; ++i) {
        text += "<row ID_DGP=\"" + std::to_string(kFirstGraph + i) + "\"";
        if (i > 0) text += " ID_PARENT_DGP=\"" + std::to_string(kFirstGraph + i - 1) + "\"";
        text += " NUMBER_DGP=\"1\" NAME_DGP=\"g\" ISLEAF=\"" + std::string(i + 1 == graphDepth ? "1" : "0") +
                "\" LVL=\"" + std::to_string(i + 1) + "\"/>\n";
    }
    text += R"(</GRAPH_PROGRAPH><ROW_IN_TABLE>
<row ID_DROW="11" CODE_DROW="100" NUMBER_DROW="1" NAME_DROW="Строка" TYPE_ROW="1"/>
<row ID_DROW="12" CODE_DROW="300" NUMBER_DROW="2" NAME_DROW="Блок" TYPE_ROW="3" ID_REFLST="5" IS_FILL_FULL_RESULT="1"/>
</ROW_IN_TABLE></row></TABLES></row></PARTS>
<REFERENCES><row ID_REFLST="5" NAME_REFLST="Цепь" TYPE_REFLST="1"><REFERENCE_POSITIONS>)";
    // Positions chain the same way, with codes p0, p1, and so on, every one marked as a full
    // total.
    for (int i = 0; i < positionDepth; ++i) {
        text += "<row ID_REF=\"" + std::to_string(kFirstPosition + i) + "\"";
        if (i > 0) text += " ID_PARENT_REF=\"" + std::to_string(kFirstPosition + i - 1) + "\"";
        text += " CODE_REF=\"p" + std::to_string(i) + "\" NAME_REF=\"p\" IS_FULL_RESULT=\"1\" ISLEAF=\"" +
                std::string(i + 1 == positionDepth ? "1" : "0") + "\"/>\n";
    }
    text += R"(</REFERENCE_POSITIONS></row></REFERENCES>
<UNIT_OF_MEASURE><row ID_UOM="7" CODE_UOM="384" NAME_UOM="тысяча рублей"/></UNIT_OF_MEASURE>
<PERIOD_TYPE ID_PT="4" NAME_PT="Квартальная"><PERIOD ID_P="20241" NAME_P="I квартал 2024" BEGINDATE_P="20240101" FINALDATE_P="20240331"/></PERIOD_TYPE>
</TEMPLATE_GSN><FORMULA_ROOT/></TEMPLATE_ROOT>)";
    return text;
}

// Builds the input table of every table of the template over an empty report.
void buildEveryTable(const templates::TemplateDocument& document)
{
    // An empty report is enough, since only the building of the table layout is exercised.
    reports::ReportData report;
    report.LoadReportXMLFromDS(std::nullopt, "<REPORT_ROOT><REPORT><DESCRIPTION/></REPORT></REPORT_ROOT>");
    ovidat::test::ScriptedInteraction ui;
    // Row identifiers handed to the input table start at 9000 and increase by one per request.
    std::int64_t nextRowId = 9000;
    reports::TInputTable table(report, document, [&nextRowId] { return nextRowId++; }, ui);
    for (const auto& t : document.datasets()->descriptionTable) table.BuildTable(t.ID_DTABLE);
}

// Runs the control over a report with a fixed row and one row per position (the leaf
// holds 5, every total 0), all values in the deepest graph. The verdict.
bool runControl(const templates::TemplateDocument& document, std::int64_t leafGraph, int positions)
{
    // The fixed row gets 1 and each position row gets 0, except the last, the only leaf, which
    // gets 5.
    test::TestReport report(document);
    report.cell(report.fixed(kFixedRow), leafGraph, "1", kUnit);
    for (int i = 0; i < positions; ++i)
        report.cell(report.position(kBlockRow, kFirstPosition + i, kUnit), leafGraph, i + 1 == positions ? "5" : "0",
                    kUnit);
    reports::GraphCellIndex index;
    ReferenceBranchCache branches;
    ControlRun run(document, report.datasets.rows(), report.datasets.cells(), index, branches, kVersion);
    common::XmlDocument protocol;
    // No control levels are passed, so this returns the verdict of the run.
    return run.SaveProtocolToXML(protocol, TControlLevelList{}, true);
}

// A chain exactly kMaxTreeDepth deep must be accepted by each stage.
TEST(HostileTemplatesTest, ChainsAtTheDepthLimitWorkEverywhere)
{
    const int depth = templates::kMaxTreeDepth;
    const auto document = templates::TemplateDocument::parse(chainTemplate(depth, depth));
    EXPECT_NO_THROW(buildEveryTable(document));
    reports::ReportData report;
    report.LoadReportXMLFromDS(std::nullopt, "<REPORT_ROOT><REPORT><DESCRIPTION/></REPORT></REPORT_ROOT>");
    ovidat::test::ScriptedInteraction ui;
    std::int64_t nextRowId = 9000;
    reports::TInputTable table(report, document, [&nextRowId] { return nextRowId++; }, ui);
    // Building table 21 again on its own exposes the layout for inspection.
    table.BuildTable(kTable);
    // However deep the graph chain, the table forms one graph band with one value column, since
    // only the innermost graph is a leaf.
    ASSERT_EQ(table.graphBands().size(), 1u);
    EXPECT_EQ(table.ColumnCount() - reports::kFirstValueField, 1);

    // The totals hold 0 while the leaf holds 5: the control finds them and finishes.
    EXPECT_FALSE(runControl(document, kFirstGraph + depth - 1, depth));

    const FormulaCompiler compiler(document);
    // The second formula names the first and the deepest position codes, so the compiler must
    // resolve references at both ends of the chain.
    const auto formulas = compiler.compile("formula 1 level 0 row table 1 { filter R100; check G1 >= 0; }\n"
                                           "formula 2 level 0 graph table 1 { check R300['p0'] >= R300['p" +
                                           std::to_string(depth - 1) + "']; }\n");
    EXPECT_FALSE(formulas.isNull());
    // The template builder reads the same text separately from TemplateDocument.
    templates::TTAVRO_TEMPLATE_BUILDER builder;
    builder.SetXml(chainTemplate(depth, depth));
    EXPECT_NO_THROW(builder.BuildTemplate());
}

// One link past the limit, and chains tens of thousands long, must be refused by both loaders with
// a message naming the limit.
TEST(HostileTemplatesTest, DeeperChainsAreRefusedByEveryLoader)
{
    struct Case {
        const char* name;
        int graphs;
        int positions;
        std::string expected;
    };
    const std::string limit = std::to_string(templates::kMaxTreeDepth);
    // The one-too-deep cases expect the first identifier past the limit to be named; the long
    // chains check only the message tail.
    const Case cases[] = {
        {"graphs one too deep", templates::kMaxTreeDepth + 1, 1,
         "Графа " + std::to_string(kFirstGraph + templates::kMaxTreeDepth) + " таблицы 1 макета вложена глубже " +
             limit + " уровней"},
        {"30,000 chained graphs", 30'000, 1, "макета вложена глубже " + limit + " уровней"},
        {"positions one too deep", 1, templates::kMaxTreeDepth + 1,
         "Позиция " + std::to_string(kFirstPosition + templates::kMaxTreeDepth) + " справочника 5 макета вложена глубже " +
             limit + " уровней"},
        {"20,000 chained positions", 1, 20'000, "справочника 5 макета вложена глубже " + limit + " уровней"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text goes to both loaders, and each must raise TemplateBuildError; any other
        // exception escapes and fails the test.
        const std::string text = chainTemplate(c.graphs, c.positions);
        try {
            templates::TemplateDocument::parse(text);
            ADD_FAILURE() << "loaded";
        } catch (const templates::TemplateBuildError& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
        templates::TTAVRO_TEMPLATE_BUILDER builder;
        builder.SetXml(text);
        try {
            builder.BuildTemplate();
            ADD_FAILURE() << "built";
        } catch (const templates::TemplateBuildError& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
}

// Every malformed template: the loader refuses it with one of our errors, or the input
// table of each of its tables builds and the control runs to a verdict or an error.
TEST(HostileTemplatesTest, MalformedTemplatesInTheEditorAndTheControl)
{
    const fs::path folder = ovidat::test::testDataFolder() / "templates" / "malformed";
    int loaded = 0;
    // A file counts as refused when it raises XmlParseError or TemplateBuildError; every other
    // file must get through table building and the control.
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::optional<templates::TemplateDocument> document;
        try {
            document = templates::TemplateDocument::load(entry.path());
        } catch (const XmlParseError&) {
            continue;
        } catch (const templates::TemplateBuildError&) {
            continue;
        }
        // Counts files that got past the loader, so the final check fails if every file in the
        // folder was refused.
        ++loaded;
        try {
            // An Error from table building is accepted as long as it carries a message.
            buildEveryTable(*document);
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()), "");
        }
        try {
            test::TestReport report(*document);
            for (const auto& row : document->datasets()->descriptionRow) {
                // TYPE_ROW 1 rows are added as fixed rows and every other row as one free row,
                // then each gets the value 1 in every graph with unit -1.
                const std::int64_t id = row.TYPE_ROW == 1 ? report.fixed(row.ID_DROW) : report.free(row.ID_DROW, 1);
                for (const auto& graph : document->datasets()->descriptionGraphP) report.cell(id, graph.ID_DGP, "1", -1);
            }
            reports::GraphCellIndex index;
            ReferenceBranchCache branches;
            ControlRun run(*document, report.datasets.rows(), report.datasets.cells(), index, branches, kVersion);
            common::XmlDocument protocol;
            // Only reaching a verdict or a described Error matters here, so the verdict is not
            // checked.
            run.SaveProtocolToXML(protocol, TControlLevelList{}, true);
        } catch (const Error& error) {
            // A clear error is a fine end for a damaged template.
            EXPECT_NE(std::string(error.what()), "");
        }
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace ovidat::controls
