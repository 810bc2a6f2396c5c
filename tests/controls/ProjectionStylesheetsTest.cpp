// The built-in projection stylesheets applied with libxslt to the sample
// templates: each data packet must hold the records the code projection makes
// (the same fields, conversions, defaults and fixed values), and its metadata
// must describe every field a row carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../templates/TemplateSamples.h"
#include "common/Resources.h"
#include "common/XmlDocument.h"
#include "common/XmlNode.h"
#include "common/XslTransform.h"
#include "controls/FormulaDatasets.h"
#include "reports/ReportDescription.h"
#include "reports/Users.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::controls {
namespace {

using Row = std::map<std::string, std::string>;
using Rows = std::vector<Row>;

// A data packet read back from a stylesheet's output: field types and required names from its
// metadata, and the rows from its row data.
struct Packet {
    // Keyed by attrname, so field order is lost and a repeated name keeps its last type; project
    // reads row values only for the names listed here.
    std::map<std::string, std::string> fieldTypes;
    // Names whose required attribute is exactly "true", in metadata order; the tests compare this
    // as a whole list.
    std::vector<std::string> required;
    // One map per ROW element, holding only the declared attributes that the element actually
    // carries.
    Rows rows;
};

// Compiles the named built-in stylesheet, applies it to the document and reads the result, which
// must be a DATAPACKET of version 2.0.
Packet project(std::string_view stylesheet, const common::XmlDocument& document)
{
    const auto text = common::Resources::find(stylesheet);
    // A stylesheet missing from the resources is a non-fatal failure, and the empty Packet
    // returned lets the caller's comparisons report the rest instead of stopping.
    EXPECT_TRUE(text.has_value()) << stylesheet;
    if (!text) return {};
    // The stylesheet is compiled again on every call; a wrong root name or version is reported,
    // but the packet is still read.
    const auto result = common::XslTransform::compile(*text).transform(document);
    const common::XmlNode root = result.root();
    EXPECT_EQ(root.name(), "DATAPACKET");
    EXPECT_EQ(root.attribute("Version", ""), "2.0");
    Packet packet;
    for (common::XmlNode field : root.firstChild("METADATA").firstChild("FIELDS").children("FIELD")) {
        packet.fieldTypes[field.attribute("attrname", "")] = field.attribute("fieldtype", "");
        if (field.attribute("required", "") == "true") packet.required.push_back(field.attribute("attrname", ""));
    }
    for (common::XmlNode row : root.firstChild("ROWDATA").children("ROW")) {
        Row values;
        // An attribute that a row carries but the metadata does not declare is dropped, so
        // undeclared extras go unnoticed; an absent attribute stays absent, matching RowBuilder,
        // which leaves empty fields out.
        for (const auto& [name, type] : packet.fieldTypes) {
            if (auto value = row.attribute(name)) values[name] = *value;
        }
        packet.rows.push_back(std::move(values));
    }
    return packet;
}

// Projects a template through its XML document.
Packet project(std::string_view stylesheet, const templates::TemplateDocument& document)
{
    return project(stylesheet, document.xml());
}

// Record fields as the packet writes them: empty fields are left out.
class RowBuilder {
public:
    // Writes the value in decimal through std::to_string unless templates::isEmpty reports it as
    // empty; returning *this lets the calls chain.
    template <class T>
    RowBuilder& number(const char* name, T value)
    {
        if (!templates::isEmpty(value)) row_[name] = std::to_string(value);
        return *this;
    }
    // Empty text counts as absent, so a field holding "" and a missing field compare equal.
    RowBuilder& text(const char* name, std::string_view value)
    {
        if (!value.empty()) row_[name] = std::string(value);
        return *this;
    }
    RowBuilder& date(const char* name, templates::Date value)
    {
        // An invalid date, where ok() is false, is left out like any other empty field.
        if (!value.ok()) return *this;
        char buffer[16];
        // Formats the date as yyyymmdd with zero padding, so 2024-02-01 becomes "20240201", the
        // form the Period packet is expected to carry.
        std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", static_cast<int>(value.year()),
                      static_cast<unsigned>(value.month()), static_cast<unsigned>(value.day()));
        row_[name] = buffer;
        return *this;
    }
    // Writes the ten item fields that object, argument and filter records share; each is left out
    // when empty, as number and text do.
    RowBuilder& items(const FormulaItemFields& f)
    {
        return number("ID_DTABLE", f.ID_DTABLE)
            .number("NUMBER_DTABLE", f.NUMBER_DTABLE)
            .number("ID_DROW", f.ID_DROW)
            .number("NUMBER_DROW", f.NUMBER_DROW)
            .number("ID_DGP", f.ID_DGP)
            .number("NUMBER_DGP", f.NUMBER_DGP)
            .number("ID_REF", f.ID_REF)
            .text("CODE_REF", f.CODE_REF)
            .number("ID_UOM", f.ID_UOM)
            .text("CODE_UOM", f.CODE_UOM);
    }
    // Moves the row out and leaves the builder empty; rowsOf uses a fresh builder for each record.
    Row done() { return std::move(row_); }

private:
    Row row_;
};

