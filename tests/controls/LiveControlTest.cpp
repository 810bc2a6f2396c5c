// The live control against the control run: after every typed value the failures the live
// control keeps must be exactly the violations a whole control run finds on the same data.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "ControlSamples.h"
#include "TempDir.h"
#include "common/XPath.h"
#include "controls/ControlRun.h"
#include "controls/LiveControl.h"
#include "controls/MandatoryControl.h"
#include "controls/ProtocolWriter.h"
#include "reports/ReportDocument.h"
#include "templates/AttributeValues.h"

namespace ovidat::controls {
namespace {

namespace fs = std::filesystem;
using namespace test::ids;

// A violation as "NumberFormula | FString | NumberRes | FValue". The protocol shortens
// NumberRes of automatic entries that repeat the graph; the whole text is restored here.
std::multiset<std::string> protocolViolations(const common::XmlDocument& protocol)
{
    std::multiset<std::string> out;
    std::string graph;
    for (common::XmlNode e : common::XPath::select(protocol, "//TableAndFormula")) {
        const common::XmlNode exec = e.firstChild("FormulaExec");
        const std::string title = e.firstChild("NumberFormula").text();
        std::string where = exec.attribute("NumberRes", "");
        if (title == kAutomaticControlTitle) {
            if (where.empty()) {
                where = graph;
            } else if (where.front() == ' ') {
                where = graph + " " + where.substr(where.find('\''));
            } else {
                graph = where.substr(0, where.find(" '"));
            }
        }
        out.insert(title + " | " + e.attribute("FString", "") + " | " + where + " | " +
                   exec.firstChild("StepRes").attribute("FValue", ""));
    }
    return out;
}

std::multiset<std::string> liveViolations(const LiveControl& live)
{
    std::multiset<std::string> out;
    for (const LiveFailure& f : live.Failures())
        out.insert(f.numberFormula + " | " + f.fString + " | " + f.numberRes + " | " + f.fValue);
    return out;
}

// What one side has and the other lacks, for the failure message.
std::string difference(const std::multiset<std::string>& live, const std::multiset<std::string>& run)
{
    std::string text;
    std::vector<std::string> only;
    std::set_difference(live.begin(), live.end(), run.begin(), run.end(), std::back_inserter(only));
    for (const auto& item : only) text += "\n  live only: " + item;
    only.clear();
    std::set_difference(run.begin(), run.end(), live.begin(), live.end(), std::back_inserter(only));
    for (const auto& item : only) text += "\n  run only:  " + item;
    return text;
}

struct Fixture {
    std::shared_ptr<templates::TemplateDocument> templateDocument;
    reports::ReportDatasets datasets;
    ReportVersionInfo info;
    std::optional<TControlLevelList> levels;
};

std::multiset<std::string> fullRun(Fixture& f)
{
    reports::GraphCellIndex index;
    ReferenceBranchCache branches;
    ControlRun run(*f.templateDocument, f.datasets.rows(), f.datasets.cells(), index, branches, f.info);
    common::XmlDocument protocol;
    run.SaveProtocolToXML(protocol, f.levels, false);
    return protocolViolations(protocol);
}

// Every value cell of the report's rows with the unit its key takes.
struct CellAddress {
    std::int64_t row;
    std::int64_t graph;
    std::int64_t unit;
};
std::vector<CellAddress> valueCells(const Fixture& f)
{
    const auto& data = *f.templateDocument->datasets();
    std::vector<CellAddress> out;
    const auto& rows = f.datasets.rows();
    for (reports::RowsTable::Position p = 0; p < rows.size(); ++p) {
        const reports::ReportRow& row = rows[p];
        const auto* table = &data.descriptionTable[data.tableById.first(row.ID_DTABLE)];
        for (const auto& g : data.descriptionGraphP) {
            if (g.ID_DTABLE != row.ID_DTABLE || g.ISLEAF != 1) continue;
            std::int64_t unit = templates::idOrNone(g.ID_UOM);
            if (unit == -1) unit = table->IS_PRIORITY_ROW == 1 ? rowId(row.ID_UOM) : templates::idOrNone(table->ID_UOM);
            if (unit != -1) out.push_back({row.ID_ROWRPT, g.ID_DGP, unit});
        }
    }
    return out;
}

// Random values typed into random cells; after each the live failures equal the run's.
void typeAndCompare(Fixture& f, unsigned seed, int edits)
{
    LiveControl live(f.templateDocument, f.datasets.rows(), f.datasets.cells(), f.info.ID_REF, f.levels);
    {
        const auto expected = fullRun(f);
        const auto actual = liveViolations(live);
        ASSERT_TRUE(actual == expected) << difference(actual, expected);
    }
    const auto cells = valueCells(f);
    ASSERT_FALSE(cells.empty());
    const std::vector<std::string> values = {"0", "1", "2.5", "10", "-3", "100", "7", "0", "4", "1000"};
    std::mt19937 random(seed);
    for (int i = 0; i < edits; ++i) {
        const CellAddress& c = cells[random() % cells.size()];
        const std::string& value = values[random() % values.size()];
        SCOPED_TRACE("edit " + std::to_string(i) + ": row " + std::to_string(c.row) + " graph " +
                     std::to_string(c.graph) + " = " + value);
        const auto before = live.Revision();
        const bool changed = live.SetCellValue(c.row, c.graph, c.unit, common::Decimal::fromText(value));
        EXPECT_EQ(changed, live.Revision() != before);
        f.datasets.cells().SetValueGraphCell("", value, c.unit, c.graph, c.row);
        const auto expected = fullRun(f);
        const auto actual = liveViolations(live);
        ASSERT_TRUE(actual == expected) << difference(actual, expected);
        EXPECT_EQ(live.FailureCount(), expected.size());
    }
}

Fixture goldenCase(const std::string& name)
{
    const fs::path folder = test::controlData("protocols") / name;
    Fixture f;
    f.templateDocument = std::make_shared<templates::TemplateDocument>(
        test::templateWith(ovidat::test::readFile(folder / "formulas.txt")));
    const std::string reportText = ovidat::test::readFile(folder / "report.xml");
    const auto document = reports::ReportDocument::parse(reportText);
    const auto description = reports::GetReportDescriptionNode(document.dom());
    f.info.ID_REF = description.attributeInt("ID_REF", -1);
    ReportDocumentVersion version(reportText, *f.templateDocument, f.info);
    version.LoadReportDataSets(f.datasets);
    TControlLevelList all;
    TFormulaList list(false);
    list.OpenDataPacket(*f.templateDocument);
    list.FillControlLevelList(all);
    f.levels = all;
    return f;
}

// Positions on every level of the sample list in both blocks of table 1 (one filling its
// totals), rows of both units in table 2, and formulas of every kind that read rows,
// positions, complete totals and whole blocks.
Fixture builtCase()
{
    Fixture f;
    f.templateDocument = std::make_shared<templates::TemplateDocument>(test::templateWith(
        "formula 1 level 0 row table 1 { check G1 >= G2 + G3; }\n"
        "formula 2 level 0 graph table 1 { check R100 >= R110 + R200; }\n"
        "formula 3 level 0 cell { check T1.R300['A'].G1 >= T1.R400['A.1'].G2; }\n"
        "formula 4 level 1 row table 2 { check G2 > 0 => G1 > 0; }\n"
        "formula 5 level 0 graph table 1 { filter G1, G2; check R400['A'] + R300['B'] <= R100; }\n"
        "formula 6 level 0 cell { check T2.R510.G1 <= T2.R500['A.1.1', '168'].G1 + 5; }\n"
        "formula 7 level 0 row table 1 { filter tree R300['A'], R100; check G4 = 0 || G1 > G4; }\n"));
    test::TestReport report(*f.templateDocument);
    const auto r100 = report.fixed(kRow100);
    const auto r110 = report.fixed(kRow110);
    const auto free1 = report.free(kFree200, 1);
    const auto free2 = report.free(kFree200, 2);
    int number = 0;
    for (std::int64_t position : {kA, kA1, kA2, kA11, kA12, kB, kB1}) {
        ++number;
        const auto p300 = report.position(kBlock300, position, kRubles, number);
        const auto p400 = report.position(kBlock400, position, kRubles, number);
        report.cell(p300, 7401, std::to_string(number * 3), kRubles);
        report.cell(p400, 7402, std::to_string(number), kRubles);
    }
    report.cell(r100, 7401, "50", kRubles);
    report.cell(r110, 7401, "20", kRubles);
    report.cell(free1, 7402, "5", kRubles);
    report.cell(free2, 7401, "8", kRubles);
    const auto t2 = report.position(kBlock500, kA11, kTonnes, 1);
    report.cell(t2, 7411, "3", kTonnes);
    const auto r510 = report.fixed(kRow510);
    report.cell(r510, 7411, "6", kTonnes);
    f.datasets = std::move(report.datasets);
    // The same position in kilograms: one report row split by units shares its ID_ROWRPT.
    reports::ReportRow kilograms = f.datasets.rows()[f.datasets.rows().findRow(t2)];
    kilograms.ID_UOM = kKilograms;
    const auto& data = *f.templateDocument->datasets();
    kilograms.NAME_UOM = std::string(data.uomList[data.uomById.first(kKilograms)].NAME_UOM);
    f.datasets.rows().append(kilograms);
    f.datasets.cells().SetValueGraphCell("", "4", kKilograms, 7411, t2);
    f.info.ID_REF = kRegion01;
    f.levels = TControlLevelList{1};
    return f;
}

TEST(LiveControlTest, AgreesWithTheControlRunAfterEveryTypedValue)
{
    for (const std::string name : {"mixed", "clean"}) {
        SCOPED_TRACE(name);
        Fixture f = goldenCase(name);
        typeAndCompare(f, 7, 150);
    }
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("built report, seed " + std::to_string(seed));
        Fixture f = builtCase();
        typeAndCompare(f, seed, 300);
    }
}

// Only the checks that read the typed cell are evaluated again; the failure lands on the
// cell and goes with the value that mends it.
TEST(LiveControlTest, ATypedValueReevaluatesOnlyItsReadersAndMarksItsCells)
{
    Fixture f = builtCase();
    LiveControl live(f.templateDocument, f.datasets.rows(), f.datasets.cells(), f.info.ID_REF, f.levels);
    const std::int64_t r100 = f.datasets.rows()[0].ID_ROWRPT;
    const auto formula1 = [&](std::int64_t graph) -> const LiveFailure* {
        for (const LiveFailure* failure : live.FailuresAt(kRow100, r100, -1, graph))
            if (failure->numberFormula == "Контроль 1") return failure;
        return nullptr;
    };
    ASSERT_EQ(formula1(7402), nullptr);
    EXPECT_TRUE(live.SetCellValue(r100, 7402, kRubles, common::Decimal::fromText("80")));  // G1 50 < G2 80
    EXPECT_LT(live.LastEvaluations(), live.UnitCount() / 4);
    const LiveFailure* failure = formula1(7402);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->numberRes, "Стр. 100");
    EXPECT_EQ(failure->fValue, "50   >=   80   +   0");
    EXPECT_NE(failure->message().find("G1 >= G2 + G3"), std::string::npos);
    EXPECT_EQ(failure->place.idRowRpt, r100);
    EXPECT_EQ(failure->place.idDTable, kTable1);
    EXPECT_EQ(failure->place.idDGP, 7402);  // the first object evaluated (G2 + G3 comes first)
    EXPECT_NE(formula1(7401), nullptr);     // G1 was read as well
    EXPECT_EQ(formula1(7405), nullptr);     // G4 was not
    EXPECT_TRUE(live.SetCellValue(r100, 7402, kRubles, common::Decimal::fromText("1")));
    EXPECT_EQ(formula1(7402), nullptr);
    // The same value again changes nothing.
    EXPECT_FALSE(live.SetCellValue(r100, 7402, kRubles, common::Decimal::fromText("1")));
}

