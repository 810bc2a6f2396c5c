/*
 * Tests ReportDocument::parse and toString. Parsing takes the row elements of ROW_REPORT and
 * GRAPH_CELL out as records and leaves those lists empty in the DOM. Everything else stays as DOM,
 * and serialising puts the records back. The tests cover decoding and escaping of text, stable
 * output, empty input, the declared encoding, and error messages that name the line and list. They
 * also check that entity declarations are refused, and that missing or empty attributes read as
 * NULL, which IncompleteReportRows then reports. withRows builds a test document from kHead.
 */
#include <gtest/gtest.h>

#include "ReportSamples.h"
#include "common/Errors.h"
#include "common/XmlEntities.h"
#include "reports/ReportDescription.h"
#include "reports/ReportDocument.h"
#include "reports/ReportValidation.h"

namespace ovidat::reports {
namespace {

using test::reportText;

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"1\"/>";

std::string withRows(const std::string& rows, const std::string& cells = {})
{
    return std::string(kHead) + "<ROW_REPORT>" + rows + "</ROW_REPORT><GRAPH_CELL>" + cells +
           "</GRAPH_CELL></REPORT></REPORT_ROOT>";
}

TEST(ReportDocumentTest, TakesBothListsAsRecordsAndKeepsEverythingElseAsDom)
{
    const ReportDocument document = ReportDocument::parse(reportText("report.xml"));

    ASSERT_EQ(document.rows().size(), 7u);
    ASSERT_EQ(document.cells().size(), 4u);
    // Row 9003 has its entities decoded and carries the source line it came from (10).
    const StoredRow& free = document.rows()[2];
    EXPECT_EQ(free.ID_ROWRPT, 9003);
    EXPECT_EQ(free.VALUE_FREE_ROW, "Кирпич & блоки <М150> & \"Б\"");
    EXPECT_EQ(free.NUMBER_ROW, 2);
    EXPECT_TRUE(isNull(free.ID_REF));
    EXPECT_EQ(free.line, 10);
    EXPECT_EQ(document.rows()[3].VALUE_FREE_ROW, "");
    // The document keeps ID_REF 0 as read; it is the datasets read that turns 0 into NULL.
    EXPECT_EQ(document.rows()[6].ID_REF, 0);
    EXPECT_EQ(document.cellValue(document.cells()[0]), "12.500");
    EXPECT_EQ(document.cells()[2].ID_UOM, 63);

    const common::XmlNode description = GetReportDescriptionNode(document.dom());
    EXPECT_EQ(description.attribute("NAME_ESN", ""), "ОАО \"Завод\"");
    EXPECT_EQ(description.firstChild("USERS").attribute("NAME", ""), "Иванова И. И.");
    const common::XmlNode report = document.dom().root().firstChild("REPORT");
    // Once taken as records, the lists stay in the DOM only as empty elements.
    EXPECT_TRUE(report.firstChild("ROW_REPORT").children().empty());
    EXPECT_TRUE(report.firstChild("GRAPH_CELL").children().empty());
}

TEST(ReportDocumentTest, SerialisingPutsTheListsBackAndIsStable)
{
    const ReportDocument first = ReportDocument::parse(reportText("report.xml"));
    const std::string text = first.toString();
    const ReportDocument second = ReportDocument::parse(text);

    // Parsing the output and writing it again gives the same text, which starts with the UTF-8
    // declaration and escapes & < > and quotes.
    EXPECT_EQ(second.toString(), text);
    ASSERT_EQ(second.rows().size(), first.rows().size());
    for (std::size_t i = 0; i < first.rows().size(); ++i) {
        EXPECT_EQ(second.rows()[i].ID_ROWRPT, first.rows()[i].ID_ROWRPT);
        EXPECT_EQ(second.rows()[i].VALUE_FREE_ROW, first.rows()[i].VALUE_FREE_ROW);
        EXPECT_EQ(second.rows()[i].ID_UOM, first.rows()[i].ID_UOM);
    }
    ASSERT_EQ(second.cells().size(), first.cells().size());
    for (std::size_t i = 0; i < first.cells().size(); ++i)
        EXPECT_EQ(second.cellValue(second.cells()[i]), first.cellValue(first.cells()[i]));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(text.find("VALUE_FREE_ROW=\"Кирпич &amp; блоки &lt;М150&gt; &amp; &quot;Б&quot;\""), std::string::npos);
}

TEST(ReportDocumentTest, OnlyRowsOfTheReportListsAreTaken)
{
    // Only un-prefixed row elements directly under REPORT/ROW_REPORT are taken. The nested row,
    // the namespaced x:row and the list under OTHER stay in the DOM and come back out unchanged.
    const std::string text =
        "<REPORT_ROOT><REPORT><DESCRIPTION/><ROW_REPORT><row ID_ROWRPT=\"1\" ID_DTABLE=\"2\" ID_DROW=\"3\" "
        "TYPE_ROW=\"1\"><row ID_ROWRPT=\"x\"/></row><x:row xmlns:x=\"urn:x\" ID_ROWRPT=\"5\"/></ROW_REPORT></REPORT>"
        "<OTHER><ROW_REPORT><row ID_ROWRPT=\"7\"/></ROW_REPORT></OTHER></REPORT_ROOT>";
    const ReportDocument document = ReportDocument::parse(text);
    ASSERT_EQ(document.rows().size(), 1u);
    EXPECT_EQ(document.rows()[0].ID_ROWRPT, 1);
    const std::string again = document.toString();
    EXPECT_NE(again.find("<OTHER><ROW_REPORT><row ID_ROWRPT=\"7\"/></ROW_REPORT></OTHER>"), std::string::npos);
    EXPECT_NE(again.find("urn:x"), std::string::npos);
}

TEST(ReportDocumentTest, EmptyTextGivesAnEmptyDocument)
{
    // Empty text gives an empty document that serialises to an empty string and has no description
    // to find.
    const ReportDocument document = ReportDocument::parse("");
    EXPECT_TRUE(document.empty());
    EXPECT_EQ(document.toString(), "");
    EXPECT_THROW(GetReportDescriptionNode(document.dom()), ReportFormatError);
}

TEST(ReportDocumentTest, DeclaredEncodingApplies)
{
    // "Щебень" in windows-1251.
    const std::string text = std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") +
                             "<REPORT_ROOT><REPORT><DESCRIPTION/><ROW_REPORT><row ID_ROWRPT=\"1\" ID_DTABLE=\"2\" "
                             "ID_DROW=\"3\" TYPE_ROW=\"2\" VALUE_FREE_ROW=\"\xD9\xE5\xE1\xE5\xED\xFC\"/>"
                             "</ROW_REPORT></REPORT></REPORT_ROOT>";
    // The attribute text is converted according to the declared encoding, so the record holds the
    // UTF-8 form.
    const ReportDocument document = ReportDocument::parse(text);
    ASSERT_EQ(document.rows().size(), 1u);
    EXPECT_EQ(document.rows()[0].VALUE_FREE_ROW, "Щебень");
}

struct BrokenCase {
    const char* name;
    std::string text;
    const char* expected;  // part of the message; empty: a parse error
};

TEST(ReportDocumentTest, BrokenInputGivesAClearError)
{
    const std::string row = "ID_DTABLE=\"2\" ID_DROW=\"3\" TYPE_ROW=\"1\"";
    const BrokenCase cases[] = {
        {"not xml", "<REPORT_ROOT><REPORT>", ""},
        {"text", "report", ""},
        {"row id not a number", withRows("<row ID_ROWRPT=\"1x\" " + row + "/>"),
         "строка 2, элемент <row> списка <ROW_REPORT>: атрибут ID_ROWRPT не является целым числом"},
        {"fractional number", withRows("<row ID_ROWRPT=\"1\" NUMBER_ROW=\"1.5\" " + row + "/>"), "атрибут NUMBER_ROW"},
        {"cell graph", withRows("", "<row ID_ROWRPT=\"1\" ID_DGP=\"2x\" ID_UOM=\"1\" VALUE_GCELL=\"1\"/>"),
         "списка <GRAPH_CELL>: атрибут ID_DGP"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReportDocument::parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const XmlParseError& e) {
            // A parse error is accepted only for cases that expect one. A format error must
            // contain a nonempty expected part.
            EXPECT_STREQ(c.expected, "") << e.what();
        } catch (const ReportFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_NE(std::string(c.expected), "");
        }
    }
}

TEST(ReportDocumentTest, EntityDeclarationsAreRefused)
{
    // The first case declares a 100,000-character entity used 2000 times, which would expand to
    // 200,000,000 characters. The second declares an entity through a parameter entity. Both must
    // be refused by their declarations, with kEntityDeclarationCode.
    const std::string big(100'000, '7');
    std::string uses;
    for (int i = 0; i < 2000; ++i) uses += "&v;";
    // The DOCTYPE goes after the declaration that withRows writes.
    const auto withDoctype = [](const std::string& doctype, std::string text) {
        text.insert(text.find('\n') + 1, doctype);
        return text;
    };
    const std::string cases[] = {
        withDoctype("<!DOCTYPE REPORT_ROOT [<!ENTITY v \"" + big + "\">]>",
                    withRows("<row ID_ROWRPT=\"1\" ID_DTABLE=\"2\" ID_DROW=\"3\" TYPE_ROW=\"1\"/>",
                             "<row ID_ROWRPT=\"1\" ID_DGP=\"2\" ID_UOM=\"1\" VALUE_GCELL=\"" + uses + "\"/>")),
        withDoctype("<!DOCTYPE REPORT_ROOT [<!ENTITY % p \"<!ENTITY v '1'>\"> %p;]>", withRows("")),
    };
    for (const std::string& text : cases) {
        try {
            ReportDocument::parse(text);
            ADD_FAILURE() << "no error";
        } catch (const XmlParseError& e) {
            EXPECT_EQ(e.code(), common::kEntityDeclarationCode);
            EXPECT_NE(e.reason().find("объявлениями сущностей"), std::string::npos) << e.reason();
        }
    }
}

// A row or cell without one of its attributes is read with that field empty (NULL); the
// rest of the report stays readable. The schema check still reports such rows.
TEST(ReportDocumentTest, MissingAttributesReadAsEmpty)
{
    // The first row lacks ID_ROWRPT and the second lacks TYPE_ROW. The first cell lacks ID_DGP,
    // and the second lacks ID_UOM and VALUE_GCELL.
    const ReportDocument document = ReportDocument::parse(
        withRows("<row ID_DTABLE=\"2\" ID_DROW=\"3\" TYPE_ROW=\"1\"/>"
                 "<row ID_ROWRPT=\"5\" ID_DTABLE=\"2\" ID_DROW=\"4\"/>",
                 "<row ID_ROWRPT=\"5\" ID_UOM=\"1\" VALUE_GCELL=\"7\"/><row ID_ROWRPT=\"5\" ID_DGP=\"2\"/>"));
    ASSERT_EQ(document.rows().size(), 2u);
    EXPECT_TRUE(isNull(document.rows()[0].ID_ROWRPT));
    EXPECT_EQ(document.rows()[0].ID_DROW, 3);
    EXPECT_TRUE(isNull(document.rows()[1].TYPE_ROW));
    ASSERT_EQ(document.cells().size(), 2u);
    EXPECT_TRUE(isNull(document.cells()[0].ID_DGP));
    EXPECT_EQ(document.cellValue(document.cells()[0]), "7");
    EXPECT_EQ(document.cells()[1].ID_DGP, 2);
    EXPECT_EQ(document.cellValue(document.cells()[1]), "");

    // The findings come as rows first, then cells, each in document order. The second cell's
    // missing ID_UOM is not reported, so there are four findings, not five.
    const std::vector<std::string> findings = IncompleteReportRows(document);
    ASSERT_EQ(findings.size(), 4u);
    EXPECT_NE(findings[0].find("элемент <row> списка <ROW_REPORT>: нет атрибута ID_ROWRPT."), std::string::npos);
    EXPECT_NE(findings[1].find("<ROW_REPORT>: нет атрибута TYPE_ROW."), std::string::npos);
    EXPECT_NE(findings[2].find("<GRAPH_CELL>: нет атрибута ID_DGP."), std::string::npos);
    EXPECT_NE(findings[3].find("<GRAPH_CELL>: нет атрибута VALUE_GCELL."), std::string::npos);
    EXPECT_EQ(findings[0].rfind("Ошибка в XML представлении отчета: строка ", 0), 0u);
}

TEST(ReportDocumentTest, EmptyOptionalAttributesReadAsAbsent)
{
    const ReportDocument document = ReportDocument::parse(
        withRows("<row ID_ROWRPT=\"1\" ID_DTABLE=\"2\" ID_DROW=\"3\" TYPE_ROW=\"3\" ID_REF=\"\" NUMBER_ROW=\"\"/>",
                 "<row ID_ROWRPT=\"1\" ID_DGP=\"2\" VALUE_GCELL=\"5\"/>"));
    EXPECT_TRUE(isNull(document.rows()[0].ID_REF));
    EXPECT_TRUE(isNull(document.rows()[0].NUMBER_ROW));
    EXPECT_FALSE(document.rows()[0].VALUE_FREE_ROW.has_value());
    // A cell without ID_UOM reads -1, not NULL, while an empty ID_REF or NUMBER_ROW reads as NULL
    // and a missing free text as no value.
    EXPECT_EQ(document.cells()[0].ID_UOM, -1);
}

}  // namespace
}  // namespace ovidat::reports
