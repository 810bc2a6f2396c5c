/*
 * Tests XPath queries over a parsed XmlDocument. It covers selecting nodes from the document or
 * relative to a context node, string, number and boolean evaluation, the static one-call helpers,
 * prefixes registered for a default namespace, and errors that name the failing expression.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "common/XPath.h"
#include "common/XmlDocument.h"

namespace ovidat::common {
namespace {

// Three ROW elements in two TABLEs, with N from 1 to 3, make counts and positions easy to check.
constexpr const char* kDocument = R"(<ROOT>
  <TABLE ID="1"><ROW N="1">а</ROW><ROW N="2">б</ROW></TABLE>
  <TABLE ID="2"><ROW N="3">в</ROW></TABLE>
</ROOT>)";

TEST(XPathTest, SelectsFromTheDocumentAndRelativeToANode)
{
    const XmlDocument document = XmlDocument::parse(kDocument);
    XPath xpath(document);
    const auto rows = xpath.selectNodes("//ROW");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].text(), "в");

    const XmlNode second = xpath.selectNode("/ROOT/TABLE[@ID='2']");
    // A relative path is resolved against the node passed as the second argument.
    EXPECT_EQ(xpath.selectNodes("ROW", second).size(), 1u);
    EXPECT_EQ(xpath.evaluateString("ROW/@N", second), "3");
    // A path that matches nothing gives a null node rather than an error.
    EXPECT_TRUE(xpath.selectNode("/ROOT/NONE").isNull());
    EXPECT_EQ(xpath.evaluateNumber("count(//ROW)"), 3.0);
    EXPECT_TRUE(xpath.evaluateBoolean("//ROW[. = 'б']"));
    // The predicate @N=2 compares the attribute numerically with 2.
    EXPECT_EQ(xpath.evaluateString("//ROW[@N=2]"), "б");

    // Static helpers take a node or the document directly, and attribute nodes come back with
    // their name and value.
    const auto attributes = XPath::select(second, "ROW/@N");
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].name(), "N");
    EXPECT_EQ(attributes[0].text(), "3");
    EXPECT_EQ(XPath::stringValue(document, "name(/*)"), "ROOT");
    EXPECT_EQ(XPath::selectSingle(document, "//TABLE[2]/ROW").attribute("N"), "3");
}

TEST(XPathTest, UsesRegisteredNamespaces)
{
    const XmlDocument document = XmlDocument::parse("<R xmlns=\"urn:ereport\"><ROW/></R>");
    XPath xpath(document);
    // The document's default namespace makes unprefixed names match nothing. Only after a prefix
    // is registered for that URI do prefixed names match.
    EXPECT_TRUE(xpath.selectNodes("/R/ROW").empty());
    xpath.registerNamespace("e", "urn:ereport");
    EXPECT_EQ(xpath.selectNodes("/e:R/e:ROW").size(), 1u);
}

TEST(XPathTest, BadExpressionsRaiseWithTheExpression)
{
    const XmlDocument document = XmlDocument::parse(kDocument);
    XPath xpath(document);
    // A syntax error, an unknown function and an undeclared prefix must each raise an Error whose
    // message contains the expression.
    for (const char* expression : {"//ROW[", "unknown-function()", "//x:ROW"}) {
        try {
            xpath.selectNodes(expression);
            ADD_FAILURE() << expression;
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(expression), std::string::npos) << error.what();
        }
    }
    // An expression whose result is a number rather than a node set is rejected by selectNodes.
    EXPECT_THROW(xpath.selectNodes("count(//ROW)"), Error);
    EXPECT_EQ(xpath.selectNodes("//ROW").size(), 3u) << "a failed query leaves the object usable";
}

}  // namespace
}  // namespace ovidat::common