// Rows added or removed leave the control stale: it ignores values until it is built again.
TEST(LiveControlTest, ChangedRowsMakeItStale)
{
    Fixture f = builtCase();
    LiveControl live(f.templateDocument, f.datasets.rows(), f.datasets.cells(), f.info.ID_REF, f.levels);
    EXPECT_FALSE(live.Stale());
    reports::ReportRow row = f.datasets.rows()[0];
    f.datasets.rows().update(0, row);  // the same row again: nothing moved
    EXPECT_FALSE(live.Stale());
    row.ID_ROWRPT = 99999;
    f.datasets.rows().append(row);
    EXPECT_TRUE(live.Stale());
    EXPECT_FALSE(live.SetCellValue(row.ID_ROWRPT, 7401, kRubles, common::Decimal::fromText("1")));
}

// A place survives the protocol's attributes and the page's link; anything else in a link
// is no place.
TEST(LiveControlTest, PlacesReadBackFromTheProtocolAndTheLink)
{
    const CheckPlace full{7301, 7504, 9004, 7102, 7401};
    const CheckPlace graphOnly{7301, -1, -1, -1, 7402};
    for (const CheckPlace& place : {full, graphOnly}) {
        common::XmlDocument document = common::XmlDocument::createWithRoot("FormulaExec");
        WritePlace(document.root(), place);
        EXPECT_EQ(ReadPlace(document.root()), place);
        EXPECT_EQ(PlaceFromLink(PlaceLink(place)), place);
    }
    EXPECT_EQ(PlaceLink(graphOnly), "place:7301////7402");
    common::XmlDocument bare = common::XmlDocument::createWithRoot("FormulaExec");
    WritePlace(bare.root(), CheckPlace{});
    EXPECT_FALSE(bare.root().attribute("ID_DTABLE").has_value());
    for (const std::string link : {"http://example.org", "place:", "place:x/1", "place:12abc", "placed:1/2/3/4/5"})
        EXPECT_FALSE(PlaceFromLink(link).known()) << link;
    EXPECT_EQ(PlaceFromLink("place:1/2/3/4/5/6").idDGP, 5);
}

}  // namespace
}  // namespace ovidat::controls
