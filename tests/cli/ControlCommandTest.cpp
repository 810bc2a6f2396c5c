/*
 * End-to-end tests of the control and formula commands. Each test first compiles one golden case's
 * formula source into a copy of the sample template inside a temporary folder, then runs control
 * on a report against that template and checks the exit code and the protocol files it writes. The
 * formula command is also tested alone for its compile errors and its printed output.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CliRun.h"
#include "TempDir.h"
#include "cli/CliApplication.h"
#include "cli/ControlCommand.h"
#include "cli/FormulaCommand.h"

namespace ovidat::cli {
namespace {

using test::CliRun;

// Both commands are registered because every control test first runs formula compile.
CliRun cli(const std::vector<std::string>& args)
{
    return test::runCommands<ControlCommand, FormulaCommand>(args);
}

// Resolves a file under the shared controls test data folder.
std::string controlData(const std::string& name)
{
    return (test::testDataFolder() / "controls" / name).string();
}

class ControlCommandTest : public ::testing::Test {
protected:
    // Each test gets its own folder; dir must stay declared first because members initialise in
    // declaration order and the two paths below are built from it.
    test::TempDir dir;
    std::string templateFile = (dir / "template.xml").string();
    std::string protocolFile = (dir / "protocol.xml").string();

    // The sample template with the formulas of one golden case.
    void compileInto(const std::string& caseName)
    {
        // The compiled template overwrites templateFile, so later control calls use this case's
        // formulas; the ASSERT only leaves this helper, so callers keep running after a failed
        // compile.
        const CliRun compiled = cli({"formula", "compile", "--template", controlData("template.xml"), "--source",
                                     controlData("protocols/" + caseName + "/formulas.txt"), "--into", templateFile});
        ASSERT_EQ(compiled.code, kExitSuccess) << compiled.err;
    }

    CliRun control(const std::string& report, std::vector<std::string> more = {})
    {
        // A fixed version date keeps the protocol's dates predictable; extra options are appended
        // after the fixed ones, so a test can add a second --version-date.
        std::vector<std::string> args = {"control",    "--template", templateFile,     "--report",           report,
                                         "--protocol", protocolFile, "--version-date", "15.04.2024 10:20:30"};
        args.insert(args.end(), more.begin(), more.end());
        return cli(args);
    }
};

TEST_F(ControlCommandTest, ExitCodeFollowsTheVerdictAndTheProtocolIsWritten)
{
    // The mixed case fails control: --levels all is recorded as levels 0, 1 and 2, DateReport
    // keeps only the day part of 15.04.2024 10:20:30, step-by-step adds Step elements, and the
    // HTML protocol is written too.
    compileInto("mixed");
    const std::string html = (dir / "protocol.html").string();
    const CliRun failed =
        control(controlData("protocols/mixed/report.xml"), {"--levels", "all", "--step-by-step", "--html", html});
    EXPECT_EQ(failed.code, kExitFailed) << failed.err;
    const std::string protocol = test::readFile(protocolFile);
    EXPECT_EQ(protocol.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(protocol.find("ControlLevels=\"Степень обязательности: 0, 1, 2\""), std::string::npos);
    EXPECT_NE(protocol.find("DateReport=\"15.04.2024\""), std::string::npos);
    EXPECT_NE(protocol.find("<NumberFormula>Контроль 2</NumberFormula>"), std::string::npos);
    EXPECT_NE(protocol.find("<Step "), std::string::npos);
    EXPECT_NE(test::readFile(html).find("Контроль отчета завершен"), std::string::npos);

    // Recompiling the clean case overwrites the template; its report passes at the default levels,
    // and at level 3 the listed violation still leaves kExitSuccess.
    compileInto("clean");
    EXPECT_EQ(control(controlData("protocols/clean/report.xml")).code, kExitSuccess);
    const CliRun recommended = control(controlData("protocols/clean/report.xml"), {"--levels", "3"});
    EXPECT_EQ(recommended.code, kExitSuccess);  // a recommended violation is listed but passes
    EXPECT_NE(test::readFile(protocolFile).find("ControlLevel=\"3\""), std::string::npos);
}

TEST_F(ControlCommandTest, ErrorsEndWithExitCodeTwoAndTheMessage)
{
    compileInto("clean");
    const std::string report = (dir / "report.xml").string();
    // This report's row points at reference position 9999, which the expected message reports as
    // not found, so control stops with kExitUsage and that single line.
    test::writeFile(report,
                    "<REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"7001\" ID_P=\"20241\" CODE_ESN=\"123456789012\"/>"
                    "<ROW_REPORT><row ID_ROWRPT=\"5\" ID_DTABLE=\"7301\" ID_REF=\"9999\" ID_REFLST=\"7001\" "
                    "ID_DROW=\"7504\" TYPE_ROW=\"3\"/></ROW_REPORT><GRAPH_CELL><row ID_ROWRPT=\"5\" ID_DGP=\"7401\" "
                    "ID_UOM=\"71\" VALUE_GCELL=\"1\"/></GRAPH_CELL></REPORT></REPORT_ROOT>");
    const CliRun missing = control(report);
    EXPECT_EQ(missing.code, kExitUsage);
    EXPECT_EQ(missing.err, "Не найдена позиция справочника.\n");

    // Truncated XML, a level of 0 and a date not in day.month.year time form each end in
    // kExitUsage.
    test::writeFile(report, "<REPORT_ROOT><REPORT>");
    EXPECT_EQ(control(report).code, kExitUsage);
    EXPECT_EQ(control(controlData("protocols/clean/report.xml"), {"--levels", "0"}).code, kExitUsage);
    EXPECT_EQ(control(controlData("protocols/clean/report.xml"), {"--version-date", "2024-04-15"}).code, kExitUsage);
}

TEST_F(ControlCommandTest, FormulaCompileNamesTheFaultyLine)
{
    const std::string source = (dir / "formulas.txt").string();
    test::writeFile(source, "formula 1 row table 1 {\n  check G9 > 0;\n}\n");
    const CliRun failed = cli({"formula", "compile", "--template", controlData("template.xml"), "--source", source});
    EXPECT_EQ(failed.code, kExitFailed);
    EXPECT_EQ(failed.err, source + ": строка 2, позиция 9: в таблице 1 нет графы 9\n");

    // Without --into, the compiled template is printed to out, starting with the XML declaration
    // and FORMULA_ROOT.
    test::writeFile(source, "formula 1 row table 1 { check G1 > 0; }");
    const CliRun printed = cli({"formula", "compile", "--template", controlData("template.xml"), "--source", source});
    EXPECT_EQ(printed.code, kExitSuccess);
    EXPECT_EQ(printed.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORMULA_ROOT>", 0), 0u) << printed.out;
}

}  // namespace
}  // namespace ovidat::cli