// Maps each record to one Row through the build callback, which takes the builder and the record,
// and keeps the records' order.
template <class Record, class Build>
Rows rowsOf(const std::vector<Record>& records, Build build)
{
    Rows rows;
    for (const auto& record : records) {
        RowBuilder builder;
        build(builder, record);
        rows.push_back(builder.done());
    }
    return rows;
}

// The datasets' index order is the reader's business; compare the records as sets.
Rows sorted(Rows rows)
{
    // std::map's lexicographic operator< orders the rows, so duplicates survive and two lists
    // match when they hold the same rows the same number of times.
    std::sort(rows.begin(), rows.end());
    return rows;
}

using templates::TemplateDatasets;

// Pairs one stylesheet with the code projection it must match. Each entry of kProjections sets
// exactly one of the two pointers, and the test calls the template one when it is set.
struct Expected {
    const char* stylesheet;
    Rows (*templateRows)(const TemplateDatasets&);
    Rows (*formulaRows)(const FormulaDatasets&);
};

// Thirteen entries, six over template datasets and seven over formula datasets; the lambdas
// capture nothing, so they convert to the plain function pointers of Expected. Each lambda lists
// the fields its record writes, so a field added to a stylesheet must also be added here or the
// row comparison fails.
const Expected kProjections[] = {
    {"FormTemplate_xslt",
     [](const TemplateDatasets& d) {
         return rowsOf(d.formTemplate, [](RowBuilder& b, const templates::FormTemplateRecord& r) {
             b.number("ID_FT", r.ID_FT).text("INDEX_FT", r.INDEX_FT).text("NAME_FT", r.NAME_FT);
             b.text("OKUD_FT", r.OKUD_FT).number("ID_ESNT", r.ID_ESNT).number("ID_PT", r.ID_PT);
             b.number("ID_REFLST", r.ID_REFLST).number("IS_HAVE_DETAIL", r.IS_HAVE_DETAIL);
             b.text("INDEX_TEMPLATE", r.INDEX_TEMPLATE).number("VER_NUMBER", r.VER_NUMBER);
         });
     },
     nullptr},
    {"DescriptionGraphP_xslt",
     [](const TemplateDatasets& d) {
         return rowsOf(d.descriptionGraphP, [](RowBuilder& b, const templates::DescriptionGraphPRecord& r) {
             b.number("ID_DGP", r.ID_DGP).number("ID_PARENT_DGP", r.ID_PARENT_DGP).number("NUMBER_DGP", r.NUMBER_DGP);
             b.text("NAME_DGP", r.NAME_DGP).number("WIDTH_GRAPH", r.WIDTH_GRAPH).number("ID_UOM", r.ID_UOM);
             b.text("FORMAT_UOM", r.FORMAT_UOM).number("ID_DTABLE", r.ID_DTABLE).number("ISLEAF", r.ISLEAF);
             b.number("LVL", r.LVL);
         });
     },
     nullptr},
    {"DescriptionRow_xslt",
     [](const TemplateDatasets& d) {
         return rowsOf(d.descriptionRow, [](RowBuilder& b, const templates::DescriptionRowRecord& r) {
             b.number("ID_DROW", r.ID_DROW).number("CODE_DROW", r.CODE_DROW).number("NUMBER_DROW", r.NUMBER_DROW);
             b.text("NAME_DROW", r.NAME_DROW).number("ID_UOM", r.ID_UOM).text("FORMAT_UOM", r.FORMAT_UOM);
             b.number("TYPE_ROW", r.TYPE_ROW).number("ID_REFLST", r.ID_REFLST);
             b.number("IS_FILL_FULL_RESULT", r.IS_FILL_FULL_RESULT).number("ID_DTABLE", r.ID_DTABLE);
         });
     },
     nullptr},
    {"DescriptionGraphCell_xslt",
     [](const TemplateDatasets& d) {
         return rowsOf(d.descriptionGraphCell, [](RowBuilder& b, const templates::DescriptionGraphCellRecord& r) {
             b.number("ID_DROW", r.ID_DROW).number("ID_DGP", r.ID_DGP).number("ID_REF", r.ID_REF);
             b.number("ID_DTABLE", r.ID_DTABLE);
         });
     },
     nullptr},
    {"Reference_xslt",
     [](const TemplateDatasets& d) {
         return rowsOf(d.reference, [](RowBuilder& b, const templates::ReferenceRecord& r) {
             b.number("ID_REF", r.ID_REF).number("ID_PARENT_REF", r.ID_PARENT_REF).text("CODE_REF", r.CODE_REF);
             b.text("NAME_REF", r.NAME_REF).number("IS_FULL_RESULT", r.IS_FULL_RESULT);
             b.number("ID_REFLST", r.ID_REFLST).number("ISLEAF", r.ISLEAF);
         });
     },
     nullptr},
    {"Period_xslt",
     [](const TemplateDatasets& d) {
         return rowsOf(d.period, [](RowBuilder& b, const templates::PeriodRecord& r) {
             b.number("ID_P", r.ID_P).text("NAME_P", r.NAME_P).date("BEGINDATE_P", r.BEGINDATE_P);
             b.date("FINALDATE_P", r.FINALDATE_P).number("ID_PT", r.ID_PT);
             b.number("IS_LONG_TIME_STORE", r.IS_LONG_TIME_STORE);
         });
     },
     nullptr},
    {"ConstantList_xslt", nullptr,
     [](const FormulaDatasets& d) {
         return rowsOf(d.constantList, [](RowBuilder& b, const ConstantListRecord& r) {
             b.number("ID_VARLST", r.ID_VARLST).text("NAME_VARLST", r.NAME_VARLST);
             b.text("VALUE_VARLST", r.VALUE_VARLST).number("ID_FL", r.ID_FL).number("ORDER_NUM", r.ORDER_NUM);
         });
     }},
    {"FormulaObject_xslt", nullptr,
     [](const FormulaDatasets& d) {
         return rowsOf(d.formulaObject, [](RowBuilder& b, const FormulaObjectRecord& r) {
             b.items(r).number("TypeObject", r.TypeObject).number("ID_FL", r.ID_FL).number("ORDER_NUM", r.ORDER_NUM);
         });
     }},
    {"FormulaArgument_xslt", nullptr,
     [](const FormulaDatasets& d) {
         return rowsOf(d.formulaArgument, [](RowBuilder& b, const FormulaArgumentDataRecord& r) {
             b.number("ID_FL", r.ID_FL).number("ExprNumber", r.ExprNumber).number("TYPE_ARGUMENT", r.TYPE_ARGUMENT);
             b.text("NumberArgValue", r.NumberArgValue).number("ResultCalculatedInExpr", r.ResultCalculatedInExpr);
             b.items(r).number("TypeObject", r.TypeObject).number("SIDE_ARGUMENT", r.SIDE_ARGUMENT);
             b.number("ID_REF_DET", r.ID_REF_DET).text("CODE_REF_DET", r.CODE_REF_DET);
             b.number("ORDER_NUM", r.ORDER_NUM);
         });
     }},
    {"FormulaList_xslt", nullptr,
     [](const FormulaDatasets& d) {
         return rowsOf(d.formulaList, [](RowBuilder& b, const FormulaListRecord& r) {
             b.number("ID_FL", r.ID_FL).number("ORDER_NUM", r.ORDER_NUM).number("CONTROL_LEVEL", r.CONTROL_LEVEL);
             b.number("FORMULA_TYPE", r.FORMULA_TYPE).text("FORMULA_TEXT", r.FORMULA_TEXT);
             b.text("FORMULA_COMMENT", r.FORMULA_COMMENT).text("PARSED_TEXT", r.PARSED_TEXT);
         });
     }},
    {"ExpressionList_xslt", nullptr,
     [](const FormulaDatasets& d) {
         return rowsOf(d.expressionList, [](RowBuilder& b, const ExpressionListRecord& r) {
             b.number("ID_FL", r.ID_FL).number("ExprNumber", r.ExprNumber).number("Operation", r.Operation);
         });
     }},
    {"FormulaDetailing_xslt", nullptr,
     [](const FormulaDatasets& d) {
         return rowsOf(d.formulaDetailing, [](RowBuilder& b, const FormulaDetailingRecord& r) {
             b.number("ID_FL", r.ID_FL).number("ORDER_NUM", r.ORDER_NUM).number("ID_REF", r.ID_REF);
             b.text("CODE_REF", r.CODE_REF);
         });
     }},
    {"FormulaFilter_xslt", nullptr,
     [](const FormulaDatasets& d) {
         return rowsOf(d.formulaFilter, [](RowBuilder& b, const FormulaFilterRecord& r) {
             b.number("ID_FL", r.ID_FL).items(r).number("ExprNumber", r.ExprNumber).number("Operation", r.Operation);
         });
     }},
};

