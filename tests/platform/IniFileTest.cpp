/*
 * Exercises TIniFile against real files in a per-test temporary folder. It covers case-insensitive
 * lookup of sections and keys, and writes that rewrite only the affected line while keeping CRLF
 * or LF endings, comments, a byte-order mark and unparsable bytes. It also covers integer, boolean
 * and date-time conversions that fall back to the caller's default, and whole-file replacement
 * that keeps permissions and follows symlinks. Each test writes raw bytes with writeFile, acts
 * through TIniFile, then compares exact bytes with readFile, so any change to spacing, ordering or
 * line endings in the writer shows up here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/IniFile.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

class IniFileTest : public ::testing::Test {
protected:
    fs::path file() const { return dir_.path() / "Ovidat.ini"; }
    // Builds a fresh TIniFile on every call, so repeated ini() reads see the file's current bytes
    // rather than anything held by an earlier object.
    TIniFile ini() const { return TIniFile(file().string()); }
    // Collects every entry name in the temporary folder, used to prove that a write leaves only
    // the settings file behind.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
        return names;
    }

    // Owns the temporary folder for one test; file() and folderEntries() both resolve against it.
    test::TempDir dir_;
};

TEST_F(IniFileTest, NamesCompareCaseInsensitivelyAndWritesTouchOnlyTheirLine)
{
    writeFile(file(),
              "; settings\r\n[Common]\r\nLogin = Ivanov\r\nOther=keep me\r\n\r\n[Face]\r\n; a comment\r\n"
              "AskBeforeExit=1\r\n");
    TIniFile settings = ini();
    // Section and key match regardless of case, while a missing key or a missing section each
    // yields the supplied default.
    EXPECT_EQ(settings.ReadString("COMMON", "login", "x"), "Ivanov");
    EXPECT_EQ(settings.ReadString("common", "Missing", "x"), "x");
    EXPECT_EQ(settings.ReadString("Missing", "Login", "x"), "x");

    // Rewriting an existing key keeps its stored spelling, drops the spaces around '=' and keeps
    // the file's CRLF endings, as the expected text shows.
    settings.WriteString("common", "LOGIN", "Petrov");
    // A new key lands after the section's last key and before the blank line that separates it
    // from the next section; a new section is appended after a blank line.
    settings.WriteString("COMMON", "NewKey", "new");
    settings.WriteBool("Face", "CheckPeriodIsActive", false);
    // WriteInteger stores decimal text and WriteBool stores 0 or 1.
    settings.WriteInteger("ReceivingCenter", "Port", 8021);
    EXPECT_EQ(readFile(file()),
              "; settings\r\n[Common]\r\nLogin=Petrov\r\nOther=keep me\r\nNewKey=new\r\n\r\n[Face]\r\n; a comment\r\n"
              "AskBeforeExit=1\r\nCheckPeriodIsActive=0\r\n\r\n[ReceivingCenter]\r\nPort=8021\r\n");
}

TEST_F(IniFileTest, KeepsLineFeedsAndByteOrderMarkAndCreatesAMissingFile)
{
    TIniFile settings = ini();
    // No file exists yet: reads give the default and the first write creates the file with LF
    // endings.
    EXPECT_EQ(settings.ReadString("Common", "Login", "dflt"), "dflt");
    settings.WriteString("Общие", "Имя", "Значение");
    EXPECT_EQ(readFile(file()), "[Общие]\nИмя=Значение\n");
    EXPECT_EQ(settings.ReadString("ОБЩИЕ", "имя", ""), "Значение");  // Cyrillic letters fold too

    // A leading byte-order mark and a last line without a newline: the write keeps the mark and
    // ends the rewritten line with a newline.
    writeFile(file(), "\xEF\xBB\xBF[A]\nk=1");
    // A lower-case section and an upper-case key still find the existing entry.
    settings.WriteString("a", "K", "2");
    EXPECT_EQ(readFile(file()), "\xEF\xBB\xBF[A]\nk=2\n");
}

TEST_F(IniFileTest, IntegersAndBooleansReadTheirDefaultUnlessTheTextIsAnInteger)
{
    struct Case {
        const char* text;
        int integer;  // ReadInteger with default -1
    };
    // Hex takes a 0x or 0X prefix, so 0x1F gives 1×16+15 = 31; surrounding spaces and a leading
    // plus are accepted. Text past the int range, trailing characters, a bare prefix, decimals or
    // two signs give the default -1. For 0xFFFFFFFF the expected -1 equals the default, so that
    // case cannot tell wrapping from rejection.
    const Case cases[] = {
        {"42", 42},          {"-7", -7},         {"+5", 5},   {"0x1F", 31},
        {"0XfF", 255},       {"0xFFFFFFFF", -1}, {" 8 ", 8},  {"2147483647", 2147483647},
        {"2147483648", -1},  {"", -1},           {"abc", -1}, {"12abc", -1},
        {"0x", -1},          {"0xG1", -1},       {"1.5", -1}, {"+-3", -1},
        {"0x100000000", -1},
    };
    for (const Case& c : cases) {
        // Each case gets its own file and its own TIniFile.
        writeFile(file(), std::string("[S]\nk=") + c.text + "\n");
        EXPECT_EQ(ini().ReadInteger("S", "k", -1), c.integer) << c.text;
    }
    writeFile(file(), "[S]\na=1\nb=0\nc=2\nd=yes\n");
    // ReadBool follows the integer rules: any nonzero integer such as 2 is true and 0 is false.
    // Text that is not an integer, such as yes, returns whichever default is passed, as the two
    // reads of d show.
    EXPECT_TRUE(ini().ReadBool("S", "a", false));
    EXPECT_FALSE(ini().ReadBool("S", "b", true));
    EXPECT_TRUE(ini().ReadBool("S", "c", false));
    EXPECT_TRUE(ini().ReadBool("S", "d", true));
    EXPECT_FALSE(ini().ReadBool("S", "d", false));
    EXPECT_TRUE(ini().ReadBool("S", "absent", true));
}

TEST_F(IniFileTest, ValuesReadBackAsWrittenIncludingSpacesAndQuotes)
{
    writeFile(file(), "[S]\nquoted=\"a b\"\nsingle='x'\nhalf=\"open\nempty=\n");
    TIniFile settings = ini();
    // Matching double or single quotes around a value are removed on read; a lone opening quote
    // stays part of the value.
    EXPECT_EQ(settings.ReadString("S", "quoted", ""), "a b");
    EXPECT_EQ(settings.ReadString("S", "single", ""), "x");
    EXPECT_EQ(settings.ReadString("S", "half", ""), "\"open");
    EXPECT_EQ(settings.ReadString("S", "empty", "default"), "");  // present but empty is not absent
    // Values with spaces at the ends, surrounding quotes, '=', brackets, a leading ';', a
    // backslash or Cyrillic must each read back unchanged after a write, whatever form the writer
    // stores them in.
    for (const std::string value : {" padded ", "\"quoted\"", "'q'", "a=b=c", "[x]", "; not a comment", "C:\\Путь"}) {
        settings.WriteString("S", "v", value);
        EXPECT_EQ(settings.ReadString("S", "v", ""), value);
    }
}

TEST_F(IniFileTest, FirstOfDuplicateKeysWinsAndDeleteRemovesThemAll)
{
    // [S] and [s] fold to one section. The first k is the value read, the section is listed once
    // under its first spelling, and its keys are gathered from both headers without repeating k.
    writeFile(file(), "[S]\nk=first\n[s]\nK=second\nother=1\n");
    TIniFile settings = ini();
    EXPECT_EQ(settings.ReadString("S", "k", ""), "first");
    EXPECT_EQ(settings.ReadSections(), (std::vector<std::string>{"S"}));
    EXPECT_EQ(settings.ReadSection("S"), (std::vector<std::string>{"k", "other"}));
    // Only the first occurrence is rewritten; the later K line stays as it was.
    settings.WriteString("S", "k", "changed");
    EXPECT_EQ(readFile(file()), "[S]\nk=changed\n[s]\nK=second\nother=1\n");
    // DeleteKey removes every matching line under both headers; the now empty headers remain.
    settings.DeleteKey("S", "K");
    EXPECT_FALSE(settings.ValueExists("S", "k"));
    EXPECT_EQ(readFile(file()), "[S]\n[s]\nother=1\n");
    // EraseSection removes both headers together with their lines, leaving an empty file.
    settings.EraseSection("s");
    EXPECT_FALSE(settings.SectionExists("S"));
    EXPECT_EQ(readFile(file()), "");
}

TEST_F(IniFileTest, JunkContentNeverBreaksReadingAndSurvivesWriting)
{
    // A leading NUL, bytes that are not valid UTF-8, lines without '=', a key-less line and a
    // header missing its ']' are all kept. The unclosed header still opens a section named by the
    // text after '['.
    const std::string junk = std::string(1, '\0') +
                             "\x01\xFF\xFE garbage\nno equals sign\n[unclosed\nk=in unclosed\n=no key\n[S\xC3]\n"
                             "\x80=\x81\n[S]\nk=v\n";
    writeFile(file(), junk);
    TIniFile settings = ini();
    EXPECT_EQ(settings.ReadString("unclosed", "k", ""), "in unclosed");
    EXPECT_EQ(settings.ReadString("S", "k", ""), "v");
    EXPECT_EQ(settings.ReadInteger("S", "missing", 3), 3);
    // The new key is appended at the very end because [S] is the last section, and every junk byte
    // before it is written back unchanged.
    settings.WriteString("S", "n", "1");
    EXPECT_EQ(readFile(file()), junk + "n=1\n");

    std::string binary(4096, '\0');
    // 37 and 256 share no factor, so the 4096 bytes cycle through all 256 byte values 16 times.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 % 256);
    writeFile(file(), binary);
    // The same object reads the replaced file, so its lookups see the current bytes and find
    // nothing here.
    EXPECT_EQ(settings.ReadString("S", "k", "d"), "d");
    EXPECT_NO_THROW(settings.ReadSections());
}

TEST_F(IniFileTest, DateTimesAreStoredAsIsoTextAndUnparsableTextReadsTheDefault)
{
    using namespace std::chrono;
    const DateTime moment = local_days(year(2024) / February / 29) + hours(23) + minutes(5) + seconds(9);
    TIniFile settings = ini();
    settings.WriteDateTime("S", "t", moment);
    // Stored as ISO text with a T separator and whole seconds.
    EXPECT_EQ(settings.ReadString("S", "t", ""), "2024-02-29T23:05:09");
    EXPECT_EQ(settings.ReadDateTime("S", "t", zeroDateTime()), moment);
    // The zero date-time has a fixed ISO text of its own; it serves as the default on read.
    EXPECT_EQ(formatDateTime(zeroDateTime()), "1899-12-30T00:00:00");

    const DateTime morning = local_days(year(2021) / March / 5) + hours(9) + minutes(7);
    // parseDateTime also accepts a space in place of T, day-first dotted dates with single-digit
    // day, month or hour, text without seconds, and a bare date meaning midnight.
    EXPECT_EQ(parseDateTime("2021-03-05 09:07:00"), morning);
    EXPECT_EQ(parseDateTime("05.03.2021 9:07:00"), morning);
    EXPECT_EQ(parseDateTime("5.3.2021 09:07"), morning);
    EXPECT_EQ(parseDateTime("2021-03-05"), DateTime(local_days(year(2021) / March / 5)));
    // Rejected: an empty string, a day the month lacks, hour 24, minute 60, an ISO date without
    // zero padding, a dangling T, trailing text and slashes.
    for (const char* bad : {"", "2021-02-29T00:00:00", "2021-03-05T24:00:00", "2021-03-05T10:60", "2021-3-5",
                            "2021-03-05T", "2021-03-05 09:07:00 extra", "garbage", "05/03/2021"}) {
        EXPECT_FALSE(parseDateTime(bad).has_value()) << bad;
    }
}

TEST_F(IniFileTest, WritesReplaceTheFileWholeAndKeepItsPermissions)
{
    writeFile(file(), "[S]\nk=1\n");
    ::chmod(file().c_str(), 0640);
    TIniFile settings = ini();
    // The write replaces the file whole, yet the 0640 mode set above survives as owner read-write
    // plus group read.
    settings.WriteString("S", "k", "2");
    EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"Ovidat.ini"}));  // no temporary file left

    fs::create_directories(dir_.path() / "real");
    // The link points at a target file that does not exist yet.
    fs::create_symlink(dir_.path() / "real" / "target.ini", dir_.path() / "link.ini");
    TIniFile linked((dir_.path() / "link.ini").string());
    // The write goes through the link: the link stays a link, and the target is created holding
    // the content.
    linked.WriteString("S", "k", "through link");
    EXPECT_TRUE(fs::is_symlink(dir_.path() / "link.ini"));
    EXPECT_EQ(readFile(dir_.path() / "real" / "target.ini"), "[S]\nk=through link\n");
}

TEST_F(IniFileTest, FailedOrRefusedWritesRaiseAndLeaveTheFileAsItWas)
{
    // The parent folder does not exist, so creating the file fails with FileCreateError.
    TIniFile nowhere((dir_.path() / "missing-folder" / "x.ini").string());
    EXPECT_THROW(nowhere.WriteString("S", "k", "v"), FileCreateError);
    EXPECT_NO_THROW(nowhere.DeleteKey("S", "k"));  // nothing to delete: nothing written

    writeFile(file(), "[S]\nk=1\n");
    TIniFile settings = ini();
    // A line break in a value, '=' in a key, ']' in a section name, a blank key and an empty
    // section each throw Error before anything is written, as the unchanged bytes below show.
    EXPECT_THROW(settings.WriteString("S", "k", "line\r\nInjected=1"), Error);
    EXPECT_THROW(settings.WriteString("S", "a=b", "v"), Error);
    EXPECT_THROW(settings.WriteString("S]", "k", "v"), Error);
    EXPECT_THROW(settings.WriteString("S", " ", "v"), Error);
    EXPECT_THROW(settings.WriteString("", "k", "v"), Error);
    EXPECT_EQ(readFile(file()), "[S]\nk=1\n");
}

}  // namespace
}  // namespace ovidat::platform
