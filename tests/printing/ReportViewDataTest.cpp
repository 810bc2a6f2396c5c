/*
 * Tests how TReportViewData lays out a report for display. buildView parses the template and
 * report texts and builds a TReport from them with the given settings. It then passes that report,
 * the template's metadata and the report's meta to TReportViewData::build, reusing the same
 * settings. The tests check the banded header rows, data lines, captions and widths, the effect of
 * display settings, and the XML form. They also cover the number-text helpers and a limit on how
 * deep graph trees may go.
 */
#include "printing/ReportViewData.h"

#include <gtest/gtest.h>

#include "common/Errors.h"

#include "PrintingFixtures.h"

namespace ovidat::printing {
namespace {

using test::fixture;
using test::replaced;

TReportViewData buildView(const std::string& templateText, const std::string& reportText,
                          const TdmSettings& settings = TdmSettings::builtIn())
{
    // Both documents must stay alive while the TReport and the view are built from them, so they
    // are held as locals here.
    const auto templateDocument = common::XmlDocument::parse(templateText);
    const auto reportDocument = common::XmlDocument::parse(reportText);
    const TReport report(templateDocument, reportDocument, settings);
    return TReportViewData::build(report, TMetadataInfo::read(templateDocument), TReportMeta::read(reportDocument),
                                  settings, false);
}

std::vector<std::string> column(const std::vector<ViewRow>& rows, std::size_t col)
{
    std::vector<std::string> values;
    // `at` makes a row shorter than `col` throw, which fails the test instead of reading past the
    // row.
    for (const ViewRow& row : rows) values.push_back(row.at(col).value);
    return values;
}

TEST(ReportViewDataTest, BandedHeaderSpansTheGraphTree)
{
    const TReportViewData view = buildView(fixture("template.xml"), fixture("report.xml"));
    // The fixture has two document parts.
    ASSERT_EQ(view.parts.size(), 2u);
    const ViewTable& table = view.parts[0].tables.at(0);
    // Two header levels and the numbering row; 3 stub columns and 3 value columns.
    ASSERT_EQ(table.headers.size(), 3u);
    // Each header row holds one cell for every column, including covered ones, so all three rows
    // have six cells.
    ASSERT_EQ(table.headers[0].size(), 6u);
    const ViewRow& top = table.headers[0];
    EXPECT_EQ(top[0].value, "Наименование");
    // Here `row` is the span height: 2 means the caption covers both graph header rows. The cell
    // below therefore starts no value of its own and carries vmerge 2 as the continuation mark.
    EXPECT_EQ(top[0].row, 2);
    EXPECT_EQ(top[0].vmerge, 1);
    EXPECT_TRUE(table.headers[1][0].inMerge);
    EXPECT_EQ(table.headers[1][0].vmerge, 2);
    EXPECT_EQ(top[3].value, "Произведено");
    // Here `col` is the span width: "Произведено" covers its two sub-graphs, so the next cell is
    // covered and marked hmerge 2.
    EXPECT_EQ(top[3].col, 2);
    EXPECT_EQ(top[3].hmerge, 1);
    EXPECT_TRUE(top[4].inMerge);
    EXPECT_EQ(top[4].hmerge, 2);
    EXPECT_EQ(top[5].value, "Отгружено");
    // A leaf on the upper level still spans down to the last graph header row.
    EXPECT_EQ(top[5].row, 2);
    EXPECT_EQ(table.headers[1][3].value, "всего");
    EXPECT_EQ(table.headers[1][4].value, "на экспорт");
    EXPECT_FALSE(table.headers[1][3].inMerge);
    // Wrapping the single numbering row in a vector lets `column` pick its first cell.
    EXPECT_EQ(column({table.headers[2]}, 0), std::vector<std::string>{"А"});
    std::vector<std::string> numbering;
    for (const TRPTViewCell& cell : table.headers[2]) numbering.push_back(cell.value);
    // Stub columns are lettered and value columns are numbered in the numbering row.
    EXPECT_EQ(numbering, (std::vector<std::string>{"А", "Б", "В", "1", "2", "3"}));
    EXPECT_EQ(table.widths, (std::vector<int>{300, 40, 80, 110, 120, 130}));
}

TEST(ReportViewDataTest, DataLinesFollowTheTemplateRowsAndTheirBlocks)
{
    const TReportViewData view = buildView(fixture("template.xml"), fixture("report.xml"));
    const ViewTable& table = view.parts[0].tables.at(0);
    // Records follow the template's row order, and each block line is followed by the block's own
    // rows.
    EXPECT_EQ(column(table.records, 0), (std::vector<std::string>{"Продукция основная", "Продукция прочая", "Прочие виды",
                                                                  "Прокат", "Проволока", "По видам металла", "Чугун"}));
    EXPECT_EQ(column(table.records, 1), (std::vector<std::string>{"101", "102", "200", "", "", "300", "02"}));
    EXPECT_EQ(column(table.records, 2), (std::vector<std::string>{"тонна", "рубль", "", "", "", "", ""}));
    // Digit grouping; a negative keeps its sign; empty values stay empty.
    EXPECT_EQ(column(table.records, 3), (std::vector<std::string>{"1 234 567.5", "42", "", "7.25", "", "", ""}));
    EXPECT_EQ(column(table.records, 5), (std::vector<std::string>{"-1 500", "", "", "", "", "", "3"}));
    // This is the colour the view gives to cells that take no value. The data cells checked here
    // compare against it, and other cells carry 0.
    const std::uint32_t grey = 12632256;
    EXPECT_EQ(table.records[1][5].color, grey) << "a dead cell";
    EXPECT_EQ(table.records[1][4].color, 0u);
    EXPECT_EQ(table.records[2][3].color, grey) << "the block line of a row group";
    EXPECT_EQ(table.records[3][3].color, 0u);
}

TEST(ReportViewDataTest, StubCellsOfASecondKindTableStandInTheirOwnColumns)
{
    // In a second-kind table the stub holds five columns of its own.
    const TReportViewData view = buildView(fixture("second-kind-template.xml"), fixture("second-kind-report.xml"));
    const ViewTable& table = view.parts.at(0).tables.at(0);
    std::vector<std::string> header;
    for (const TRPTViewCell& cell : table.headers.at(0)) header.push_back(cell.value);
    EXPECT_EQ(header, (std::vector<std::string>{"Наименование", "Код", "Страна назначения", "Партий", "Дата договора",
                                                "Количество", "Стоимость"}));
    std::vector<std::string> numbering;
    for (const TRPTViewCell& cell : table.headers.back()) numbering.push_back(cell.value);
    EXPECT_EQ(numbering, (std::vector<std::string>{"А", "Б", "В", "Г", "Д", "1", "2"})) << "stub columns are lettered";
    EXPECT_EQ(table.widths, (std::vector<int>{200, 40, 120, 100, 80, 90, 90}));
    // The fixed row, the block line, then the block's rows by NUMBER_ROW with their stub cells:
    // a string, a number with its digits grouped, a date, a reference position; a missing cell stays empty.
    EXPECT_EQ(column(table.records, 0), (std::vector<std::string>{"Всего", "По видам продукции", "Зерно", "Масло"}));
    EXPECT_EQ(column(table.records, 2), (std::vector<std::string>{"", "", "Казахстан", "Россия"}));
    EXPECT_EQ(column(table.records, 3), (std::vector<std::string>{"", "", "12 500", ""}));
    EXPECT_EQ(column(table.records, 4), (std::vector<std::string>{"", "", "06.05.2024", "31.12.2023"}));
    // A value of "35.5" keeps its fraction unchanged, and a value of "120" is too short to be
    // grouped.
    EXPECT_EQ(column(table.records, 5), (std::vector<std::string>{"", "", "120", "35.5"}));
    EXPECT_EQ(column(table.records, 6), (std::vector<std::string>{"2 500 000", "", "", ""}));
    const std::uint32_t grey = 12632256;
    // In the block line, stub columns 2 to 4 get the grey colour, while the same columns in the
    // block's first row do not.
    for (std::size_t c = 2; c <= 4; ++c) {
        EXPECT_EQ(table.records[1][c].color, grey) << "an empty stub field of the row group, column " << c;
        EXPECT_EQ(table.records[2][c].color, 0u) << c;
    }
    // A width beyond any page is cut to one.
    const TReportViewData wide = buildView(replaced(fixture("second-kind-template.xml"), "WIDTH_DGS=\"80\"",
                                                    "WIDTH_DGS=\"99999999999\""),
                                           fixture("second-kind-report.xml"));
    // The replaced width does not fit in an int, and the view clamps it to 10000.
    EXPECT_EQ(wide.parts.at(0).tables.at(0).widths.at(4), 10000);
}

TEST(ReportViewDataTest, CaptionsOfDocumentPartsAndTables)
{
    const TReportViewData view = buildView(fixture("template.xml"), fixture("report.xml"));
    ASSERT_EQ(view.title.size(), 2u);
    EXPECT_EQ(view.title[0].value, "Форма 12-мп за 1 квартал 2024");
    // The second title line joins report facts into one "name: value" list.
    EXPECT_EQ(view.title[1].value, "Код ОКПО: 100200300400, Детализация: Чугун");
    ASSERT_EQ(view.parts[1].title.size(), 2u);
    EXPECT_EQ(view.parts[1].title[0].value, "РАЗДЕЛ II");
    EXPECT_EQ(view.parts[1].title[1].value, "ЗАТРАТЫ");
    const ViewTable& first = view.parts[0].tables[0];
    ASSERT_EQ(first.title.size(), 3u);
    EXPECT_EQ(first.title[0].value, "Таблица 1");
    // The first caption line is right-aligned and marked to start a new sheet, while the next line
    // is centred.
    EXPECT_EQ(first.title[0].align, kAlignRight);
    EXPECT_TRUE(first.title[0].newSheet);
    EXPECT_EQ(first.title[1].align, kAlignCentreBoth);
    EXPECT_EQ(first.title[2].value, "тонна");
    // Tables in ORDER_DTABLE order, whatever the document order.
    EXPECT_EQ(view.parts[1].tables[0].title[0].value, "Таблица 2");
    EXPECT_EQ(view.parts[1].tables[1].title[1].value, "Затраты: прочие");
}

TEST(ReportViewDataTest, SettingsChangeWhatIsShown)
{
    TdmSettings settings = TdmSettings::builtIn();
    // NullToZero shows null values as "0", and GraphNumeration letters the value columns instead
    // of numbering them.
    settings.setValue("NullToZero", 1);
    settings.setValue("GraphNumeration", 1);
    TReportViewData view = buildView(fixture("template.xml"), fixture("report.xml"), settings);
    const ViewTable& table = view.parts[0].tables[0];
    EXPECT_EQ(table.records[0][3].value, "1 234 567.5");
    EXPECT_EQ(table.records[1][4].value, "0") << "null shown as zero";
    // NullToZero does not fill cells that take no value.
    EXPECT_EQ(table.records[1][5].value, "") << "a dead cell stays empty";
    EXPECT_EQ(table.headers[2][3].value, "А") << "graphs lettered";

    // The settings are reset to the built-in ones so that the earlier changes do not carry into
    // the ShowAll check.
    settings = TdmSettings::builtIn();
    settings.setValue("ShowAll", 0);
    view = buildView(fixture("template.xml"), fixture("report.xml"), settings);
    ASSERT_EQ(view.parts.size(), 2u);
    // With ShowAll off, the line without any value ("Проволока") is dropped, and so is the table
    // without values in the second part.
    EXPECT_EQ(column(view.parts[0].tables[0].records, 0),
              (std::vector<std::string>{"Продукция основная", "Продукция прочая", "Прочие виды", "Прокат",
                                        "По видам металла", "Чугун"}));
    ASSERT_EQ(view.parts[1].tables.size(), 1u) << "the table without values is hidden";
    EXPECT_EQ(view.parts[1].tables[0].title[0].value, "Таблица 2");
}

TEST(ReportViewDataTest, UnitColumnIsLeftOutWhenNoRowHasAUnit)
{
    const TReportViewData view = buildView(fixture("template.xml"), fixture("report.xml"));
    // The first table of the second part has no row with a unit, so by default its header has no
    // unit column.
    const ViewTable& costs = view.parts[1].tables[0];
    ASSERT_EQ(costs.headers[0].size(), 3u);
    EXPECT_EQ(costs.headers[0][1].value, "Код");
    EXPECT_EQ(costs.headers[0][2].value, "Сумма");
    TdmSettings settings = TdmSettings::builtIn();
    settings.setValue("HideEmptyUOM", 0);
    // Turning HideEmptyUOM off brings back the unit column, giving four header cells instead of
    // three.
    EXPECT_EQ(buildView(fixture("template.xml"), fixture("report.xml"), settings).parts[1].tables[0].headers[0].size(), 4u);
}

TEST(ReportViewDataTest, XmlFormCarriesTheCellsAttributes)
{
    // Every attribute of the XML form is text, so numbers such as ROW, VMERGE and WIDTH are
    // compared as strings.
    const common::XmlDocument xml = buildView(fixture("template.xml"), fixture("report.xml")).toXml();
    const common::XmlNode root = xml.root();
    ASSERT_EQ(root.name(), "DOCUMENT");
    EXPECT_EQ(root.firstChild("TITLE").firstChild("ROW").firstChild("CELL").attribute("VALUE", ""),
              "Форма 12-мп за 1 квартал 2024");
    // Nested lists are written as a container element holding ROW elements, such as
    // PARTS/ROW/TABLES/ROW.
    const common::XmlNode table = root.firstChild("PARTS").firstChild("ROW").firstChild("TABLES").firstChild("ROW");
    const common::XmlNode header = table.firstChild("HEADERS").firstChild("ROW").firstChild("CELL");
    EXPECT_EQ(header.attribute("VALUE", ""), "Наименование");
    EXPECT_EQ(header.attribute("ROW", ""), "2");
    EXPECT_EQ(header.attribute("VMERGE", ""), "1");
    EXPECT_EQ(header.attribute("WIDTH", ""), "300");
    const common::XmlNode record = table.firstChild("RECORDS").firstChild("ROW");
    // POSY is the first record's position, and it is also written as text.
    EXPECT_EQ(record.attribute("POSY", ""), "10");
    EXPECT_EQ(record.firstChild("CELL").attribute("VALUE", ""), "Продукция основная");
}

TEST(ReportViewDataTest, NumberTexts)
{
    // Only well-formed numbers are grouped into threes. Non-numeric text, an empty string, a lone
    // "-" and already grouped text all come back unchanged, and a fraction is never grouped.
    const std::pair<const char*, const char*> grouping[] = {
        {"0", "0"}, {"999", "999"}, {"1000", "1 000"}, {"-1234567.891", "-1 234 567.891"}, {"12.5", "12.5"},
        {"abc", "abc"}, {"", ""}, {"1 000", "1 000"}, {"-", "-"}};
    for (const auto& [in, out] : grouping) EXPECT_EQ(groupDigits(in), out) << in;
    EXPECT_EQ(romanNumeral(1), "I");
    EXPECT_EQ(romanNumeral(4), "IV");
    EXPECT_EQ(romanNumeral(14), "XIV");
    // romanNumeral returns "0" for zero instead of an empty numeral.
    EXPECT_EQ(romanNumeral(0), "0");
    EXPECT_EQ(stubLetter(1), "А");
    EXPECT_EQ(stubLetter(3), "В");
    // Once the single letters run out, stubLetter continues with two-letter names.
    EXPECT_EQ(stubLetter(29), "АА");
}

}  // namespace
}  // namespace ovidat::printing