// Parameterised over the sample template file names given by INSTANTIATE_TEST_SUITE_P below.
class ProjectionStylesheetsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ProjectionStylesheetsTest, PacketsHoldTheRecordsOfTheCodeProjection)
{
    const auto document = templates::test::sampleTemplate(GetParam());
    ASSERT_TRUE(document.loaded());
    // templateData and formulaData are the code projections; template entries read the first and
    // formula entries the second.
    const auto templateData = document.datasets();
    const auto formulaData = projectFormulas(document);
    for (const auto& expected : kProjections) {
        SCOPED_TRACE(expected.stylesheet);
        const Packet packet = project(expected.stylesheet, document);
        // Relies on every entry setting one of its two pointers.
        const Rows rows =
            expected.templateRows ? expected.templateRows(*templateData) : expected.formulaRows(*formulaData);
        // Compared as sorted lists, because packet row order follows the stylesheet while dataset
        // order follows its index.
        EXPECT_EQ(sorted(packet.rows), sorted(rows));
        // The richest sample fills every packet but the detailing one (it has no detailing lists).
        if (std::string(GetParam()) == "rich-with-formulas.xml" &&
            std::string(expected.stylesheet) != "FormulaDetailing_xslt") {
            EXPECT_FALSE(packet.rows.empty());
        }
        // Every required field must appear in every row. row.at throws if a FormulaArgument row
        // has no TypeObject, and gtest reports that as a test failure.
        for (const auto& name : packet.required) {
            for (const auto& row : packet.rows) {
                // A side without an item carries no table, row or graph (the packet keeps the field required).
                if (std::string(expected.stylesheet) == "FormulaArgument_xslt" && row.at("TypeObject") == "-1")
                    continue;
                EXPECT_TRUE(row.count(name)) << name;
            }
        }
    }
}

