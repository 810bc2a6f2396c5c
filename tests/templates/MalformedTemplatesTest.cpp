/*
 * Runs every file in the malformed templates folder through the builder, the document loader and
 * each dataset class, and checks that bad input ends in a parse error, a build error carrying a
 * known message part, or a successful build, never in a crash. kCases ties each file name to its
 * outcome, and the first test keeps that map and the folder in step so that no file goes
 * unchecked. readEverything opens each dataset class on a loaded document and calls its lookups
 * with ids that may be absent, so only the absence of exceptions is checked. A last test pins how
 * unreadable attribute values surface in the datasets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "TemplateSamples.h"
#include "templates/DescriptionGraphCell.h"
#include "templates/DescriptionTable.h"
#include "templates/FormTemplate.h"
#include "templates/OrderGraphPrograph1.h"
#include "templates/PeriodType.h"
#include "templates/RefLst.h"
#include "templates/Reference.h"
#include "templates/TAVRO_TEMPLATE_BUILDER.h"
#include "templates/TemplateReferences.h"
#include "templates/UOMPositionRef.h"

namespace ovidat::templates {
namespace {

namespace fs = std::filesystem;

// Marker compared by content with each expected value, so the build test can route a case to the
// parse-error branch; no real message part may equal it.
const char* const kParseError = "<parse error>";
// Marker for cases that must build without error; like kParseError it is matched by string
// equality, not by pointer identity.
const char* const kBuilds = "";

// Every file of tests/data/templates/malformed with what the builder makes of it:
// a parse error, a part of the build error message, or a successful build.
const std::map<std::string, std::string> kCases{
    {"broken.xml", kParseError},
    {"empty.xml", kParseError},
    {"duplicate_table_number.xml", "Макет содержит две таблицы с номером 1"},
    {"duplicate_row_code.xml", "Таблица 1 макета содержит две строки с кодом 10"},
    {"duplicate_position_code.xml", "Справочник 9001 макета содержит две позиции с кодом 01"},
    {"duplicate_unit_code.xml", "Макет содержит две единицы измерения с кодом 792"},
    {"graph_parent_later.xml",
     "Графа 1 таблицы 1 макета ссылается на родительскую графу 9401, которая не описана перед ней"},
    {"units_without_positions.xml",
     "Справочник 9001 макета содержит единицы измерения позиций, но не содержит позиций"},
    {"unit_of_unknown_position.xml", "Справочник 9001 макета содержит единицу измерения отсутствующей позиции 9999"},
    {"garbage_values.xml", "ссылается на родительскую графу 9401"},
    {"not_a_template.xml", kBuilds},
    {"description_without_attributes.xml", kBuilds},
    {"duplicate_graph_id.xml", "Таблица 1 макета содержит две графы с идентификатором 9401"},
    {"duplicate_position_id.xml", "Справочник 9001 макета содержит две позиции с идентификатором 9101"},
};

// Cases that every loader refuses as the builder does (the trees could not be walked).
const std::set<std::string> kRefusedByEveryLoader{"duplicate_graph_id.xml", "duplicate_position_id.xml"};

// The coverage test requires every entry in this folder to appear in kCases, so a file added here
// needs a matching case.
fs::path malformedFolder()
{
    return ovidat::test::testDataFolder() / "templates" / "malformed";
}

// Feeds CheckReportReferencePositions three rows whose template row and position ids are negative,
// a plausible id and zero, so the lookups run on damaged documents. row() indexes a three-element
// array, so it relies on callers staying below rowCount().
class EveryRowSource : public IReportRowSource {
public:
    std::size_t rowCount() const override { return 3; }
    ReportRowInfo row(std::size_t index) const override
    {
        const std::int64_t ids[] = {-5, 9501, 0};
        // The same id fills both the template row slot and the position slot, while table 9301,
        // type 3 and unit -1 stay fixed for every row.
        return {1, ids[index], 9301, 3, ids[index], -1};
    }
};

// Opens every dataset class over the document and moves through it.
void readEverything(const TemplateDocument& document)
{
    TFormTemplate form;
    form.OpenDataPacket(document);
    TDescriptionTable tables;
    tables.OpenDataPacket(document);
    // Walks each table record and calls lookups at every position with ids such as -1 and 9501
    // that may not exist; the results are ignored because only the absence of exceptions matters.
    for (bool more = tables.first(); more; more = tables.next()) {
        tables.CanEditingGraphCell(1, 1, -1);
        tables.DescriptionGraphP().HaveGraphPrographWithoutUOM();
        tables.DescriptionRow().GetCodeDRowByIdDRow(false, 9501);
    }
    TDescriptionGraphCell cells;
    cells.OpenDataPacket(document);
    cells.CanEditingGraphCell(1, -1, -1, -1, -1);
    TReference reference;
    reference.OpenDataPacket(document);
    reference.SetIdRefLst(9001);
    reference.GetIdRoot(true);
    TUOMPositionRef units;
    units.OpenDataPacket(document);
    units.SetIdHRC(9101);
    TRefLst lists;
    lists.OpenDataPacket(document);
    lists.GetTypeRefLstById(-1);
    TPeriodType periods;
    periods.OpenDataPacket(document);
    periods.Period().GetIdPeriodByDate(std::chrono::year(2024) / 1 / 1);
    // Constructing the order numbering walks every table's graph tree.
    TOrderGraphPrograph1 order(document);
    CheckReportReferencePositions(false, document, EveryRowSource());
}

TEST(MalformedTemplatesTest, EveryFileIsCoveredAndEveryCaseHasItsFile)
{
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(malformedFolder())) files.insert(entry.path().filename().string());
    // Stops early if the folder is missing or empty, since the first loop would then pass without
    // checking anything.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) EXPECT_TRUE(kCases.contains(file)) << "no case for " << file;
    for (const auto& [file, expected] : kCases) EXPECT_TRUE(files.contains(file)) << "missing file " << file;
}

TEST(MalformedTemplatesTest, BuilderFailsWithAClearMessageAndNothingCrashes)
{
    for (const auto& [file, expected] : kCases) {
        SCOPED_TRACE(file);
        const std::string text = ovidat::test::readFile(malformedFolder() / file);
        TTAVRO_TEMPLATE_BUILDER builder;
        // Parse-error cases must fail the same way in the builder and in the loader; nothing is
        // left to build or read, so the case ends here.
        if (expected == kParseError) {
            EXPECT_THROW(builder.SetXml(text), XmlParseError);
            EXPECT_THROW(TemplateDocument::parse(text), XmlParseError);
            continue;
        }
        // Outside parse-error cases the XML must parse, so an exception here fails the test
        // instead of being expected.
        builder.SetXml(text);
        if (expected == kBuilds) {
            EXPECT_NO_THROW(builder.BuildTemplate());
        } else {
            // Only TemplateBuildError is caught, so any other exception type escapes and fails the
            // test; the message only has to contain the expected part, not equal it.
            try {
                builder.BuildTemplate();
                ADD_FAILURE() << "built without error";
            } catch (const TemplateBuildError& error) {
                EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
            }
            // A failed build must leave no template behind.
            EXPECT_EQ(builder.Template(), nullptr);
        }
        // For these cases the loader throws the same build error, and its full message must equal
        // the expected text exactly, so their kCases entries hold whole messages rather than
        // parts.
        if (kRefusedByEveryLoader.contains(file)) {
            try {
                TemplateDocument::parse(text);
                ADD_FAILURE() << "loaded without error";
            } catch (const TemplateBuildError& error) {
                EXPECT_EQ(std::string(error.what()), expected);
            }
            continue;
        }
        // Every other case, including ones the builder rejects, must still load and survive every
        // dataset class.
        EXPECT_NO_THROW(readEverything(TemplateDocument::parse(text)));
    }
}

// garbage_values.xml holds damaged values: unparseable numbers come back empty and unparseable
// dates not ok, while readable numbers, even odd ones such as -7 and -3, are kept as they are.
TEST(MalformedTemplatesTest, DamagedValuesReadAsEmpty)
{
    const auto document = TemplateDocument::load(malformedFolder() / "garbage_values.xml");
    const auto data = document.datasets();
    ASSERT_EQ(data->descriptionTable.size(), 1u);
    EXPECT_TRUE(isEmpty(data->descriptionTable[0].ID_DTABLE));
    EXPECT_TRUE(isEmpty(data->descriptionTable[0].ORDER_DTABLE));
    EXPECT_EQ(data->descriptionTable[0].IS_PRIORITY_ROW, -7);
    EXPECT_TRUE(isEmpty(data->descriptionRow.at(0).TYPE_ROW));
    EXPECT_EQ(data->descriptionRow.at(0).CODE_DROW, 1);
    EXPECT_EQ(data->reference.at(0).ID_PARENT_REF, -3);
    EXPECT_FALSE(data->period.at(0).BEGINDATE_P.ok());
    TDescriptionTable tables;
    tables.OpenDataPacket(document);
    // With the table id unreadable, the open table reports -1, a priority flag of -7 does not
    // count as set, and no rows are shown, even though the row dataset holds a record.
    EXPECT_EQ(tables.IdTable(), -1);
    EXPECT_FALSE(tables.PriorityRow());
    EXPECT_EQ(tables.DescriptionRow().recordCount(), 0u);
}

}  // namespace
}  // namespace ovidat::templates
