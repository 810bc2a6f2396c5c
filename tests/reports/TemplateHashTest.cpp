/*
 * Tests GetTemplateHash and GetTemplateVersion. The hash is whatever a caller-supplied
 * DocumentDigest returns over the template XML with its HASH_DOC element removed. A failing digest
 * becomes an Error carrying the digest's message. The version is 0 for a null or empty template.
 */
#include <gtest/gtest.h>

#include "ReportSamples.h"
#include "reports/TemplateHash.h"

namespace ovidat::reports {
namespace {

TEST(TemplateHashTest, DigestIsTakenOverTheTemplateWithoutItsHashElement)
{
    std::string text = test::reportText("template.xml");
    // 15 is the length of "<FORMULA_ROOT/>", which is replaced by itself followed by a HASH_DOC
    // element.
    text.replace(text.find("<FORMULA_ROOT/>"), 15, "<FORMULA_ROOT/><HASH_DOC>00aa</HASH_DOC>");
    const templates::TemplateDocument document = templates::TemplateDocument::parse(text);
    std::vector<std::string> seen;
    // The digest records each text it is given and answers "0f" plus the call count, so the result
    // shows which call produced it.
    const DocumentDigest digest = [&](const common::XmlDocument& d, std::string& hash, std::string&) {
        seen.push_back(d.toString());
        hash = "0f" + std::to_string(seen.size());
        return true;
    };

    EXPECT_EQ(GetTemplateHash(document, digest), "0f1");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].find("HASH_DOC"), std::string::npos);
    EXPECT_NE(seen[0].find("<FORMULA_ROOT/>"), std::string::npos);
    // The removal stays in the loaded document: the digest is the same the second time.
    EXPECT_EQ(GetTemplateHash(document, digest), "0f2");
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(document.xml().toString().find("HASH_DOC"), std::string::npos);
}

TEST(TemplateHashTest, FailingDigestRaisesItsMessage)
{
    const templates::TemplateDocument document = test::sampleTemplate();
    // Fills the error text and returns false, as a digest does on failure.
    const DocumentDigest failing = [](const common::XmlDocument&, std::string&, std::string& error) {
        error = "Ошибка вычисления хэша массива данных.";
        return false;
    };
    try {
        GetTemplateHash(document, failing);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Ошибка вычисления хэша массива данных.");
    }
    // A default-built empty template with the failing digest raises Error as well.
    EXPECT_THROW(GetTemplateHash(templates::TemplateDocument(), failing), Error);
}

TEST(TemplateHashTest, TemplateVersionIsZeroWithoutATemplate)
{
    const templates::TemplateDocument document = test::sampleTemplate();
    EXPECT_EQ(GetTemplateVersion(&document), 7);
    EXPECT_EQ(GetTemplateVersion(nullptr), 0);
    const templates::TemplateDocument empty;
    EXPECT_EQ(GetTemplateVersion(&empty), 0);
}

}  // namespace
}  // namespace ovidat::reports