// Each sample template runs the whole table of projections once.
INSTANTIATE_TEST_SUITE_P(SampleTemplates, ProjectionStylesheetsTest,
                         ::testing::Values("small.xml", "rich.xml", "rich-with-formulas.xml", "detailing.xml"));

// What the packets hold per the format, independent of the code projection.
TEST(ProjectionStylesheets, PacketsFollowTheDatasetDefinitions)
{
    const auto rich = templates::test::sampleTemplate("rich-with-formulas.xml");
    const auto small = templates::test::sampleTemplate("small.xml");

    // small.xml holds one form template whose only required field is INDEX_TEMPLATE; NAME_FT is
    // typed string.
    const Packet form = project("FormTemplate_xslt", small);
    ASSERT_EQ(form.rows.size(), 1u);
    EXPECT_EQ(form.rows[0].at("INDEX_TEMPLATE"), "1-т (кратк) 2024");
    EXPECT_EQ(form.fieldTypes.at("NAME_FT"), "string");
    EXPECT_EQ(form.required, std::vector<std::string>{"INDEX_TEMPLATE"});

    // Periods keep their dates as they stand and carry the period type.
    const Packet periods = project("Period_xslt", small);
    // Three periods; the first begins on 2024-02-01 and carries period type 3.
    ASSERT_EQ(periods.rows.size(), 3u);
    EXPECT_EQ(periods.rows[0].at("BEGINDATE_P"), "20240201");
    EXPECT_EQ(periods.rows[0].at("ID_PT"), "3");
    EXPECT_EQ(periods.fieldTypes.at("FINALDATE_P"), "date");

    // Graphs of a table carry the table's id; a root graph has no parent.
    const Packet graphs = project("DescriptionGraphP_xslt", small);
    // The third graph belongs to table 1301 and carries neither a parent nor a width attribute.
    ASSERT_EQ(graphs.rows.size(), 3u);
    EXPECT_EQ(graphs.rows[2].at("ID_DTABLE"), "1301");
    EXPECT_EQ(graphs.rows[2].count("ID_PARENT_DGP"), 0u);
    EXPECT_EQ(graphs.rows[2].count("WIDTH_GRAPH"), 0u);

    // A template without reference lists gives an empty packet, not an error.
    EXPECT_TRUE(project("Reference_xslt", small).rows.empty());
    EXPECT_TRUE(project("FormulaList_xslt", small).rows.empty());

    // A root position has ID_PARENT_REF -1 written in the packet itself.
    const Packet positions = project("Reference_xslt", rich);
    ASSERT_FALSE(positions.rows.empty());
    EXPECT_TRUE(std::any_of(positions.rows.begin(), positions.rows.end(),
                            [](const Row& row) { return row.at("ID_PARENT_REF") == "-1"; }));
    // row.at throws when ID_REFLST is absent, so this line also requires the field on every
    // position.
    for (const auto& row : positions.rows) EXPECT_FALSE(row.at("ID_REFLST").empty());

    // Steps name their operation by code; both sides of every step are there.
    const Packet steps = project("ExpressionList_xslt", rich);
    const Packet arguments = project("FormulaArgument_xslt", rich);
    ASSERT_FALSE(steps.rows.empty());
    // Each step's Operation must be an integer code from -1 to 16, and the step must have argument
    // rows on side 0 and side 1 matched by ID_FL and ExprNumber; std::stoi throws on non-numeric
    // text.
    for (const auto& step : steps.rows) {
        const int code = std::stoi(step.at("Operation"));
        EXPECT_TRUE(code >= -1 && code <= 16) << code;
        for (const char* side : {"0", "1"}) {
            EXPECT_TRUE(std::any_of(arguments.rows.begin(), arguments.rows.end(),
                                    [&](const Row& row) {
                                        return row.at("ID_FL") == step.at("ID_FL") &&
                                               row.at("ExprNumber") == step.at("ExprNumber") &&
                                               row.at("SIDE_ARGUMENT") == side;
                                    }))
                << step.at("ID_FL") << "/" << step.at("ExprNumber") << " side " << side;
        }
    }
}