namespace ovidat::printing {
namespace {

TEST(ReportViewDataTest, DeepGraphTreesAreRefusedNotOverrun)
{
    // `chain` replaces the single "Сумма" graph in the template with a straight line of `levels`
    // graphs. Each graph's parent is the one before it, IDs count up from 90001, and only the
    // deepest graph is a leaf.
    const auto chain = [](int levels) {
        std::string graphs;
        for (int level = 1; level <= levels; ++level)
            graphs += "<row ID_DGP=\"" + std::to_string(90000 + level) + "\"" +
                      (level > 1 ? " ID_PARENT_DGP=\"" + std::to_string(90000 + level - 1) + "\"" : std::string()) +
                      " NUMBER_DGP=\"1\" NAME_DGP=\"g\" ISLEAF=\"" + (level == levels ? "1" : "0") + "\" LVL=\"" +
                      std::to_string(level) + "\"/>";
        return test::replaced(test::fixture("template.xml"),
                              "<row ID_DGP=\"7311\" NUMBER_DGP=\"1\" NAME_DGP=\"Сумма\" WIDTH_GRAPH=\"100\" ISLEAF=\"1\" LVL=\"1\"/>",
                              graphs);
    };
    const TReportViewData deep = buildView(chain(12), test::fixture("report.xml"));
    // The "Сумма" graph belongs to the second table of the second part. Twelve levels give twelve
    // graph header rows plus the numbering row, 13 in all.
    EXPECT_EQ(deep.parts[1].tables[1].headers.size(), 13u);
    // A tree 70 levels deep is rejected with an Error instead of being built.
    EXPECT_THROW(buildView(chain(70), test::fixture("report.xml")), Error);
}

}  // namespace
}  // namespace ovidat::printing
