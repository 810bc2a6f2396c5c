/*
 * Runs the import-csv subcommand through the default command set and checks the files it writes
 * against reference data and against an in-process conversion. Each test builds its options from
 * the fixture, which points the report and protocol into a fresh temporary folder. It then
 * inspects the exit code, stdout, stderr and the written files. The cases cover a full import,
 * byte equality with the converter's own document, a write that fails partway and must leave the
 * previous report, default option values, a failing template and usage errors.
 */
#include "CliRun.h"
#include "cli/ImportCsvCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "Version.h"
#include "cli/CliApplication.h"
#include "common/XmlDocument.h"
#include "reports/csv/ARMReportConverter.h"

namespace ovidat::cli {
namespace {

namespace fs = std::filesystem;

using test::CliRun;

// Prepends the subcommand name so callers pass only its options. A new application with the
// default commands is built for each call.
CliRun importCsv(const std::vector<std::string>& args)
{
    std::vector<std::string> line{"import-csv"};
    for (const std::string& arg : args) line.push_back(arg);
    auto app = CliApplication::withDefaultCommands();
    return test::runApplication(app, line);
}

class ImportCsvCommandTest : public ::testing::Test {
protected:
    std::vector<std::string> args(const std::string& templateName, const fs::path& csv) const
    {
        // Options come in fixed flag/value pairs, and UsageErrors edits this vector by position.
        // The okpo flag and value sit at indices 4 and 5 and the period value at 7, so reordering
        // the pairs breaks those cases.
        return {"--template", (test::testDataFolder() / "templates" / templateName).string(),
                "--csv",      csv.string(),
                "--okpo",     "100200300400",
                "--period",   "20241",
                "--report",   (dir_ / "out.xml").string(),
                "--protocol", (dir_ / "out.txt").string()};
    }

