/*
 * Tests XmlDocument parsing, error reporting, serialisation, cloning and file input and output. A
 * parameterised suite feeds malformed texts and expects an XmlParseError with a reason and a fixed
 * libxml2 error code. Other tests check that a failed parse, even one on another thread, does not
 * leak its error into a different parse. Serialisation must always start with a UTF-8 declaration,
 * keep non-ASCII text as UTF-8, and end with a newline. Saving must overwrite the target without
 * leaving a .tmp file behind, and parseFile must give exactly what parse gives for the same text,
 * errors included.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "common/Errors.h"
#include "common/XmlDocument.h"

namespace ovidat::common {
namespace {

// Every serialised document must start with exactly this declaration.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct MalformedCase {
    // Labels the instance in test output and becomes its generated test name.
    const char* name;
    std::string text;
    long code;  // libxml2's xmlParserErrors value
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name instead
// of its raw bytes.
void PrintTo(const MalformedCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class XmlDocumentMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(XmlDocumentMalformedTest, RaisesParseErrorWithReasonAndCode)
{
    try {
        XmlDocument::parse(GetParam().text);
        FAIL() << "parsed";
    } catch (const XmlParseError& error) {
        EXPECT_FALSE(error.reason().empty());
        EXPECT_EQ(error.code(), GetParam().code) << error.reason();
        EXPECT_FALSE(error.outOfMemory());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlDocumentMalformedTest,
                         ::testing::Values(MalformedCase{"Empty", "", 4}, MalformedCase{"OnlySpaces", "   \n", 4},
                                           MalformedCase{"Truncated", "<ROOT><ROW ID=\"1\">text</ROW>", 77},
                                           MalformedCase{"TruncatedInTag", "<ROOT><ROW ID=\"1", 40},
                                           MalformedCase{"WrongNesting", "<ROOT><ROW></ROOT></ROW>", 76},
                                           MalformedCase{"BadUtf8", "<ROOT>\xC3\x28</ROOT>", 9},
                                           MalformedCase{"TwoRoots", "<A/><B/>", 5},
                                           MalformedCase{"UndeclaredPrefix", "<x:ROOT/>", 201},
                                           MalformedCase{"UnknownEntity", "<ROOT>&nbsp;</ROOT>", 26}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(XmlDocumentTest, ParseErrorNamesTheLine)
{
    try {
        XmlDocument::parse("<ROOT>\n<ROW>\n</ROOT>");
        FAIL() << "parsed";
    } catch (const XmlParseError& error) {
        EXPECT_NE(error.reason().find("line 3"), std::string::npos) << error.reason();
    }
}

TEST(XmlDocumentTest, ErrorsOfOneParseDoNotReachTheNext)
{
    // A failed parse must leave no error state behind that would make the next good parse fail.
    EXPECT_THROW(XmlDocument::parse("<A>"), XmlParseError);
    EXPECT_EQ(XmlDocument::parse("<A/>").root().name(), "A");
}

TEST(XmlDocumentTest, ConcurrentParsesKeepTheirOwnErrors)
{
    // Each thread parses 200 broken documents using its own element name. A success, a reason
    // without the thread's own name, or a code other than the 76 expected for wrong nesting counts
    // as wrong, so an error crossing between threads is caught.
    auto parseBroken = [](const std::string& name, int& wrong) {
        for (int i = 0; i < 200; ++i) {
            try {
                XmlDocument::parse("<" + name + "></WRONG>");
                ++wrong;
            } catch (const XmlParseError& error) {
                if (error.reason().find(name) == std::string::npos || error.code() != 76) ++wrong;
            }
        }
    };
    int wrongA = 0;
    int wrongB = 0;
    // std::thread copies its arguments, so std::ref is needed for each thread to count into the
    // local variable.
    std::thread a(parseBroken, "ALPHA", std::ref(wrongA));
    std::thread b(parseBroken, "BETA", std::ref(wrongB));
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

TEST(XmlDocumentTest, SerialisesWithDeclarationAndKeepsCyrillicAndMarkupCharacters)
{
    // The value mixes non-ASCII text with <, >, &, double quotes and an apostrophe, which must be
    // escaped in both the attribute and the element text.
    const std::string value = "Отчёт <№1> & \"кавычки\" 'апостроф'";
    XmlDocument document = XmlDocument::createWithRoot("REPORT_ROOT");
    document.root().setAttribute("NAME", value);
    document.root().appendChild("NOTE", value);

    const std::string text = document.toString();
    EXPECT_EQ(text.rfind(kDeclaration, 0), 0u) << text;
    EXPECT_NE(text.find("Отчёт"), std::string::npos) << "Cyrillic must be written as UTF-8, not as references";

    const XmlDocument again = XmlDocument::parse(text);
    EXPECT_EQ(again.root().attribute("NAME"), value);
    EXPECT_EQ(again.root().firstChild("NOTE").text(), value);
    // Serialising the reparsed document must reproduce the text byte for byte.
    EXPECT_EQ(again.toString(), text);
}

TEST(XmlDocumentTest, ReplacesAnyOriginalDeclarationAndConvertsToUtf8)
{
    // "Привет" in Windows-1251.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?><A>\xCF\xF0\xE8\xE2\xE5\xF2</A>";
    const std::string saved = XmlDocument::parse(text).toString();
    // The standalone declaration is replaced, and the text is written as UTF-8 after the standard
    // declaration.
    EXPECT_EQ(saved, std::string(kDeclaration) + "<A>Привет</A>\n");
}

TEST(XmlDocumentTest, IndentsOnRequest)
{
    const XmlDocument document = XmlDocument::parse("<A><B><C/></B></A>");
    EXPECT_EQ(document.toString(false), std::string(kDeclaration) + "<A><B><C/></B></A>\n");
    // With indentation on, each nesting level adds two spaces, and empty elements stay
    // self-closed.
    EXPECT_EQ(document.toString(true), std::string(kDeclaration) + "<A>\n  <B>\n    <C/>\n  </B>\n</A>\n");
}

TEST(XmlDocumentTest, CloneIsIndependent)
{
    const XmlDocument original = XmlDocument::parse("<A V=\"1\"/>");
    // The clone is a separate tree, so changing its attribute leaves the original unchanged.
    XmlDocument copy = original.clone();
    copy.root().setAttribute("V", "2");
    EXPECT_EQ(original.root().attribute("V"), "1");
    EXPECT_EQ(copy.root().attribute("V"), "2");
}

TEST(XmlDocumentTest, FileRoundTripReplacesTheOldFile)
{
    test::TempDir dir;
    const auto file = dir / "report.xml";
    // The old content is longer than the new document, so any leftover bytes would show up in the
    // comparison.
    test::writeFile(file, "old content that is much longer than the new document");
    XmlDocument::parse("<A>б</A>").saveToFile(file);
    EXPECT_EQ(test::readFile(file), std::string(kDeclaration) + "<A>б</A>\n");
    EXPECT_EQ(XmlDocument::parseFile(file).root().text(), "б");
    // No file with the .tmp suffix may remain next to the target after saving.
    EXPECT_FALSE(std::filesystem::exists(dir / "report.xml.tmp"));
}

TEST(XmlDocumentTest, FileErrorsAreReported)
{
    test::TempDir dir;
    // A missing input file is reported as XmlParseError, not as a separate file error.
    EXPECT_THROW(XmlDocument::parseFile(dir / "missing.xml"), XmlParseError);
    try {
        // A path through folders that do not exist gives FileCreateError, whose message starts
        // with "Cannot create file".
        XmlDocument::parse("<A/>").saveToFile(dir / "no" / "such" / "folder.xml");
        FAIL() << "saved";
    } catch (const FileCreateError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file", 0), 0u) << error.what();
    }
    test::writeFile(dir / "broken.xml", "<A>");
    EXPECT_THROW(XmlDocument::parseFile(dir / "broken.xml"), XmlParseError);
}

// A file is read in pieces as it is parsed; it must give what its text gives, errors
// included (the same message, code and line, also far beyond the first piece).
TEST(XmlDocumentTest, AFileParsesAsItsText)
{
    test::TempDir dir;
    std::string big = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A>";
    // 5000 rows make the text large, so the errors appended at its end lie well beyond the first
    // piece read.
    for (int i = 0; i < 5000; ++i) big += "<B N=\"" + std::to_string(i) + "\">б &amp; в</B>\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"whole", big + "</A>"},
        {"broken far away", big + "<C></A>"},
        {"unclosed", big},
        {"empty", ""},
        {"not xml", "text"},
        {"entity declared", "<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const auto file = dir / "document.xml";
        test::writeFile(file, text);
        // Either the serialised document or the error message is compared, together with the error
        // code, which stays 0 on success.
        std::string fromText, fromFile;
        long textCode = 0, fileCode = 0;
        try {
            fromText = XmlDocument::parse(text).toString();
        } catch (const XmlParseError& error) {
            fromText = error.what();
            textCode = error.code();
        }
        try {
            fromFile = XmlDocument::parseFile(file).toString();
        } catch (const XmlParseError& error) {
            fromFile = error.what();
            fileCode = error.code();
        }
        EXPECT_EQ(fromFile, fromText);
        EXPECT_EQ(fileCode, textCode);
    }
}

}  // namespace
}  // namespace ovidat::common
