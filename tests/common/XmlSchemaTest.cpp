/*
 * Compiles a small XSD with XmlSchema::compile and checks validate and isValid against both parsed
 * and in-memory documents. It also checks that validate reports every finding with its line, and
 * that a malformed schema and a schema naming an unknown type fail with different error types.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "common/XmlDocument.h"
#include "common/XmlSchema.h"

namespace ovidat::common {
namespace {

// REPORT_ROOT needs at least one ROW, since minOccurs defaults to 1, and each ROW needs a required
// ID_ROWRPT of type xs:long.
constexpr const char* kSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="REPORT_ROOT">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="ROW" maxOccurs="unbounded">
          <xs:complexType>
            <xs:attribute name="ID_ROWRPT" type="xs:long" use="required"/>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>)";

TEST(XmlSchemaTest, AcceptsAValidDocument)
{
    const XmlSchema schema = XmlSchema::compile(kSchema);
    // -1 is a valid xs:long, so validate returns an empty list.
    EXPECT_TRUE(schema.validate(XmlDocument::parse("<REPORT_ROOT><ROW ID_ROWRPT=\"-1\"/></REPORT_ROOT>")).empty());
}

TEST(XmlSchemaTest, ListsEveryFindingWithItsLine)
{
    const XmlSchema schema = XmlSchema::compile(kSchema);
    const auto errors =
        schema.validate(XmlDocument::parse("<REPORT_ROOT>\n"
                                           "<ROW ID_ROWRPT=\"abc\"/>\n"
                                           "<ROW/>\n"
                                           "<OTHER/>\n"
                                           "</REPORT_ROOT>"));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_NE(errors[0].message.find("ID_ROWRPT"), std::string::npos) << errors[0].message;
    EXPECT_EQ(errors[1].line, 3);
    EXPECT_EQ(errors[2].line, 4);
    EXPECT_NE(errors[2].message.find("OTHER"), std::string::npos) << errors[2].message;
    // ROW is not declared as a top-level element, so a document made of ROW alone is invalid.
    EXPECT_FALSE(schema.isValid(XmlDocument::parse("<ROW ID_ROWRPT=\"1\"/>")));
}

TEST(XmlSchemaTest, ValidatesDocumentsBuiltInMemory)
{
    const XmlSchema schema = XmlSchema::compile(kSchema);
    XmlDocument document = XmlDocument::createWithRoot("REPORT_ROOT");
    // A freshly created root with no ROW breaks the minimum of one. Adding a ROW with its required
    // attribute makes the document valid.
    EXPECT_FALSE(schema.isValid(document));
    document.root().appendChild("ROW").setAttribute("ID_ROWRPT", "5");
    EXPECT_TRUE(schema.isValid(document));
}

TEST(XmlSchemaTest, RejectsBrokenSchemas)
{
    EXPECT_THROW(XmlSchema::compile("<xs:schema"), XmlParseError);
    try {
        XmlSchema::compile(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
            <xs:element name="A" type="NoSuchType"/></xs:schema>)");
        FAIL() << "compiled";
    } catch (const XmlParseError&) {
        FAIL() << "a schema error is not a parse error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("NoSuchType"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace ovidat::common
