/*
 * Exercises the "template info" command on sample template files: a summary of sections, tables,
 * rows, graphs, periods and formulas; a --dataset option that prints one dataset as a
 * tab-separated header plus one line per record; and the failure paths. Each case goes through
 * info(), which puts "template" and "info" before the given arguments and runs TemplateCommand,
 * then checks the exit code and the captured out and err text. Unknown datasets and missing files
 * give kExitUsage; damaged templates give kExitFailed with their message on err and nothing on
 * out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CliRun.h"
#include "TempDir.h"
#include "cli/CliApplication.h"
#include "cli/TemplateCommand.h"

namespace ovidat::cli {
namespace {

using test::CliRun;

// Appends the test's arguments after "template info", so info({}) runs the command without a file.
CliRun info(std::vector<std::string> more)
{
    std::vector<std::string> args = {"template", "info"};
    args.insert(args.end(), more.begin(), more.end());
    return test::runCommands<TemplateCommand>(args);
}

// Resolves a name, including a subfolder such as "malformed/broken.xml", under the templates
// folder of the test data.
std::string sample(const std::string& name)
{
    return (test::testDataFolder() / "templates" / name).string();
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(TemplateCommandTest, SummaryCountsTablesGraphsRowsAndFormulas)
{
    const CliRun small = info({sample("small.xml")});
    ASSERT_EQ(small.code, kExitSuccess) << small.err;
    EXPECT_TRUE(contains(small.out, "Разделов: 1, таблиц: 1, строк: 3")) << small.out;
    EXPECT_TRUE(contains(small.out, "Таблица 1 ")) << small.out;
    EXPECT_TRUE(contains(small.out, "строк 3, граф 3")) << small.out;
    EXPECT_TRUE(contains(small.out, "графа 3 \"В процентах")) << small.out;
    EXPECT_TRUE(contains(small.out, "Периодов: 3")) << small.out;
    EXPECT_TRUE(contains(small.out, "Месячная (ID_PT 3): 202401 202402 202403")) << small.out;
    EXPECT_TRUE(contains(small.out, "Формул: 0")) << small.out;

    const CliRun rich = info({sample("rich-with-formulas.xml")});
    ASSERT_EQ(rich.code, kExitSuccess) << rich.err;
    EXPECT_TRUE(contains(rich.out, "таблиц: 3")) << rich.out;
    EXPECT_FALSE(contains(rich.out, "Формул: 0")) << rich.out;
}

TEST(TemplateCommandTest, DatasetPrintsHeaderAndOneLinePerRecord)
{
    const CliRun rows = info({sample("small.xml"), "--dataset", "DescriptionRow"});
    ASSERT_EQ(rows.code, kExitSuccess) << rows.err;
    // Four newlines means the header plus three records, matching the three rows of small.xml's
    // summary.
    EXPECT_EQ(std::count(rows.out.begin(), rows.out.end(), '\n'), 4) << rows.out;
    EXPECT_EQ(rows.out.substr(0, rows.out.find('\n')),
              "ID_DROW\tCODE_DROW\tNUMBER_DROW\tNAME_DROW\tID_UOM\tFORMAT_UOM\tTYPE_ROW\tID_REFLST\t"
              "IS_FILL_FULL_RESULT\tID_DTABLE");
    // Index order (ID_DTABLE, NUMBER_DROW); the row without a unit shows empty fields.
    EXPECT_TRUE(contains(rows.out, "\n1502\t2\t2\tФонд начисленной заработной платы\t\t\t1\t\t0\t1301\n")) << rows.out;

    const CliRun periods = info({sample("small.xml"), "--dataset", "Period"});
    ASSERT_EQ(periods.code, kExitSuccess) << periods.err;
    EXPECT_TRUE(contains(periods.out, "\n202402\tфевраль 2024\t20240201\t20240229\t3\t0\n")) << periods.out;
}

TEST(TemplateCommandTest, UnknownDatasetListsTheValidNames)
{
    // An unknown name is a usage error, and err lists the valid dataset names along with the name
    // that was given.
    const CliRun run = info({sample("small.xml"), "--dataset", "Nonsense"});
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_TRUE(contains(run.err, "Nonsense")) << run.err;
    EXPECT_TRUE(contains(run.err, "DescriptionGraphP")) << run.err;
    EXPECT_TRUE(contains(run.err, "UOMByReference")) << run.err;
    EXPECT_TRUE(run.out.empty());
}

// Each damaged file must fail with kExitFailed, show its expected message on err and print nothing
// on out.
TEST(TemplateCommandTest, DamagedTemplatesFailWithTheirMessage)
{
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"malformed/broken.xml", "broken.xml: "},
        {"malformed/duplicate_row_code.xml", "Таблица 1 макета содержит две строки с кодом 10"},
        {"malformed/not_a_template.xml", "не содержит макета формы"},
        {"malformed/description_without_attributes.xml",
         "В макете не указан или неверен атрибут ID_FT описания макета (DESCRIPTION)"},
        {"malformed/duplicate_graph_id.xml", "Таблица 1 макета содержит две графы с идентификатором 9401"},
    };
    for (const auto& c : cases) {
        const CliRun run = info({sample(c.file)});
        EXPECT_EQ(run.code, kExitFailed) << c.file;
        EXPECT_TRUE(contains(run.err, c.message)) << c.file << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.file;
    }
}

TEST(TemplateCommandTest, MissingFileIsAUsageError)
{
    test::TempDir dir;
    // A file missing from a fresh temporary folder and a call with no file argument are both usage
    // errors.
    EXPECT_EQ(info({(dir / "absent.xml").string()}).code, kExitUsage);
    EXPECT_EQ(info({}).code, kExitUsage);
}

}  // namespace
}  // namespace ovidat::cli
