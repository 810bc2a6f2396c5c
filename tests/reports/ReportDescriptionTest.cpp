/*
 * Tests the description helpers. GetReportDescriptionNode throws a fixed message when REPORT_ROOT,
 * a REPORT child under it, or DESCRIPTION is missing, and the setters then leave the document byte
 * for byte as it was. With a description present, the name and hash setters replace an attribute
 * that exists or add a new one.
 */
#include <gtest/gtest.h>

#include "reports/ReportDescription.h"
#include "reports/ReportFields.h"

namespace ovidat::reports {
namespace {

TEST(ReportDescriptionTest, MissingElementsGiveTheirMessages)
{
    // A wrong root name, or DESCRIPTION placed directly under the root, gives the REPORT message.
    // Only a present REPORT without DESCRIPTION gives the description message.
    const std::pair<const char*, const char*> cases[] = {
        {"<REPORT_ROOT/>", kReportElementMissing},
        {"<OTHER_ROOT><REPORT><DESCRIPTION/></REPORT></OTHER_ROOT>", kReportElementMissing},
        {"<REPORT_ROOT><DESCRIPTION/></REPORT_ROOT>", kReportElementMissing},
        {"<REPORT_ROOT><REPORT><ROW_REPORT/></REPORT></REPORT_ROOT>", kDescriptionElementMissing},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        common::XmlDocument document = common::XmlDocument::parse(text);
        try {
            GetReportDescriptionNode(document);
            ADD_FAILURE() << "found";
        } catch (const ReportFormatError& e) {
            EXPECT_STREQ(e.what(), message);
        }
        // The setters leave such a document alone.
        const std::string before = document.toString();
        SetReportNameESN("1", document, [](const std::string&) { return "x"; });
        SetReportTemplateHash(document, "ab");
        EnsureReportUsersNode(document);
        EXPECT_EQ(document.toString(), before);
    }
}

TEST(ReportDescriptionTest, SettersReplaceOrCreateTheirAttribute)
{
    common::XmlDocument document = common::XmlDocument::parse(
        "<REPORT_ROOT><REPORT><DESCRIPTION NAME_ESN=\"Старое\" CODE_ESN=\"1\"/></REPORT></REPORT_ROOT>");
    // NAME_ESN is replaced in place with the value from the lookup. The second hash call
    // overwrites the first, so only "0c0d" remains, written after the existing attributes.
    SetReportNameESN("123456789012", document, [](const std::string& code) { return "Имя " + code; });
    SetReportTemplateHash(document, "0a0b");
    SetReportTemplateHash(document, "0c0d");
    EXPECT_EQ(document.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<REPORT_ROOT><REPORT><DESCRIPTION NAME_ESN=\"Имя "
              "123456789012\" CODE_ESN=\"1\" HASH_FT=\"0c0d\"/></REPORT></REPORT_ROOT>\n");
    // An empty blob is not a document and gives a parse error.
    EXPECT_THROW(LoadReportBlobToDOM(""), XmlParseError);
}

}  // namespace
}  // namespace ovidat::reports
