#include "reports/csv/TextEncoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace ovidat::reports {
namespace {

// The byte converted by the C library's converter; empty when it has no mapping.
std::string iconvCp1251(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    return done == static_cast<std::size_t>(-1) ? std::string() : std::string(out, outPtr);
}

TEST(TextEncodingTest, Cp1251MatchesTheSystemConverterForEveryByte)
{
    if (iconvCp1251(0xC0).empty()) GTEST_SKIP() << "no CP1251 converter in the C library";
    for (int byte = 0; byte < 256; ++byte) {
        const std::string expected = iconvCp1251(static_cast<unsigned char>(byte));
        if (expected.empty() && byte == 0x98) continue;  // unassigned in the code page
        std::string converted;
        appendCp1251AsUtf8(std::string(1, static_cast<char>(byte)), converted);
        EXPECT_EQ(converted, expected) << "byte " << byte;
    }
    std::string unassigned;
    appendCp1251AsUtf8("\x98", unassigned);
    EXPECT_EQ(unassigned, "\xEF\xBF\xBD");
}

TEST(TextEncodingTest, Utf8Validation)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"1;2;100;;;12.5", true},
        {"Сталь ✓ \xF0\x9F\x98\x80", true},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", false},  // Windows-1251 text
        {"\xC0\xAF", false},                  // overlong form
        {"\xE0\x80\xAF", false},              // overlong form
        {"\xED\xA0\x80", false},              // surrogate
        {"\xF4\x90\x80\x80", false},          // above U+10FFFF
        {"\xD0", false},                      // truncated at the end
        {"\xD0\x41", false},                  // bad continuation byte
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(validUtf8Prefix("ab\xE2\x82"), 2u);  // a sequence cut at the end waits for more
    EXPECT_EQ(validUtf8Prefix("ab\xFF"), std::string_view::npos);
}

TEST(TextEncodingTest, XmlText)
{
    EXPECT_TRUE(isXmlText("Сталь \"М\" <&>\t\r\n"));
    EXPECT_FALSE(isXmlText(std::string("a\0b", 3)));
    EXPECT_FALSE(isXmlText("a\x01"));
    EXPECT_FALSE(isXmlText("\x1F"));
    EXPECT_FALSE(isXmlText("\xEF\xBF\xBE"));  // U+FFFE
    EXPECT_TRUE(isXmlText("\xEF\xBF\xBD"));   // U+FFFD
}

}  // namespace
}  // namespace ovidat::reports
