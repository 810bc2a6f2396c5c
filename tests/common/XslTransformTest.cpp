/*
 * Covers XslTransform: compiling stylesheets, and running them to a string with named string
 * parameters or to an XmlDocument. It checks the error types for broken stylesheets and for
 * xsl:message terminate. It also checks that compile errors from concurrent threads stay apart,
 * and that document(), xsl:import and xsl:include cannot read local files. Each test compiles its
 * own XslTransform, and several share kToHtml and kProtocol.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "common/Errors.h"
#include "common/XmlDocument.h"
#include "common/XslTransform.h"

namespace ovidat::common {
namespace {

// Writes an h1 from the title parameter, which defaults to the XPath string literal 'нет', and one
// p per Step with a CDATA # before its N attribute.
constexpr const char* kToHtml = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:param name="title" select="'нет'"/>
  <xsl:template match="/ProtocolRoot">
    <html><body><h1><xsl:value-of select="$title"/></h1>
      <xsl:for-each select="Step"><p><![CDATA[#]]><xsl:value-of select="@N"/></p></xsl:for-each>
    </body></html>
  </xsl:template>
</xsl:stylesheet>)";

constexpr const char* kProtocol = "<ProtocolRoot><Step N=\"1\"/><Step N=\"2\"/></ProtocolRoot>";

TEST(XslTransformTest, AppliesWithStringParameters)
{
    const XslTransform transform = XslTransform::compile(kToHtml);
    const XmlDocument protocol = XmlDocument::parse(kProtocol);
    // The title contains both kinds of quote, which no single XPath string literal can hold, yet
    // it must come out verbatim. So values must be passed as strings rather than as expressions.
    const std::string html = transform.transformToString(protocol, {{"title", "Протокол \"контроля\" '1'"}});
    EXPECT_NE(html.find("<h1>Протокол \"контроля\" '1'</h1>"), std::string::npos) << html;
    // The CDATA section adds a plain # before each N, giving #1 and #2.
    EXPECT_NE(html.find("<p>#1</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p>#2</p>"), std::string::npos) << html;
    // Without parameters, the select default applies.
    EXPECT_NE(transform.transformToString(protocol).find("<h1>нет</h1>"), std::string::npos);
}

TEST(XslTransformTest, ParameterValuesAreNeverEvaluated)
{
    const XslTransform transform = XslTransform::compile(kToHtml);
    // If the value were evaluated as XPath, the heading would read 2, the count of Step elements.
    const std::string html = transform.transformToString(XmlDocument::parse(kProtocol), {{"title", "count(//Step)"}});
    EXPECT_NE(html.find("<h1>count(//Step)</h1>"), std::string::npos) << html;
}

TEST(XslTransformTest, ProducesAResultDocument)
{
    const XslTransform transform = XslTransform::compile(R"(
        <xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
          <xsl:template match="/"><ROWS><xsl:copy-of select="//Step"/></ROWS></xsl:template>
        </xsl:stylesheet>)");
    const XmlDocument result = transform.transform(XmlDocument::parse(kProtocol));
    // The result serialises like a parsed document, with the declaration first and a trailing
    // newline.
    EXPECT_EQ(result.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROWS><Step N=\"1\"/><Step N=\"2\"/></ROWS>\n");
}

TEST(XslTransformTest, ReportsStylesheetAndRuntimeErrors)
{
    // Malformed XML fails as XmlParseError. Well-formed XML that is not a valid stylesheet, here
    // xsl:value-of without select, fails as Error.
    EXPECT_THROW(XslTransform::compile("<xsl:stylesheet"), XmlParseError);
    EXPECT_THROW(
        XslTransform::compile(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
                                          <xsl:template match="/"><xsl:value-of/></xsl:template>
                                          </xsl:stylesheet>)"),
        Error);
    const XslTransform stopping = XslTransform::compile(R"(
        <xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
          <xsl:template match="/"><xsl:message terminate="yes">Шаг не найден</xsl:message></xsl:template>
        </xsl:stylesheet>)");
    // terminate="yes" stops the transform, and the thrown error must carry the message text.
    try {
        stopping.transform(XmlDocument::parse(kProtocol));
        FAIL() << "transformed";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("Шаг не найден"), std::string::npos) << error.what();
    }
}

TEST(XslTransformTest, ConcurrentCallsKeepTheirOwnMessages)
{
    // The processor has one message channel for the whole process; each call must still see only its own.
    auto compileBroken = [](const std::string& name, int& mixedUp) {
        for (int i = 0; i < 100; ++i) {
            try {
                XslTransform::compile(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
                    <xsl:template match="/"><xsl:value-of select="//)" +
                                      name + R"([["/></xsl:template></xsl:stylesheet>)");
                ++mixedUp;
            } catch (const Error& error) {
                const std::string text = error.what();
                if (text.find(name) == std::string::npos ||
                    text.find(name == "ALPHA" ? "BETA" : "ALPHA") != std::string::npos)
                    ++mixedUp;
            }
        }
    };
    int mixedAlpha = 0;
    int mixedBeta = 0;
    // std::ref gives each thread its own counter, and both counters are read only after join.
    std::thread alpha(compileBroken, "ALPHA", std::ref(mixedAlpha));
    std::thread beta(compileBroken, "BETA", std::ref(mixedBeta));
    alpha.join();
    beta.join();
    EXPECT_EQ(mixedAlpha, 0);
    EXPECT_EQ(mixedBeta, 0);
}

TEST(XslTransformTest, StylesheetsNeverReadLocalFiles)
{
    test::TempDir dir;
    test::writeFile(dir / "secret.xml", "<S>SECRET-42</S>");
    test::writeFile(dir / "style.xsl", R"(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:template match="/">SECRET-43</xsl:template>
        </xsl:stylesheet>)");
    const std::string head =
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:output method="text"/>)";
    for (const std::string& uri : {(dir / "secret.xml").string(), "file://" + (dir / "secret.xml").string()}) {
        const auto reading =
            XslTransform::compile(head + "<xsl:template match=\"/\"><xsl:value-of select=\"document('" + uri +
                                  "')\"/></xsl:template></xsl:stylesheet>");
        try {
            EXPECT_EQ(reading.transformToString(XmlDocument::parse("<R/>")).find("SECRET"), std::string::npos);
        } catch (const Error&) {
            // refusing the transformation is as good
        }
    }
    // style.xsl would output SECRET-43 if loaded. Import and include are resolved while compiling,
    // so compile must throw.
    for (const char* element : {"import", "include"}) {
        EXPECT_THROW(XslTransform::compile(head + "<xsl:" + element + " href=\"" + (dir / "style.xsl").string() +
                                           "\"/></xsl:stylesheet>"),
                     Error)
            << element;
    }
}

}  // namespace
}  // namespace ovidat::common
