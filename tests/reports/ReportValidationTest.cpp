/*
 * Tests report XML validation against the schema bundled as a resource. Documents as the program
 * writes and sends them must pass. Each listed violation must raise ReportValidationError with a
 * message built from code and reason. ReadAndValidateReport, the one-pass reader, must give the
 * same verdict, document and row error as parsing and validating the tree separately. Text that is
 * not XML must raise the parser's own XmlParseError. ValidateReportXML must load its schema from
 * an EReport.xsd file in a folder.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ReportSamples.h"
#include "common/Resources.h"
#include "reports/ReportDescription.h"
#include "reports/ReportValidation.h"

namespace ovidat::reports {
namespace {

// When the resource is missing, the EXPECT records a failure but an empty view is still returned,
// so the test goes on and fails at validation.
std::string_view builtInSchema()
{
    const auto schema = common::Resources::find(kReportSchemaResource);
    EXPECT_TRUE(schema.has_value());
    return schema.value_or(std::string_view());
}

// Builds a minimal REPORT_ROOT document. description goes inside DESCRIPTION, lists follow
// DESCRIPTION inside REPORT, and extra is pasted into the DESCRIPTION start tag, so it must begin
// with a space.
std::string report(const std::string& description, const std::string& lists = {}, const std::string& extra = {})
{
    return "<REPORT_ROOT><REPORT><DESCRIPTION APP_VER=\"22.6.8.21.ARM\" DB_VER=\"14\" FT_VER=\"7\" ID_FT=\"1\" "
           "ID_P=\"2\" CODE_ESN=\"123456789012\" NAME_ESN=\"\"" +
           extra + ">" + description + "</DESCRIPTION>" + lists + "</REPORT></REPORT_ROOT>";
}

// A responsible person with name, phone and email filled and the department left empty.
const std::string kUser = "<USERS NAME=\"И\" DEPARTMENT=\"\" PHONE=\"1\" EMAIL=\"e\"/>";

TEST(ReportValidationTest, DocumentsAsTheProgramWritesThemAreValid)
{
    const std::string stored = test::reportText("report.xml");
    EXPECT_NO_THROW(ValidateReportXMLAgainst(common::XmlDocument::parse(stored), builtInSchema()));

    // Written by the datasets, with the template digest and a signature added for sending.
    const ReportDocument written = ReportDocument::parse(ReportDocument::parse(stored).toString());
    common::XmlDocument sent = common::XmlDocument::parse(written.toString());
    // HASH_FT and a SignInfo element with SignData are added the way a sent document carries them,
    // and the result must still validate.
    sent.root().firstChild("REPORT").firstChild("DESCRIPTION").setAttribute("HASH_FT", "0a1b");
    common::XmlNode sign = sent.root().appendChild("SignInfo");
    sign.setAttribute("OrgName", "Завод");
    sign.appendChild("SignData", "00FF");
    EXPECT_NO_THROW(ValidateReportXMLAgainst(sent, builtInSchema()));

    // A CELL_STUB row with string, number and date values must be accepted as well.
    const std::string stubs =
        "<CELL_STUB><row ID_ROWRPT=\"1\" ID_DGS=\"2\" VALUE_STRING=\"x\" VALUE_NUMBER=\"1.5\" "
        "VALUE_DATE=\"2024-03-31\"/></CELL_STUB>";
    EXPECT_NO_THROW(ValidateReportXMLAgainst(common::XmlDocument::parse(report(kUser, stubs)), builtInSchema()));
}

TEST(ReportValidationTest, ViolationsGiveTheValidationMessage)
{
    const std::string cell = "<GRAPH_CELL><row ID_ROWRPT=\"1\" ID_DGP=\"2\" ID_UOM=\"-1\" VALUE_GCELL=\"";
    // Each case breaks one rule. 39 digits is past the 64-bit range, 40000 is past the 16-bit
    // signed maximum of 32767, 1001 characters is one past the comment limit, and "x" is not a
    // number for ID_REF.
    const std::pair<const char*, std::string> cases[] = {
        {"no responsible person", report("")},
        {"person without name", report("<USERS PHONE=\"1\" EMAIL=\"e\"/>")},
        {"value of 39 characters", report(kUser, cell + std::string(39, '1') + "\"/></GRAPH_CELL>")},
        {"identifier of 39 digits",
         report(kUser, "<ROW_REPORT><row ID_ROWRPT=\"" + std::string(39, '9') + "\"/></ROW_REPORT>")},
        {"row type beyond short", report(kUser, "<ROW_REPORT><row TYPE_ROW=\"40000\"/></ROW_REPORT>")},
        {"unknown attribute", report(kUser, "<ROW_REPORT><row COLOUR=\"1\"/></ROW_REPORT>")},
        {"lists out of order", report(kUser, cell + "1\"/></GRAPH_CELL><ROW_REPORT/>")},
        {"comment of 1001 characters", report(kUser, "", " COMMENT=\"" + std::string(1001, 'c') + "\"")},
        {"detailing that is not a number", report(kUser, "", " HASH_FT=\"\" ID_REF=\"x\"")},
        {"namespace", "<REPORT_ROOT xmlns=\"urn:x\"><REPORT/></REPORT_ROOT>"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        try {
            ValidateReportXMLAgainst(common::XmlDocument::parse(text), builtInSchema());
            // Reached only when no exception was thrown, which fails the case.
            ADD_FAILURE() << "valid";
        } catch (const ReportValidationError& e) {
            EXPECT_GT(e.code(), 0);
            // The message is a fixed heading, CR LF, the positive code and the non-empty reason.
            EXPECT_EQ(std::string(e.what()), "Ошибка в XML представлении отчета.\r\nКод ошибки " +
                                                 std::to_string(e.code()) + ". Текст ошибки: " + e.reason());
            EXPECT_FALSE(e.reason().empty());
        }
    }
}

// What validating the parsed tree says of a text: nothing when valid.
std::optional<std::string> treeVerdict(const std::string& text)
{
    try {
        ValidateReportXMLAgainst(common::XmlDocument::parse(text), builtInSchema());
        return std::nullopt;
    } catch (const ReportValidationError& e) {
        return std::string(e.what());
    }
}

TEST(ReportValidationTest, OnePassValidationSaysWhatTheTreeValidationSays)
{
    const std::string cellRow = "<row ID_ROWRPT=\"1\" ID_DGP=\"2\" ID_UOM=\"-1\" VALUE_GCELL=\"";
    const std::string rows = "<ROW_REPORT>\n<row ID_ROWRPT=\"1\" ID_DTABLE=\"3\" ID_DROW=\"4\" TYPE_ROW=\"1\"/>\n";
    // 200 cell rows on separate lines with values 1..200, so later errors are found far into the
    // text and on line numbers other than the first.
    const std::string manyCells = [&] {
        std::string text = "<GRAPH_CELL>\n";
        for (int i = 0; i < 200; ++i) text += cellRow + std::to_string(i + 1) + "\"/>\n";
        return text;
    }();
    // The 1000-character comment is 990 letters plus ten &amp; entities, which decode to exactly
    // 1000 characters while the raw text is longer. The next case decodes to 1 + 1000 = 1001
    // characters.
    const std::pair<const char*, std::string> cases[] = {
        {"valid, on many lines", report(kUser, rows + "</ROW_REPORT>" + manyCells + "</GRAPH_CELL>")},
        {"valid, a comment of 1000 characters with ampersands",
         report(kUser, "", " COMMENT=\"" + std::string(990, 'c') + "&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;\"")},
        {"comment of 1001 characters with an ampersand",
         report(kUser, "", " COMMENT=\"&amp;" + std::string(1000, 'c') + "\"")},
        {"no responsible person, found at the end tag", report("\n\n")},
        {"person without name on line 3", report("\n\n<USERS PHONE=\"1\" EMAIL=\"e\"/>\n")},
        {"a value of 39 characters after 200 cells",
         report(kUser, rows + "</ROW_REPORT>" + manyCells + cellRow + std::string(39, '1') + "\"/></GRAPH_CELL>")},
        {"unknown attribute", report(kUser, rows + "<row COLOUR=\"1\"/>\n</ROW_REPORT>")},
        {"row type beyond short", report(kUser, rows + "<row TYPE_ROW=\"40000\"/></ROW_REPORT>")},
        {"text inside a row", report(kUser, rows + "<row TYPE_ROW=\"1\">\nx\n</row></ROW_REPORT>")},
        {"lists out of order", report(kUser, manyCells + "</GRAPH_CELL>\n" + rows + "</ROW_REPORT>")},
        {"an element the schema does not know, after the lists",
         report(kUser, rows + "</ROW_REPORT>\n<EXTRA/>\n")},
        {"a row the reader refuses, then a schema error",
         report(kUser, rows + "<row ID_ROWRPT=\"x\"/></ROW_REPORT>" + manyCells + "<row Z=\"1\"/></GRAPH_CELL>")},
        {"namespace", "<REPORT_ROOT xmlns=\"urn:x\"><REPORT/></REPORT_ROOT>"},
        {"another root", "<?xml version=\"1.0\"?>\n<TEMPLATE_ROOT/>"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::optional<std::string> expected = treeVerdict(text);
        // The one-pass reader returns a schema error, a row error and the document it read, all in
        // one result.
        const ValidatedReport read = ReadAndValidateReport(text, builtInSchema());
        if (!expected) {
            // The streamed message is evaluated only when the check fails, that is, when
            // schemaError is set.
            EXPECT_FALSE(read.schemaError) << read.schemaError->what();
        } else {
            ASSERT_TRUE(read.schemaError);
            EXPECT_EQ(std::string(read.schemaError->what()), *expected);
        }
        // The second half checks the reading itself. If ReportDocument::parse accepts the text,
        // the one-pass document must equal it and carry no row error.
        try {
            const ReportDocument parsed = ReportDocument::parse(text);
            EXPECT_FALSE(read.rowError);
            EXPECT_EQ(read.document.toString(), parsed.toString());
            EXPECT_EQ(read.document.cells().size(), parsed.cells().size());
        } catch (const ReportFormatError& e) {
            // When the row reader refuses the text, the same ReportFormatError must be kept in
            // rowError, no cells may be read, and the description must still be found.
            ASSERT_TRUE(read.rowError);
            try {
                // The kept exception is thrown again only to read its message.
                std::rethrow_exception(read.rowError);
            } catch (const ReportFormatError& kept) {
                EXPECT_STREQ(kept.what(), e.what());
            }
            EXPECT_TRUE(read.document.cells().empty());
            EXPECT_TRUE(findReportDescriptionNode(read.document.dom()));  // the rest is read
        }
    }
}

TEST(ReportValidationTest, OnePassValidationRefusesTextThatIsNotXml)
{
    // Empty text, unclosed elements, an undefined entity and plain text are all rejected by
    // XmlDocument::parse.
    const std::string cases[] = {"", "<REPORT_ROOT><REPORT>", "<REPORT_ROOT>&x;</REPORT_ROOT>", "text"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string expected;
        try {
            common::XmlDocument::parse(text);
        } catch (const XmlParseError& e) {
            expected = e.what();
        }
        // Guards that each case really fails to parse, so the comparison below is meaningful.
        ASSERT_FALSE(expected.empty());
        try {
            ReadAndValidateReport(text, builtInSchema());
            ADD_FAILURE() << "read";
        } catch (const XmlParseError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

TEST(ReportValidationTest, SchemaIsReadFromTheSchemaFolder)
{
    // In the empty temporary folder, the missing schema file must be named in the reason.
    ovidat::test::TempDir folder;
    const common::XmlDocument valid = common::XmlDocument::parse(report(kUser));
    try {
        ValidateReportXML(valid, kReportSchemaName, folder.path().string());
        ADD_FAILURE() << "validated without a schema file";
    } catch (const ReportValidationError& e) {
        EXPECT_NE(e.reason().find("EReport.xsd"), std::string::npos) << e.reason();
    }
    // With the built-in schema written as EReport.xsd validation passes. An unclosed schema
    // document then makes validation fail with ReportValidationError.
    ovidat::test::writeFile(folder / "EReport.xsd", std::string(builtInSchema()));
    EXPECT_NO_THROW(ValidateReportXML(valid, kReportSchemaName, folder.path().string()));
    ovidat::test::writeFile(folder / "EReport.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">");
    EXPECT_THROW(ValidateReportXML(valid, kReportSchemaName, folder.path().string()), ReportValidationError);
}

}  // namespace
}  // namespace ovidat::reports
