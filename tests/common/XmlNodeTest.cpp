/*
 * Exercises XmlNode as a handle into a parsed XmlDocument. The tests walk element children and
 * siblings, read attributes with fallbacks and integer conversion, check how a default-constructed
 * null node behaves, and edit attributes, text and children, checking the result through
 * XmlDocument::toString. Each test parses its own document and takes nodes from root(). The last
 * test checks that a node copied out of a document that has since been destroyed still reads
 * correctly from its new owner.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/XmlDocument.h"
#include "common/XmlNode.h"

namespace ovidat::common {
namespace {

// A comment, loose text and an element of another name sit among the DATA_ROW elements, so the
// tests can show that child iteration yields elements only. The third row's ID has spaces around
// it, and the second row holds a non-numeric BAD value and escaped entities.
constexpr const char* kTemplate = R"(<TEMPLATE_ROOT>
  <DATA_ROW ID_DROW="10" NAME="Первая"/>
  <!-- comment -->
  <OTHER/>
  <DATA_ROW ID_DROW="20" NAME="Вторая" BAD="12x" ENTITY="a&amp;b&lt;c"/>
  text
  <DATA_ROW ID_DROW=" -7 "/>
</TEMPLATE_ROOT>)";

// Collects each node's name in iteration order, so a whole ChildRange can be compared with one
// vector.
std::vector<std::string> names(XmlNode::ChildRange range)
{
    std::vector<std::string> result;
    for (XmlNode node : range) result.emplace_back(node.name());
    return result;
}

TEST(XmlNodeTest, IteratesElementChildrenOnly)
{
    const XmlDocument document = XmlDocument::parse(kTemplate);
    const XmlNode root = document.root();
    // The comment and the text node are skipped, which leaves four elements.
    EXPECT_EQ(names(root.children()), (std::vector<std::string>{"DATA_ROW", "OTHER", "DATA_ROW", "DATA_ROW"}));
    std::vector<std::int64_t> ids;
    // Filtering by name leaves the three DATA_ROW elements, and " -7 " reads as -7, so
    // attributeInt tolerates surrounding spaces.
    for (XmlNode row : root.children(std::string("DATA_ROW"))) ids.push_back(row.attributeInt("ID_DROW", -1));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{10, 20, -7}));
    EXPECT_TRUE(root.children("MISSING").empty());
    EXPECT_EQ(root.firstChild().nextSibling().name(), "OTHER");
    EXPECT_EQ(root.firstChild().nextSibling("DATA_ROW").attribute("ID_DROW"), "20");
    EXPECT_EQ(root.firstChild("OTHER").parent(), root);
    EXPECT_TRUE(root.parent().isNull());
    // Lines count from 1 at the opening root tag, so OTHER, on the fourth line of kTemplate,
    // reports 4.
    EXPECT_EQ(root.firstChild("OTHER").line(), 4);
}

TEST(XmlNodeTest, ReadsAttributesWithFallbacks)
{
    const XmlDocument document = XmlDocument::parse(kTemplate);
    const XmlNode second = document.root().firstChild().nextSibling("DATA_ROW");
    EXPECT_EQ(second.attribute("NAME"), "Вторая");
    // Attribute values come back with their entities decoded.
    EXPECT_EQ(second.attribute("ENTITY"), "a&b<c");
    EXPECT_EQ(second.attribute("MISSING"), std::nullopt);
    EXPECT_EQ(second.attribute("MISSING", "-1"), "-1");
    EXPECT_TRUE(second.hasAttribute("BAD"));
    // A value with trailing characters such as 12x gives the fallback rather than its leading
    // digits. A non-numeric value and an absent attribute give the fallback too.
    EXPECT_EQ(second.attributeInt("BAD", -1), -1);
    EXPECT_EQ(second.attributeInt("NAME", -1), -1);
    EXPECT_EQ(second.attributeInt("MISSING", -1), -1);
}

TEST(XmlNodeTest, NullNodeReadsEmptyAndRefusesChanges)
{
    XmlNode node;
    EXPECT_TRUE(node.isNull());
    // Reads on a null node return empty values, while every change below throws std::logic_error.
    EXPECT_EQ(node.name(), "");
    EXPECT_EQ(node.text(), "");
    EXPECT_EQ(node.attribute("A"), std::nullopt);
    EXPECT_TRUE(node.children().empty());
    EXPECT_TRUE(node.firstChild("A").isNull());
    EXPECT_THROW(node.setAttribute("A", "1"), std::logic_error);
    EXPECT_THROW(node.appendChild("A"), std::logic_error);
    EXPECT_THROW(node.remove(), std::logic_error);
}

TEST(XmlNodeTest, EditsAttributesTextAndChildren)
{
    XmlDocument document = XmlDocument::parse("<A X=\"1\"><B>old<C/>tail</B></A>");
    XmlNode root = document.root();
    root.setAttribute("X", "2");
    // Values are stored as given, not entity-decoded: on output the ampersand is escaped again, so
    // the text stays literal.
    root.setAttribute("Y", "&lt; stays literal");
    root.removeAttribute("X");
    root.removeAttribute("NONE");
    XmlNode b = root.firstChild("B");
    // setText replaces all of B's content, including the C element and the tail text, as the
    // firstChild check below confirms.
    b.setText("a<b & c");
    EXPECT_EQ(b.text(), "a<b & c");
    EXPECT_TRUE(b.firstChild().isNull());
    root.appendChild("D", "д");
    // A child that is appended and removed at once leaves no trace in the output. Removing the
    // absent attribute NONE above likewise changes nothing.
    root.appendChild("E").remove();
    // X is gone, Y has its ampersand escaped, and B's text has both < and & escaped. The output
    // starts with the XML declaration and ends with a newline.
    EXPECT_EQ(document.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<A Y=\"&amp;lt; stays literal\"><B>a&lt;b &amp; c</B><D>д</D></A>\n");
}

TEST(XmlNodeTest, NewChildrenStayInTheNamespaceOfTheirParent)
{
    XmlDocument document = XmlDocument::parse("<REPORT_ROOT xmlns=\"urn:ereport\"/>");
    // The new child takes the parent's default namespace, so the serialised ROW needs no xmlns of
    // its own.
    XmlNode row = document.root().appendChild("ROW");
    EXPECT_EQ(row.namespaceUri(), "urn:ereport");
    EXPECT_EQ(document.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<REPORT_ROOT xmlns=\"urn:ereport\"><ROW/></REPORT_ROOT>\n");
}

TEST(XmlNodeTest, AppendsDeepCopiesFromAnotherDocument)
{
    XmlDocument target = XmlDocument::parse("<DOC/>");
    XmlNode copy;
    {
        const XmlDocument source = XmlDocument::parse("<X><SignInfo><SignData>ab01</SignData></SignInfo></X>");
        // The source document is destroyed at the end of this block, so the reads below only hold
        // if copy refers to nodes owned by target.
        copy = target.root().appendCopy(source.root().firstChild("SignInfo"));
    }
    EXPECT_EQ(copy.firstChild("SignData").text(), "ab01");
    EXPECT_EQ(target.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<DOC><SignInfo><SignData>ab01</SignData></SignInfo></DOC>\n");
}

}  // namespace
}  // namespace ovidat::common