// An item document built for the fixed values of the object and filter packets.
TEST(ProjectionStylesheets, ObjectAndFilterPacketsWriteTheFixedValues)
{
    // One formula, ID_FL 7, with a step whose operation and left argument kind are unknown names,
    // three used objects (a graph, a row and a cell), plain graph and row filters plus nested and
    // top-level ttNot expressions, and two detailing references, one with the position id "22.0".
    const auto document = templates::TemplateDocument::parse(R"(<TEMPLATE_ROOT><TEMPLATE_GSN/><FORMULA_ROOT><FORMULAS>
<row ID_FL="7" ORDER_NUM="1" CONTROL_LEVEL="0" FORMULA_TYPE="0" FORMULA_TEXT="t" PARSED_TEXT="p"><DETAILS>
<ExpressionList><row ExprNumber="0" Operation="ttNoSuch"><LeftArgItem ArgType="atWhat"/>
<RightArgItem ArgType="atOther" NumberArgValue="2.5"/></row></ExpressionList>
<UsedInFomulaObjectList>
<GraphReportItem TableID="1" TableNumber="1" GraphID="3" GraphNumber="2" ItemNumber="1"/>
<RowReportItem TableID="1" TableNumber="1" RowID="4" RowNumber="5" HRPositionID="0" UOMPositionID="9" ItemNumber="2"/>
<GraphCellReportItem TableID="1" TableNumber="1" RowID="4" RowNumber="5" GraphID="3" GraphNumber="2" ItemNumber="3"/>
</UsedInFomulaObjectList>
<FilterList><GraphReportItem TableID="1" TableNumber="1" GraphID="3" GraphNumber="2"/>
<RowReportItem TableID="1" TableNumber="1" RowID="4" RowNumber="5"/>
<FilterExpression ExprNumber="2" Operation="ttTree"><RowReportItem TableID="1" TableNumber="1" RowID="6" RowNumber="6" HRPositionID="11"/>
<FilterExpression ExprNumber="3" Operation="ttNot"><RowReportItem TableID="1" TableNumber="1" RowID="6" RowNumber="6" HRPositionID="12"/></FilterExpression>
</FilterExpression>
<FilterExpression ExprNumber="4" Operation="ttNot"><RowReportItem TableID="1" TableNumber="1" RowID="6" RowNumber="6" HRPositionID="13"/></FilterExpression>
</FilterList><SpecificationList><ReferenceItem ItemNumber="4" HRPositionID="21" HRCode="05"/>
<ReferenceItem ItemNumber="5" HRPositionID="22.0" HRCode="07"/></SpecificationList></DETAILS></row></FORMULAS></FORMULA_ROOT></TEMPLATE_ROOT>)");
    ASSERT_TRUE(document.loaded());
    const auto data = projectFormulas(document);
    const Rows objects = project("FormulaObject_xslt", document).rows;
    ASSERT_EQ(objects.size(), 3u);
    // The graph item has no row, reference or unit, so those are written as -1 rather than left
    // out, while NUMBER_DROW, CODE_REF and CODE_UOM stay absent; ItemNumber becomes ORDER_NUM.
    // Comparing the whole Row also rules out extra fields.
    EXPECT_EQ(objects[0], (Row{{"ID_DTABLE", "1"},
                               {"NUMBER_DTABLE", "1"},
                               {"ID_DROW", "-1"},
                               {"ID_DGP", "3"},
                               {"NUMBER_DGP", "2"},
                               {"ID_REF", "-1"},
                               {"ID_UOM", "-1"},
                               {"TypeObject", "0"},
                               {"ID_FL", "7"},
                               {"ORDER_NUM", "1"}}));
    EXPECT_EQ(objects[1].at("ID_DGP"), "-1");
    EXPECT_EQ(objects[1].at("ID_REF"), "-1");  // 0 is no position
    // UOMPositionID is carried through as ID_UOM.
    EXPECT_EQ(objects[1].at("ID_UOM"), "9");
    EXPECT_EQ(objects[2].at("ID_REF"), "-1");  // absent

    const Rows filters = project("FormulaFilter_xslt", document).rows;
    // Filter records follow document order, with a nested expression after its parent. The plain
    // graph and row filters get ExprNumber -1 with Operation -1 and 0, and each FilterExpression
    // keeps its own ExprNumber.
    std::vector<std::pair<std::string, std::string>> rules;  // (ExprNumber, Operation)
    for (const auto& row : filters) rules.emplace_back(row.at("ExprNumber"), row.at("Operation"));
    const std::vector<std::pair<std::string, std::string>> expectedRules = {
        {"-1", "-1"}, {"-1", "0"}, {"2", "1"}, {"3", "3"}, {"4", "2"}};
    EXPECT_EQ(rules, expectedRules);
    // The graph filter has no row, and every later filter is a row item without a graph, so these
    // fields are -1.
    EXPECT_EQ(filters[0].at("ID_DROW"), "-1");
    for (std::size_t i = 1; i < filters.size(); ++i) EXPECT_EQ(filters[i].at("ID_DGP"), "-1");

    // Unknown names: operation -1; argument kind -1 on the left, 0 on the right.
    EXPECT_EQ(project("ExpressionList_xslt", document).rows.at(0).at("Operation"), "-1");
    const Rows arguments = project("FormulaArgument_xslt", document).rows;
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].at("TYPE_ARGUMENT"), "-1");
    EXPECT_EQ(arguments[1].at("TYPE_ARGUMENT"), "0");
    // The right side keeps its NumberArgValue text and, having no item, gets TypeObject -1, the
    // case that the required-field loop of the parameterised test skips.
    EXPECT_EQ(arguments[1].at("NumberArgValue"), "2.5");
    EXPECT_EQ(arguments[1].at("TypeObject"), "-1");

    const Rows detailing = project("FormulaDetailing_xslt", document).rows;
    // One record per ReferenceItem of the SpecificationList.
    ASSERT_EQ(detailing.size(), 2u);
    // In the second reference, ItemNumber 5 becomes ORDER_NUM, the position text "22.0" is written
    // as the integer 22, and the code "07" keeps its leading zero as text.
    EXPECT_EQ(detailing[1], (Row{{"ID_FL", "7"}, {"ORDER_NUM", "5"}, {"ID_REF", "22"}, {"CODE_REF", "07"}}));

    // The same records as the code projection.
    for (const auto& expected : kProjections) {
        // Only formula packets apply here; this hand-built document is checked against
        // projectFormulas in the same way as the samples.
        if (!expected.formulaRows) continue;
        SCOPED_TRACE(expected.stylesheet);
        EXPECT_EQ(sorted(project(expected.stylesheet, document).rows), sorted(expected.formulaRows(*data)));
    }
}

