/*
 * Exercises the check, normalize and diff actions of the report subcommand against a sample
 * template and report from the test data. report builds the action, template and report options,
 * and run passes an arbitrary argument list. Both run a fresh application holding only
 * ReportCommand and capture the exit code, stdout and stderr. variant writes a copy of the sample
 * report with chosen texts replaced, so a test can plant specific faults or changes. Check
 * findings go to stdout with a failed exit code, while files that cannot be read fail with a
 * message on stderr.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "TempDir.h"
#include "cli/CliApplication.h"
#include "cli/ReportCommand.h"
#include "common/XmlDocument.h"

namespace ovidat::cli {
namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

class ReportCommandTest : public ::testing::Test {
protected:
    CommandRun report(const std::string& action, const fs::path& reportFile, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {
            "report", action, "--template", (data_ / "template.xml").string(), "--report", reportFile.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        CliApplication app;
        app.add(std::make_unique<ReportCommand>());
        std::ostringstream out, err;
        const int code = app.run(args, out, err);
        return {code, out.str(), err.str()};
    }

    // The sample report with some texts replaced, written to the temporary folder.
    fs::path variant(const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        // Only the first occurrence of each text is replaced. A text that is not found fails the
        // test, but the remaining replacements still apply.
        std::string text = test::readFile(data_ / "report.xml");
        for (const auto& [from, to] : replacements) {
            const auto at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        // Every call writes the same file name, so a second variant in one test replaces the
        // first.
        const fs::path file = dir_ / "variant.xml";
        test::writeFile(file, text);
        return file;
    }

    CommandRun run(std::vector<std::string> args)
    {
        CliApplication app;
        app.add(std::make_unique<ReportCommand>());
        std::ostringstream out, err;
        const int code = app.run(args, out, err);
        return {code, out.str(), err.str()};
    }

    test::TempDir dir_;
    const fs::path data_ = test::testDataFolder() / "reports";
};

TEST_F(ReportCommandTest, CheckPassesAReportThatFitsSchemaAndTemplate)
{
    const CommandRun run = report("check", data_ / "report.xml");
    EXPECT_EQ(run.code, kExitSuccess) << run.out << run.err;
    EXPECT_EQ(run.out, "Отчет соответствует схеме и макету.\n");
}

TEST_F(ReportCommandTest, CheckReportsEveryFinding)
{
    // Three independent changes, one of them a 39-digit value in place of 100. The check must
    // report them all in one run instead of stopping at the first.
    const fs::path file = variant({{"ID_REF=\"5201\"", "ID_REF=\"5202\""},
                                   {"ID_REF=\"5105\"", "ID_REF=\"5109\""},
                                   {"VALUE_GCELL=\"100\"", "VALUE_GCELL=\"" + std::string(39, '1') + "\""}});
    const CommandRun run = report("check", file);
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_NE(run.out.find("Ошибка в XML представлении отчета.\nКод ошибки "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("В справочниках макета произошли изменения, в связи с чем\nуказанная позиция детализации "
                           "отчета стала недействительной.\nДля изменения позиции детализации перейдите к "
                           "редактированию отчета.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("В справочниках макета произошли изменения,\nзатрагивающие данные сформированного отчета."),
              std::string::npos)
        << run.out;
    // The success line must not appear alongside findings.
    EXPECT_EQ(run.out.find("Отчет соответствует"), std::string::npos);
}

TEST_F(ReportCommandTest, CheckFindsCellsAndRowsThatCannotBeRead)
{
    // Plants an unknown row kind, a non-numeric cell value, and a cell whose row and column ids
    // exist in neither the report nor the template.
    const fs::path file = variant({{"ID_UOM=\"-1\" ID_DROW=\"5501\" TYPE_ROW=\"1\"", "ID_UOM=\"-1\" ID_DROW=\"5501\" TYPE_ROW=\"9\""},
                                   {"ID_DGP=\"5401\" ID_UOM=\"61\" VALUE_GCELL=\"100\"",
                                    "ID_DGP=\"5401\" ID_UOM=\"61\" VALUE_GCELL=\"сто\""},
                                   {"<row ID_ROWRPT=\"9003\" ID_DGP=\"5401\"", "<row ID_ROWRPT=\"9099\" ID_DGP=\"5499\""}});
    const CommandRun run = report("check", file);
    EXPECT_EQ(run.code, kExitFailed);
    // The row with ID_DROW 5501 is reported by its ID_ROWRPT 9001. The cell with both ids unknown
    // yields two separate findings.
    for (const char* finding : {"строка отчета ID_ROWRPT=9001 имеет неизвестный вид строки TYPE_ROW=9.",
                                "ячейка (ID_ROWRPT=9001, ID_DGP=5401) содержит не число: \"сто\".",
                                "ячейка (ID_ROWRPT=9099, ID_DGP=5499) ссылается на строку, которой нет в отчете.",
                                "ячейка (ID_ROWRPT=9099, ID_DGP=5499) ссылается на графу, которой нет в макете."})
        EXPECT_NE(run.out.find(finding), std::string::npos) << finding << "\n" << run.out;
    EXPECT_EQ(run.out.find("Отчет соответствует"), std::string::npos);
}

// A row without one of its attributes is read with that field empty: the report stays
// readable, and the check lists the row.
TEST_F(ReportCommandTest, CheckListsARowWithAMissingAttribute)
{
    const fs::path file = variant({{R"(ID_DROW="5501" TYPE_ROW="1")", R"(ID_DROW="5501")"}});
    const CommandRun run = report("check", file);
    EXPECT_EQ(run.code, kExitFailed);
    // Empty stderr shows the file was still read: the missing attribute is a finding, not a read
    // failure.
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_NE(run.out.find("Ошибка в XML представлении отчета: строка 9, элемент <row> списка <ROW_REPORT>: нет "
                           "атрибута TYPE_ROW."),
              std::string::npos)
        << run.out;
}

TEST_F(ReportCommandTest, UnreadableReportIsAFailureWithItsMessage)
{
    // Truncated XML cannot be parsed at all.
    test::writeFile(dir_ / "broken.xml", "<REPORT_ROOT><REPORT>");
    const CommandRun broken = report("check", dir_ / "broken.xml");
    EXPECT_EQ(broken.code, kExitFailed);
    EXPECT_FALSE(broken.err.empty());

    const fs::path noDescription = dir_ / "nodescription.xml";
    test::writeFile(noDescription, "<REPORT_ROOT><REPORT/></REPORT_ROOT>");
    const CommandRun normalize = report("normalize", noDescription);
    EXPECT_EQ(normalize.code, kExitFailed);
    // normalize needs the DESCRIPTION element and fails with this exact message when it is absent.
    EXPECT_EQ(normalize.err, "В XML представлении отчета не найден элемент <DESCRIPTION>\n");

    // An unknown action is rejected as a usage error.
    EXPECT_EQ(report("tidy", data_ / "report.xml").code, kExitUsage);
}

TEST_F(ReportCommandTest, NormalizeWritesTheReportAsTheWorkstationSavesIt)
{
    const fs::path output = dir_ / "normalized.xml";
    const CommandRun run = report("normalize", data_ / "report.xml", {"--output", output.string()});
    ASSERT_EQ(run.code, kExitSuccess) << run.err;
    // With --output the report goes to the file and nothing is printed.
    EXPECT_TRUE(run.out.empty());
    const std::string normalized = test::readFile(output);

    const auto document = common::XmlDocument::parse(normalized);
    const auto description = document.root().firstChild("REPORT").firstChild("DESCRIPTION");
    // Description attributes and the USERS child must come through unchanged.
    EXPECT_EQ(description.attribute("APP_VER", ""), "22.6.8.21.ARM");
    EXPECT_EQ(description.attribute("COMMENT", ""), "Квартальный отчет");
    EXPECT_EQ(description.attribute("NAME_ESN", ""), "ОАО \"Завод\"");
    EXPECT_EQ(description.firstChild("USERS").attribute("EMAIL", ""), "ivanova@example.test");
    // Rows in the template's order; the ignored FORMAT_UOM attribute is gone.
    EXPECT_LT(normalized.find("ID_ROWRPT=\"9007\""), normalized.find("ID_ROWRPT=\"9001\""));
    EXPECT_EQ(normalized.find("FORMAT_UOM"), std::string::npos);

    // Without --output the result is printed. Normalizing the normalized file gives identical
    // text, so the action is stable on its own output.
    const CommandRun again = report("normalize", output);
    EXPECT_EQ(again.code, kExitSuccess);
    EXPECT_EQ(again.out, normalized);
}

TEST_F(ReportCommandTest, DiffListsTheChangesAsTextOrJson)
{
    const std::string older = (data_ / "report.xml").string();
    const std::string newer = variant({{"VALUE_GCELL=\"-3\"", "VALUE_GCELL=\"-4\""},
                                       {"COMMENT=\"Квартальный отчет\"", "COMMENT=\"Исправлен\""}})
                                  .string();
    const std::string templateFile = (data_ / "template.xml").string();

    // With a template, the text diff names the table, row, position, unit and column of each
    // change. Any difference makes the exit code failed.
    const CommandRun text = run({"report", "diff", older, newer, "--template", templateFile});
    EXPECT_EQ(text.code, kExitFailed) << text.err;
    EXPECT_EQ(text.out,
              "Комментарий: \"Квартальный отчет\" → \"Исправлен\"\n"
              "Ячейка: таблица 2 \"Продукция по видам\", строка 300, позиция A.1.1 \"Изделие А.1.1\", "
              "ед. изм. \"килограмм\", № 1, графа 1: \"-3\" → \"-4\"\n");

    // Without --template, the JSON output identifies the cell by ids: ID_REF 5104 for its row and
    // ID_DGP 5411 for its column.
    const CommandRun json = run({"report", "diff", older, newer, "--json"});
    ASSERT_EQ(json.code, kExitFailed) << json.err;
    const auto parsed = nlohmann::json::parse(json.out);
    EXPECT_FALSE(parsed["same"].get<bool>());
    EXPECT_EQ(parsed["comment"]["new"], "Исправлен");
    ASSERT_EQ(parsed["cells"].size(), 1u);
    EXPECT_EQ(parsed["cells"][0]["row"]["ID_REF"], 5104);
    EXPECT_EQ(parsed["cells"][0]["ID_DGP"], 5411);
    EXPECT_EQ(parsed["cells"][0]["old"], "-3");
    EXPECT_EQ(parsed["cells"][0]["new"], "-4");
    EXPECT_TRUE(parsed["rows"].empty());

    // Comparing a file with itself succeeds and prints the no-differences line.
    const CommandRun same = run({"report", "diff", older, older});
    EXPECT_EQ(same.code, kExitSuccess);
    EXPECT_EQ(same.out, "Различий нет.\n");
}

TEST_F(ReportCommandTest, DiffRefusesWhatItCannotCompare)
{
    const std::string older = (data_ / "report.xml").string();
    // diff given only one report path is a usage error.
    const CommandRun one = run({"report", "diff", older});
    EXPECT_EQ(one.code, kExitUsage);
    EXPECT_NE(one.err.find("two report documents"), std::string::npos);
    EXPECT_EQ(run({"report", "check", "--report", older}).code, kExitUsage);  // check still needs its template

    const fs::path broken = dir_ / "broken.xml";
    test::writeFile(broken, "<REPORT_ROOT><REPORT>");
    // An unreadable second report fails with a message on stderr and prints no partial diff.
    const CommandRun unreadable = run({"report", "diff", older, broken.string()});
    EXPECT_EQ(unreadable.code, kExitFailed);
    EXPECT_FALSE(unreadable.err.empty());
    EXPECT_TRUE(unreadable.out.empty());
}

}  // namespace
}  // namespace ovidat::cli
