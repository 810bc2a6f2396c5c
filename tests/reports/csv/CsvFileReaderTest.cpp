/*
 * Tests CsvFileReader. Lines end at LF, CR LF or a lone CR, and no empty line follows the last
 * terminator. Leading byte-order-mark bytes are dropped. A Windows-1251 file is detected and
 * converted. That decision is made once for the whole file, even across the reader's buffer
 * boundaries. A file that cannot be opened raises CsvReadError naming it.
 */
#include "reports/csv/CsvFileReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "TempDir.h"

namespace ovidat::reports {
namespace {

// 1 << 20 is 1048576 bytes. It has to equal the reader's buffer for the boundary cases to land
// where intended.
constexpr std::size_t kChunk = 1 << 20;  // the reader's buffer size

std::vector<std::string> readAll(const std::filesystem::path& file, bool* cp1251 = nullptr)
{
    CsvFileReader reader(file);
    if (cp1251 != nullptr) *cp1251 = reader.isCp1251();
    std::vector<std::string> lines;
    for (std::string line; reader.readLine(line);) lines.push_back(line);
    return lines;
}

TEST(CsvFileReaderTest, LineBreaks)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // In "a\r\r\nb" the first CR ends "a" and the CR LF that follows ends an empty line, giving
    // "a", "", "b".
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\xEF\xBB\xBFheading\n1;2", {"heading", "1;2"}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        test::writeFile(dir / "f.csv", c.bytes);
        EXPECT_EQ(readAll(dir / "f.csv"), c.lines) << c.bytes;
    }
}

TEST(CsvFileReaderTest, Windows1251FileIsConverted)
{
    test::TempDir dir;
    test::writeFile(dir / "f.csv", "\xD2\xE0\xE1\xEB\xE8\xF6\xE0\n1;1;200;\xD1\xF2\xE0\xEB\xFC;;5\n");
    bool cp1251 = false;
    EXPECT_EQ(readAll(dir / "f.csv", &cp1251), (std::vector<std::string>{"Таблица", "1;1;200;Сталь;;5"}));
    EXPECT_TRUE(cp1251);
}

TEST(CsvFileReaderTest, EncodingIsDecidedForTheWholeFileAcrossBufferBoundaries)
{
    test::TempDir dir;
    // A two-byte character and a CR LF split by the end of the first buffer stay whole.
    std::string utf8(kChunk - 1, 'x');
    utf8 += "Ж\r";
    utf8 += std::string(kChunk - 1, 'y');
    utf8 += "\r\nz";
    test::writeFile(dir / "utf8.csv", utf8);
    bool cp1251 = true;
    auto lines = readAll(dir / "utf8.csv", &cp1251);
    EXPECT_FALSE(cp1251);
    ASSERT_EQ(lines.size(), 3u);
    // The first line ends in "xЖ", so the character was joined across the buffers. The second line
    // holds exactly the kChunk - 1 y bytes, so the CR LF was not split into two breaks.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "xЖ");
    EXPECT_EQ(lines[1].size(), kChunk - 1);
    EXPECT_EQ(lines[2], "z");

    // One Windows-1251 byte far behind valid UTF-8 lines makes the whole file Windows-1251.
    std::string mixed = "\xC3\xA9\n" + std::string(kChunk + 10, 'a') + "\n\xC6";
    test::writeFile(dir / "mixed.csv", mixed);
    lines = readAll(dir / "mixed.csv", &cp1251);
    EXPECT_TRUE(cp1251);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Г©");
    EXPECT_EQ(lines[2], "Ж");
}

TEST(CsvFileReaderTest, FilesThatCannotBeReadRaiseWithTheirName)
{
    test::TempDir dir;
    try {
        // The message must contain the missing file's name.
        CsvFileReader reader(dir / "missing.csv");
        FAIL() << "no error";
    } catch (const CsvReadError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.csv"), std::string::npos);
    }
    // Opening a folder as a file also raises CsvReadError.
    EXPECT_THROW(CsvFileReader reader(dir.path()), CsvReadError);
}

}  // namespace
}  // namespace ovidat::reports