    test::TempDir dir_;
    const fs::path golden_ = test::testDataFolder() / "csv" / "rich-mixed";
};

TEST_F(ImportCsvCommandTest, WritesReportAndProtocol)
{
    auto arguments = args("rich.xml", golden_ / "input.csv");
    arguments.insert(arguments.end(), {"--detail", "-1", "--app-version", "0.1.0.0.CSV"});
    const CliRun run = importCsv(arguments);
    EXPECT_EQ(run.code, kExitSuccess) << run.err;
    // The reference CSV has 38 rows in all, of which 15 load. The protocol must match the
    // reference file byte for byte.
    EXPECT_EQ(run.out, "Итого обработано 38 строк\nУспешно загружено 15 строк\n");
    EXPECT_EQ(test::readFile(dir_ / "out.txt"), test::readFile(golden_ / "expected-protocol.txt"));
    const auto document = common::XmlDocument::parseFile(dir_ / "out.xml");
    const auto description = document.root().firstChild("REPORT").firstChild("DESCRIPTION");
    EXPECT_EQ(description.attribute("APP_VER", ""), "0.1.0.0.CSV");
    EXPECT_EQ(description.attribute("ID_REF", ""), "-1");
}

TEST_F(ImportCsvCommandTest, TheFileHoldsTheDocumentOfTheImport)
{
    auto arguments = args("rich.xml", golden_ / "input.csv");
    arguments.insert(arguments.end(), {"--app-version", "0.1.0.0.CSV"});
    ASSERT_EQ(importCsv(arguments).code, kExitSuccess);
    std::string report, protocol;
    reports::TARMReportConverter converter;
    // This uses the same template, CSV, okpo, period and version as the command, with detail -1
    // where --detail was left out. The test expects the command's file to equal this document
    // exactly.
    ASSERT_TRUE(converter.BuildReport(test::readFile(test::testDataFolder() / "templates" / "rich.xml"),
                                      golden_ / "input.csv", "100200300400", -1, 20241, "0.1.0.0.CSV", report,
                                      protocol));
    EXPECT_EQ(test::readFile(dir_ / "out.xml"), report);
}

TEST_F(ImportCsvCommandTest, AReportThatCannotBeWrittenWholeLeavesTheOldFile)
{
    test::writeFile(dir_ / "out.xml", "old report");
    CliRun run;
    {
        // The limit is in force only inside this block, so the report write fails during the run
        // while the reads below work normally.
        test::FileSizeLimit limit(1000);
        run = importCsv(args("rich.xml", golden_ / "input.csv"));
    }
    EXPECT_EQ(run.code, kExitFailed);
    // rfind at position 0 is a prefix test: the message must start with the report path, followed
    // by the reason.
    EXPECT_EQ(run.err.rfind("Не удалось записать файл \"" + (dir_ / "out.xml").string() + "\": ", 0), 0u) << run.err;
    EXPECT_EQ(test::readFile(dir_ / "out.xml"), "old report");
    // No protocol is written once the report fails. The folder must hold only the old report, so
    // no temporary file may survive.
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(ImportCsvCommandTest, DefaultsForDetailAndVersion)
{
    test::writeFile(dir_ / "in.csv", "heading\n1;1;10;;;5\n");
    const auto description = [&](const std::string& name) {
        const auto document = common::XmlDocument::parseFile(dir_ / "out.xml");
        return document.root().firstChild("REPORT").firstChild("DESCRIPTION").attribute(name, "");
    };
    // The lambda reparses out.xml on each call, so it always sees the file from the latest run.
    auto arguments = args("detailing.xml", dir_ / "in.csv");
    // Uses the --option=value form and leaves out --app-version to get its default.
    arguments.insert(arguments.end(), {"--detail=2105"});
    ASSERT_EQ(importCsv(arguments).code, kExitSuccess);
    EXPECT_EQ(description("APP_VER"), std::string(kVersionSoftware) + ".CSV");
    EXPECT_EQ(description("ID_REF"), "2105");

    // A second run into the same output without --detail must reset ID_REF to -1.
    ASSERT_EQ(importCsv(args("detailing.xml", dir_ / "in.csv")).code, kExitSuccess);
    EXPECT_EQ(description("ID_REF"), "-1");
}

TEST_F(ImportCsvCommandTest, FailedImportWritesTheErrorAsProtocolAndNoReport)
{
    test::writeFile(dir_ / "in.csv", "heading\n");
    // The template fails to build, so the protocol file carries the error text, stderr repeats it,
    // and no report is written.
    const CliRun run = importCsv(args("malformed/duplicate_unit_code.xml", dir_ / "in.csv"));
    EXPECT_EQ(run.code, kExitFailed);
    const std::string protocol = test::readFile(dir_ / "out.txt");
    EXPECT_EQ(protocol.rfind("Ошибка в структуре макета. TemplateBuildError: ", 0), 0u) << protocol;
    EXPECT_NE(run.err.find(protocol), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "out.xml"));
}

TEST_F(ImportCsvCommandTest, UsageErrors)
{
    test::writeFile(dir_ / "in.csv", "heading\n");
    auto missingOkpo = args("small.xml", dir_ / "in.csv");
    // Drops --okpo and its value at indices 4 and 5.
    missingOkpo.erase(missingOkpo.begin() + 4, missingOkpo.begin() + 6);
    auto shortOkpo = args("small.xml", dir_ / "in.csv");
    // Five digits instead of the twelve the valid runs pass.
    shortOkpo[5] = "12345";
    auto badPeriod = args("small.xml", dir_ / "in.csv");
    badPeriod[7] = "march";
    for (const auto& arguments : {missingOkpo, shortOkpo, badPeriod, args("small.xml", dir_ / "missing.csv"),
                                  args("missing.xml", dir_ / "in.csv")}) {
        EXPECT_EQ(importCsv(arguments).code, kExitUsage);
    }
    // None of these runs gets far enough to write a protocol.
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

}  // namespace
}  // namespace ovidat::cli
