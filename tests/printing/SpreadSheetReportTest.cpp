/*
 * Tests the workbook that PrintedCopy::LoadReport builds from a template and a report. The tests
 * cover how sheets are named, and where captions, banded headers and data land on a table sheet.
 * They check how the title sheet shifts its rows with the confidentiality statement, the
 * submission records and detailing. They also cover blank forms, hidden title and signature
 * sheets, the validation errors for missing title facts, and how parse failures are logged.
 */
#include "printing/SpreadSheetReport.h"

#include <gtest/gtest.h>

#include "common/Errors.h"

#include "PrintingFixtures.h"

namespace ovidat::printing {
namespace {

using test::cellText;
using test::fixture;
using test::loadedCopy;
using test::replaced;
using test::sheetNamed;

std::vector<std::string> names(const TSpreadSheetReport& book)
{
    std::vector<std::string> out;
    for (const Sheet& sheet : book.sheets) out.push_back(sheet.name);
    return out;
}

// MergedRange is compared field by field, so the check only needs the four bounds to match.
bool hasMerge(const Sheet& sheet, MergedRange wanted)
{
    for (const MergedRange& range : sheet.merges)
        if (range.firstRow == wanted.firstRow && range.firstCol == wanted.firstCol && range.lastRow == wanted.lastRow &&
            range.lastCol == wanted.lastCol)
            return true;
    return false;
}

TEST(SpreadSheetReportTest, SheetsAreNamedAfterTheirTables)
{
    const PrintedCopy copy = loadedCopy(fixture("template.xml"), fixture("report.xml"));
    // The default order is the title sheet, one sheet per table, then the signature sheet.
    EXPECT_EQ(names(copy.workbook()),
              (std::vector<std::string>{"Титульный", "Таблица 1", "Таблица 2", "Таблица 3", "Подпись"}));
    TdmSettings full = TdmSettings::builtIn();
    full.setValue("SheetFullNames", 1);
    // Setting table 3's number to 0 makes its sheet name come from the caption instead of the
    // number.
    const std::string colon = replaced(fixture("template.xml"), "NUMBER_DTABLE=\"3\"", "NUMBER_DTABLE=\"0\"");
    const PrintedCopy named = loadedCopy(colon, fixture("report.xml"), TRespChars::forReport(), full);
    // Without a number the first caption line is the name: ":" removed with full names...
    EXPECT_EQ(named.workbook().sheets[3].name, "Затраты прочие");
    // ... and cut before it with short names.
    EXPECT_EQ(loadedCopy(colon, fixture("report.xml")).workbook().sheets[3].name, "Затраты");
    std::vector<Sheet> existing(1);
    existing[0].name = "Таблица 1";
    // A name that is already taken gets a " (2)" suffix.
    EXPECT_EQ(sheetName("Таблица 1", false, existing), "Таблица 1 (2)");
    EXPECT_EQ(sheetName("[a]*b?/c\\", false, {}), " a  b  c") ;
    // Names are cut to 31 characters, an empty name becomes "Лист".
    EXPECT_EQ(sheetName(std::string(40, 'x'), false, {}).size(), 31u);
    EXPECT_EQ(sheetName("", false, {}), "Лист");
}

TEST(SpreadSheetReportTest, TableSheetHoldsCaptionsBandedHeaderAndData)
{
    const PrintedCopy copy = loadedCopy(fixture("template.xml"), fixture("report.xml"));
    const Sheet& sheet = *sheetNamed(copy.workbook(), "Таблица 1");
    // Part captions held back to the top of the table's sheet, then the table's captions.
    EXPECT_EQ(cellText(sheet, 0, 1), "РАЗДЕЛ I");
    EXPECT_EQ(cellText(sheet, 1, 1), "ПРОИЗВОДСТВО");
    EXPECT_EQ(cellText(sheet, 2, 1), "Таблица 1");
    EXPECT_EQ(sheet.cells.at({2, 1}).style.hAlign, HAlign::Right);
    // The caption is merged over the table's six columns, 1 to 6. Column 0 is kept as a narrow
    // margin of width 1.
    EXPECT_TRUE(hasMerge(sheet, {2, 1, 2, 6}));
    // Rows 0 to 2 hold the captions, and the header band occupies rows 5 to 7. Data starts at row
    // 8, so view record r, column c lands at sheet row 8 + r, column c + 1.
    EXPECT_EQ(sheet.firstHeaderRow, 5);
    EXPECT_EQ(sheet.lastHeaderRow, 7);
    // This is the view's two-row span of top[0], starting at sheet row 5, column 1.
    EXPECT_TRUE(hasMerge(sheet, {5, 1, 6, 1})) << "Наименование over both header rows";
    EXPECT_TRUE(hasMerge(sheet, {5, 4, 5, 5})) << "Произведено over its two sub-graphs";
    EXPECT_TRUE(hasMerge(sheet, {5, 6, 6, 6})) << "a leaf down to the last header row";
    EXPECT_EQ(cellText(sheet, 6, 4), "всего");
    EXPECT_EQ(cellText(sheet, 8, 1), "Продукция основная");
    EXPECT_EQ(cellText(sheet, 8, 4), "1 234 567.5");
    const CellStyle& value = sheet.cells.at({8, 4}).style;
    EXPECT_EQ(value.hAlign, HAlign::Right);
    EXPECT_TRUE(value.text);
    // A value cell has all four border sides set.
    EXPECT_EQ(value.borders[0] + value.borders[1] + value.borders[2] + value.borders[3], 4);
    // View record 1, column 5 (the dead cell) maps to sheet row 9, column 6 and keeps its grey
    // background.
    EXPECT_EQ(sheet.cells.at({9, 6}).style.background, 12632256u) << "dead cell";
    EXPECT_EQ(sheet.columnWidths, (std::vector<int>{1, 300, 40, 80, 110, 120, 130}));
    EXPECT_EQ(sheet.cells.at({0, 1}).style.fontSize, 10);
    EXPECT_EQ(copy.workbook().fontName, "Times New Roman");
}

TEST(SpreadSheetReportTest, TitleSheetRowsMoveUpWithoutConfidentiality)
{
    const PrintedCopy withPrivate = loadedCopy(fixture("template.xml"), fixture("report.xml"));
    const Sheet& title = withPrivate.workbook().sheets.front();
    // With confidentiality, the first row is hidden, and the confidentiality statement occupies
    // row 4.
    EXPECT_TRUE(title.hiddenRows[0]);
    EXPECT_EQ(cellText(title, 0, 1), "Копия электронного документа");
    EXPECT_EQ(cellText(title, 2, 1), "ГОСУДАРСТВЕННАЯ СТАТИСТИЧЕСКАЯ ОТЧЕТНОСТЬ");
    EXPECT_EQ(cellText(title, 4, 1), "КОНФИДЕНЦИАЛЬНОСТЬ ГАРАНТИРУЕТСЯ ПОЛУЧАТЕЛЕМ ИНФОРМАЦИИ");
    EXPECT_EQ(cellText(title, 8, 3), "Отчет о производстве продукции за 1 квартал 2024");
    EXPECT_EQ(cellText(title, 10, 12), "Форма 12-мп (кв)");
    EXPECT_EQ(cellText(title, 11, 1), "юридические лица, осуществляющие производство продукции\n \n"
                                      "органу государственной статистики по месту нахождения");
    // The submission record is one box spanning rows 11 to 13 and columns 1 to 8.
    EXPECT_TRUE(hasMerge(title, {11, 1, 13, 8}));
    EXPECT_EQ(cellText(title, 11, 14), "0601001");
    EXPECT_EQ(cellText(title, 12, 12), "квартальная");
    // m = 13: the respondent's block below.
    EXPECT_EQ(cellText(title, 15, 1), "Полное наименование юридического лица:  \r\n ");
    EXPECT_EQ(cellText(title, 19, 11), "Код вида продукции");
    EXPECT_EQ(cellText(title, 21, 1), "100200300400");
    EXPECT_EQ(cellText(title, 21, 11), "02");
    // The title sheet is kept on one page and has no page numbers, with 17 columns.
    EXPECT_TRUE(title.keepWhole);
    EXPECT_FALSE(title.pageNumbers);
    EXPECT_EQ(title.columnWidths.size(), 17u);
    EXPECT_EQ(title.columnWidths[1], 67);
    EXPECT_EQ(title.columnWidths[16], 10);

    // Without confidentiality, every later row moves up by two: row 6 becomes 4, row 8 becomes 6,
    // and row 21 becomes 19.
    const std::string open = replaced(fixture("template.xml"), "IS_PRIVATE=\"1\"", "IS_PRIVATE=\"0\"");
    const PrintedCopy openCopy = loadedCopy(open, fixture("report.xml"));
    const Sheet& moved = openCopy.workbook().sheets.front();
    // Only a prefix of the texts is compared, enough to show that the same statement moved.
    EXPECT_EQ(cellText(moved, 4, 1).substr(0, 20), cellText(title, 6, 1).substr(0, 20));
    EXPECT_EQ(cellText(moved, 6, 3), "Отчет о производстве продукции за 1 квартал 2024");
    EXPECT_EQ(cellText(moved, 19, 1), "100200300400");
}

TEST(SpreadSheetReportTest, SubmissionRecordsFormOneBoxAndDetailingIsOptional)
{
    const std::string record =
        "<row RESPONDENTS=\"R\" ADDRESSEES=\"A\" DEADLINE=\"D\"/>";
    // Two more records are added next to the fixture's own record, giving three in all.
    std::string text = replaced(fixture("template.xml"), "</FORM_EXTATTR>", record + record + "</FORM_EXTATTR>");
    // Detailing is also switched off, which removes the third code column.
    text = replaced(text, "IS_HAVE_DETAIL=\"1\"", "IS_HAVE_DETAIL=\"0\"");
    const PrintedCopy copy = loadedCopy(text, fixture("report.xml"));
    const Sheet& title = copy.workbook().sheets.front();
    // a = 4: records at rows 11..13, 14 and 15; one box without inner horizontal borders.
    EXPECT_TRUE(hasMerge(title, {11, 1, 13, 8}));
    EXPECT_EQ(cellText(title, 14, 1), "R\n \nA");
    EXPECT_EQ(cellText(title, 15, 9), "D");
    const auto borders = [&](int row) {
        const CellStyle& style = title.cells.at({row, 1}).style;
        return std::vector<int>(std::begin(style.borders), std::end(style.borders));
    };
    // The box's first row sets border index 1, the last sets index 3, and the inner row sets
    // neither. Indexes 0 and 2 are set on every row.
    EXPECT_EQ(borders(11), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(borders(14), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(borders(15), (std::vector<int>{1, 0, 1, 1}));
    // m = 15; no third code column without detailing.
    EXPECT_EQ(cellText(title, 21, 6), "Учетный номер плательщика (УНП)");
    EXPECT_EQ(cellText(title, 21, 11), "");
    EXPECT_EQ(cellText(title, 22, 11), "");
}

TEST(SpreadSheetReportTest, BlankFormAndHiddenTitleAndSignature)
{
    // A blank form shows the given period text, a blank ОКПО code and the given УНП. The signature
    // sheet is kept, but its contact line is left empty.
    TRespChars blank = TRespChars::forReport();
    blank.isBlank = true;
    blank.customPeriodName = "________ 20__ г.";
    blank.unp = "190000001";
    const PrintedCopy blankCopy = loadedCopy(fixture("template.xml"), fixture("report.xml"), blank);
    const TSpreadSheetReport& book = blankCopy.workbook();
    const Sheet& title = book.sheets.front();
    EXPECT_EQ(cellText(title, 8, 3), "Отчет о производстве продукции за ________ 20__ г.");
    EXPECT_EQ(cellText(title, 21, 1), "");
    EXPECT_EQ(cellText(title, 21, 6), "190000001");
    EXPECT_EQ(cellText(title, 21, 11), "");
    const Sheet& signature = book.sheets.back();
    EXPECT_EQ(signature.name, "Подпись");
    EXPECT_EQ(cellText(signature, 3, 1), "");

    const PrintedCopy reportCopy = loadedCopy(fixture("template.xml"), fixture("report.xml"));
    const TSpreadSheetReport& report = reportCopy.workbook();
    EXPECT_EQ(cellText(report.sheets.back(), 3, 1), "+375 17 111-22-33, petrova@example.test");
    EXPECT_EQ(cellText(report.sheets.back(), 1, 11), "(подпись)");
    // The signature line is the cell above "(подпись)", drawn as border index 3 of that cell.
    EXPECT_EQ(report.sheets.back().cells.at({0, 11}).style.borders[3], 1);

    TRespChars hidden = TRespChars::forReport();
    hidden.hideTitleAndSign = true;
    hidden.isSignaturePositionNeeded = false;
    // Hiding the title and signature and needing no signature position leaves only the table
    // sheets.
    EXPECT_EQ(names(loadedCopy(fixture("template.xml"), fixture("report.xml"), hidden).workbook()),
              (std::vector<std::string>{"Таблица 1", "Таблица 2", "Таблица 3"}));
}

TEST(SpreadSheetReportTest, MissingTitleFactsAreReportedAndNothingIsBuilt)
{
    const std::string prefix = "Структура XML-файла макета некорректна. ";
    // Each case drops or renames one attribute or element of the template. The expected error is
    // the fixed prefix followed by the case's message.
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{" NAME_DOC=\"ГОСУДАРСТВЕННАЯ СТАТИСТИЧЕСКАЯ ОТЧЕТНОСТЬ\"", ""}, "Отсутствует название документа"},
        {{" IS_PRIVATE=\"1\"", ""}, "Отсутствует обязательство о конфиденциальности"},
        {{" REPEAT_TYPE=\"квартальная\"", ""}, "Отсутствует информация о периодичности формы ГСН"},
        {{" OKUD_FT=\"0601001\"", ""}, "Отсутствует код формы по ОКУД"},
        {{"<FORM_EXTATTR>", "<OTHER>"}, "Отсутствует информация о респондентах и сроках предоставления"},
        {{" DEADLINE=", " DATE="}, "Невалидная информация о респондентах и сроках предоставления"},
        {{"<PERIOD_TYPE ", "<PERIOD_KIND "}, "Отсутствует отчетный период"},
        {{"<DESCRIPTION ID_FT", "<DESCR ID_FT"}, "Отсутствует описание формы ГСН"},
    };
    for (const auto& [change, message] : cases) {
        std::string text = replaced(fixture("template.xml"), change.first, change.second);
        // For an element renamed at its opening tag, the closing tag is renamed too, so the
        // template stays well-formed XML and fails on the missing fact, not on parsing.
        if (std::string(change.first) == "<PERIOD_TYPE ") text = replaced(text, "</PERIOD_TYPE>", "</PERIOD_KIND>");
        if (std::string(change.first) == "<FORM_EXTATTR>") text = replaced(text, "</FORM_EXTATTR>", "</OTHER>");
        if (std::string(change.first) == "<DESCRIPTION ID_FT") text = replaced(text, "</DESCRIPTION>", "</DESCR>");
        PrintedCopy copy;
        try {
            copy.LoadReport(fixture("report.xml"), text, TRespChars::forReport());
            ADD_FAILURE() << "no error for " << message;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), prefix + message);
        }
        // A failed load leaves the copy unloaded.
        EXPECT_FALSE(copy.loaded());
    }
    const std::pair<std::pair<const char*, const char*>, const char*> reportCases[] = {
        {{" CODE_ESN=", " CODE="}, "Отсутствует информация о коде ЕСН"},
        {{" ID_P=", " ID_X="}, "Отсутствует информация об отчетном периоде"},
        {{" NAME=\"Петрова", " FIO=\"Петрова"}, "Отсутствует информация об ответственном лице (Name)"},
        {{" PHONE=", " TEL="}, "Отсутствует информация об ответственном лице (Phone)"},
        {{" EMAIL=", " MAIL="}, "Отсутствует информация об ответственном лице (Email)"},
    };
    for (const auto& [change, message] : reportCases) {
        PrintedCopy copy;
        // The handler checks the message and rethrows, so EXPECT_THROW still sees the Error.
        EXPECT_THROW(
            {
                try {
                    copy.LoadReport(replaced(fixture("report.xml"), change.first, change.second), fixture("template.xml"),
                                    TRespChars::forReport());
                } catch (const Error& error) {
                    EXPECT_EQ(error.what(), std::string("Структура XML-файла отчета некорректна. ") + message);
                    throw;
                }
            },
            Error);
    }
}

TEST(SpreadSheetReportTest, ParseErrorsAreLogged)
{
    PrintedCopy copy;
    // An unclosed report element fails to parse, and exactly one log entry is written, starting
    // with the schema-check text.
    EXPECT_THROW(copy.LoadReport("<REPORT_ROOT>", fixture("template.xml"), TRespChars::forReport()), XmlParseError);
    ASSERT_EQ(copy.settings().log().size(), 1u);
    EXPECT_EQ(copy.settings().log()[0].rfind("Проверка данных XML на соответствие схеме: ", 0), 0u);
    PrintedCopy empty;
    // An empty report text does not throw but leaves the copy unloaded.
    empty.LoadReport("", fixture("template.xml"), TRespChars::forReport());
    EXPECT_FALSE(empty.loaded());
}

}  // namespace
}  // namespace ovidat::printing
