// Golden cases of the CSV import: every folder of tests/data/csv holds
// args.txt (template, okpo, period, detail, app-version), input.csv,
// expected-protocol.txt (exact bytes) and, when the import succeeds,
// expected-report.xml (compared without the line breaks and indentation
// between elements).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "TempDir.h"
#include "reports/csv/ARMReportConverter.h"

namespace ovidat::reports {
namespace {

namespace fs = std::filesystem;

// Splits each line at its first '=', skips lines without one, and lets a later duplicate key
// overwrite an earlier one.
std::map<std::string, std::string> readArgs(const fs::path& file)
{
    std::map<std::string, std::string> args;
    std::istringstream lines(test::readFile(file));
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) args[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return args;
}

// Drops the line breaks and the indentation that follows them.
std::string withoutLayout(const std::string& xml)
{
    std::string result;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] != '\n') {
            result += xml[i];
            continue;
        }
        while (i + 1 < xml.size() && xml[i + 1] == ' ') ++i;
    }
    return result;
}

void runCase(const fs::path& folder)
{
    SCOPED_TRACE(folder.filename().string());
    // Any other file in a case folder fails the case, so a misnamed expected file is not skipped
    // unnoticed.
    const std::set<std::string> known = {"args.txt", "input.csv", "expected-protocol.txt", "expected-report.xml"};
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(known.contains(entry.path().filename().string())) << "unused file " << entry.path();
    ASSERT_TRUE(fs::exists(folder / "input.csv"));
    ASSERT_TRUE(fs::exists(folder / "expected-protocol.txt"));
    auto args = readArgs(folder / "args.txt");
    // operator[] yields an empty string for a missing key, so a case without a template fails
    // here. A missing or non-numeric detail or period makes std::stoll throw.
    ASSERT_FALSE(args["template"].empty());

    const std::string templateText = test::readFile(test::testDataFolder() / "templates" / args["template"]);
    std::string report, protocol;
    TARMReportConverter converter;
    // The detail argument is passed before the period, although args.txt lists the period first.
    const bool built = converter.BuildReport(templateText, folder / "input.csv", args["okpo"], std::stoll(args["detail"]),
                                             std::stoll(args["period"]), args["app-version"], report, protocol);

    // The protocol is compared byte for byte whether or not the import succeeds.
    EXPECT_EQ(protocol, test::readFile(folder / "expected-protocol.txt"));
    // Whether expected-report.xml exists decides if BuildReport must succeed. On failure the
    // report text must stay empty.
    const bool expectReport = fs::exists(folder / "expected-report.xml");
    EXPECT_EQ(built, expectReport);
    if (expectReport)
        EXPECT_EQ(withoutLayout(report), withoutLayout(test::readFile(folder / "expected-report.xml")));
    else
        EXPECT_TRUE(report.empty());
}

TEST(CsvImportGoldenTest, EveryCaseGivesItsProtocolAndReport)
{
    const fs::path root = test::testDataFolder() / "csv";
    int cases = 0;
    // Only subfolders are cases, and plain files in the root are skipped.
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        runCase(entry.path());
        ++cases;
    }
    // Fewer than four cases means the data folder is incomplete or wrongly located.
    EXPECT_GE(cases, 4) << "golden cases missing in " << root;
}

}  // namespace
}  // namespace ovidat::reports