// The report projections over a report document: the description's one record and one
// record per responsible person, the same persons the report reader takes.
TEST(ProjectionStylesheets, ReportPacketsHoldTheDescriptionAndThePersons)
{
    // A description with a 38-digit ID_REF, an escaped quote in NAME_ESN and two USERS elements:
    // the first has an empty DEPARTMENT and the second has no PHONE or EMAIL.
    const auto report = common::XmlDocument::parse(
        "<REPORT_ROOT><REPORT><DESCRIPTION APP_VER=\"1.2.3.4.ARM\" DB_VER=\"5\" FT_VER=\"3\" "
        "ID_REF=\"12345678901234567890123456789012345678\" ID_FT=\"7\" ID_P=\"202401\" CODE_ESN=\"100000000001\" "
        "NAME_ESN=\"Завод &quot;А&quot;\">"
        "<USERS NAME=\"Иванов И. И.\" DEPARTMENT=\"\" PHONE=\"+375 17 000\" EMAIL=\"i@example.org\"/>"
        "<USERS NAME=\"Петрова\" DEPARTMENT=\"Бухгалтерия\"/>"
        "</DESCRIPTION></REPORT></REPORT_ROOT>");
    const Packet description = project("DescriptionReport_xslt", report);
    ASSERT_EQ(description.rows.size(), 1u);
    // The attributes pass through as text: the entity becomes a plain quote, and the long ID_REF,
    // typed string in the metadata, keeps every digit.
    EXPECT_EQ(description.rows[0], (Row{{"APP_VER", "1.2.3.4.ARM"}, {"DB_VER", "5"}, {"FT_VER", "3"},
                                        {"ID_REF", "12345678901234567890123456789012345678"}, {"ID_FT", "7"},
                                        {"ID_P", "202401"}, {"CODE_ESN", "100000000001"}, {"NAME_ESN", "Завод \"А\""}}));
    EXPECT_EQ(description.fieldTypes.at("ID_REF"), "string");

    const Packet persons = project("Users_xslt", report);
    // NAME, PHONE and EMAIL are marked required, yet the second USERS element has neither phone
    // nor email; the rows below are checked against the reader, not against this list.
    EXPECT_EQ(persons.required, (std::vector<std::string>{"NAME", "PHONE", "EMAIL"}));
    reports::TUsers users;
    users.LoadFromDescription(reports::GetReportDescriptionNode(report));
    // Rows and TUsers records must match in count and in order, index by index.
    ASSERT_EQ(persons.rows.size(), users.records().size());
    for (std::size_t i = 0; i < persons.rows.size(); ++i) {
        const auto& person = users.records()[i];
        Row expected;
        for (const auto& [name, value] : {std::pair<const char*, std::string>{"NAME", person.NAME},
                                         {"DEPARTMENT", person.DEPARTMENT}, {"PHONE", person.PHONE},
                                         {"EMAIL", person.EMAIL}}) {
            // Empty values are left out of the expected row, as the packet leaves them out, so the
            // first person's empty DEPARTMENT is absent on both sides.
            if (!value.empty()) expected[name] = value;
        }
        EXPECT_EQ(persons.rows[i], expected) << i;
    }
}

