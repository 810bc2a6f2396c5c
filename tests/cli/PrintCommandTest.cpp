/*
 * Runs the print subcommand with a fixed template and report from the printing test data and
 * checks the file it writes. The fixture's print helper assembles the options and appends any
 * extra ones. It then runs only PrintCommand through runCommands. Tests cover each output format,
 * the blank form, and failures that must leave no output file.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CliRun.h"
#include "TempDir.h"
#include "cli/CliApplication.h"
#include "cli/PrintCommand.h"

namespace ovidat::cli {
namespace {

using test::CliRun;

CliRun cli(const std::vector<std::string>& args)
{
    return test::runCommands<PrintCommand>(args);
}

std::string printData(const std::string& name)
{
    return (test::testDataFolder() / "printing" / name).string();
}

class PrintCommandTest : public ::testing::Test {
protected:
    test::TempDir dir;

    CliRun print(const std::string& format, const std::string& out, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"print",  "--template", printData("template.xml"), "--report", printData("report.xml"),
                                         "--format", format,     "--out",                    out};
        args.insert(args.end(), more.begin(), more.end());
        return cli(args);
    }
};

TEST_F(PrintCommandTest, WritesEachFormatByTheOptionWhateverTheName)
{
    // Each format is paired with the leading bytes its file must start with: the PDF header, the
    // zip signature for xlsx, an XML declaration for doc and an html tag.
    const std::pair<const char*, std::string> formats[] = {
        {"pdf", "%PDF"}, {"xlsx", "PK"}, {"doc", "<?xml"}, {"html", "<html"}};
    for (const auto& [format, start] : formats) {
        // The .out extension fits none of the formats, so the file type can only come from
        // --format.
        const std::string out = (dir / (std::string("copy-") + format + ".out")).string();
        const CliRun run = print(format, out);
        ASSERT_EQ(run.code, kExitSuccess) << format << ": " << run.err;
        EXPECT_EQ(test::readFile(out).substr(0, start.size()), start) << format;
        // stdout must name the written file.
        EXPECT_NE(run.out.find(out), std::string::npos);
    }
}

TEST_F(PrintCommandTest, BlankFormLeavesOutTheUnitAndThePeriod)
{
    const std::string out = (dir / "blank.html").string();
    // The html view carries the document title, which names the unit and the period of a report.
    ASSERT_EQ(print("html", out, {"--blank"}).code, kExitSuccess);
    const std::string blank = test::readFile(out);
    EXPECT_EQ(blank.find("100200300400"), std::string::npos);
    EXPECT_EQ(blank.find("1 квартал 2024"), std::string::npos);
    // Printing the same report without --blank must show the code, which proves the absence above
    // comes from the flag.
    ASSERT_EQ(print("html", out).code, kExitSuccess);
    EXPECT_NE(test::readFile(out).find("100200300400"), std::string::npos);
}

TEST_F(PrintCommandTest, ErrorsGoToStderrAndLeaveNoFile)
{
    const std::string out = (dir / "copy.pdf").string();
    // An unsupported format is a usage error.
    const CliRun wrongFormat = print("odt", out);
    EXPECT_EQ(wrongFormat.code, kExitUsage);
    const std::string broken = (dir / "broken.xml").string();
    test::writeFile(broken, "<TEMPLATE_ROOT><TEMPLATE_GSN/></TEMPLATE_ROOT>");
    const CliRun run = cli({"print", "--template", broken, "--report", printData("report.xml"), "--format", "pdf",
                            "--out", out});
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find("Структура XML-файла макета некорректна. Отсутствует описание формы ГСН"), std::string::npos);
    // Neither failure leaves the target file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace ovidat::cli