// The ticket print view over a ticket document: captions, bold values, the dates cut
// from their dateTime texts, the detailing line blank when the value is empty.
TEST(ProjectionStylesheets, TicketPrintShowsTheTicketsValues)
{
    const auto text = common::Resources::find("TicketPrn_xslt");
    ASSERT_TRUE(text.has_value());
    // Compiled once and reused by render for all three tickets.
    const auto view = common::XslTransform::compile(*text);
    // Builds a ticket from the given detailing and processing date around fixed other fields, and
    // returns the rendered page as text.
    const auto render = [&view](const std::string& detailing, const std::string& processDate) {
        const auto ticket = common::XmlDocument::parse(
            "<TicketRoot><DocInfo IndexForm=\"1-т\" DetalizationValue=\"" + detailing +
            "\" PeriodName=\"январь 2024\" CodeESN=\"12345678\" FinalResult=\"Принят\" ProcessDate=\"" + processDate +
            "\" ReceiveDate=\"2024-02-03T04:05:06.789+03:00\" ExtendedInfo=\"Нет замечаний\"/>"
            "<ContactInfo OrganizationName=\"Главстат\" ContactPhone=\"+7 000\"/><SignInfo/></TicketRoot>");
        return view.transformToString(ticket);
    };
    // The processing date is shown as day.month.year, a line break and the time, with the zone
    // suffix dropped. The receive date, with fractional seconds and a +03:00 offset, is shown with
    // a no-break space in place of the break and without the fraction.
    const std::string page = render("5 г. Минск", "2024-02-10T11:12:13Z");
    for (const char* expected : {"Квитанция о результатах приема отчета в обработку",
                                 "Отчет по форме",
                                 "<b>1-т</b>",
                                 "с детализацией",
                                 "<b>5 г. Минск</b>",
                                 "за период",
                                 "<b>январь 2024</b>",
                                 "по ЕСН с кодом ОКПО",
                                 "<b>12345678</b>",
                                 "Результат обработки",
                                 "<b>Принят</b>",
                                 "Дата обработки",
                                 "Причины отказа от приема отчета в обработку",
                                 "10.02.2024<br>11:12:13",
                                 "<b>Нет замечаний</b>",
                                 "Отчет от респондента поступил на ПЦ ",
                                 "03.02.2024\u00a004:05:06",
                                 " (указаны дата и время принимающего центра)",
                                 "Сведения об организации, принявшей отчет в обработку",
                                 "<b>Главстат</b>",
                                 "<b>+7 000</b>",
                                 "Times New Roman",
                                 "14pt"}) {
        // Each expected fragment is searched for in the raw page text, so markup such as <b> and
        // <br> must appear exactly as written.
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    }
    // Zone forms of the seconds: none, a minus offset; no detailing: the line is blank.
    const std::string other = render("", "2024-12-31T23:59:07-05:00");
    // The -05:00 offset is dropped without shifting the time or the date, so 23:59:07 on 31
    // December stays as written.
    EXPECT_NE(other.find("31.12.2024<br>23:59:07"), std::string::npos) << other;
    // With an empty detailing the caption disappears too, not only the value.
    EXPECT_EQ(other.find("с детализацией"), std::string::npos);
    // A time with no zone at all is accepted as well.
    EXPECT_NE(render("", "2024-01-02T03:04:05").find("02.01.2024<br>03:04:05"), std::string::npos);
}

}  // namespace
}  // namespace ovidat::controls
