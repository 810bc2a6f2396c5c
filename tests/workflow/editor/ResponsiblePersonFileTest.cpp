/*
 * Stores the responsible-person list of one unit, reads it back unchanged, and checks that a
 * second store replaces the whole list. The list lives in an INI file named after the unit inside
 * the configuration folder. A unit code shaped like a relative path still gives a file directly in
 * that folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SettingsEnvironment.h"
#include "workflow/editor/ResponsiblePersonFile.h"

namespace ovidat::workflow {
namespace {

TEST(ResponsiblePersonFileTest, PersonsOfAUnitRoundTripInTheConfigurationFolder)
{
    test::SettingsEnvironment environment;
    const std::string unit = "100000000001";
    // A unit with no stored file loads as an empty list.
    EXPECT_TRUE(ResponsiblePersonFile::Load(unit).empty());

    const std::vector<reports::ResponsiblePerson> persons{{"Иванова И. И.", "Бухгалтерия", "+375 17 200-00-00", "i@x.by"},
                                                 {"Петров П.", "", "8017", "p@x.by"}};
    ASSERT_TRUE(ResponsiblePersonFile::Store(unit, persons));
    // The file name is "UL" + unit code + ".ini", so unit 100000000001 gives UL100000000001.ini.
    EXPECT_EQ(std::filesystem::path(ResponsiblePersonFile::FileName(unit)),
              environment.configFolder() / ("UL" + unit + ".ini"));
    EXPECT_EQ(ResponsiblePersonFile::Load(unit), persons);
    EXPECT_TRUE(ResponsiblePersonFile::Load("100000000002").empty());

    // A later save replaces the whole list; a line break cannot break the file.
    ASSERT_TRUE(ResponsiblePersonFile::Store(unit, {{"Сидоров\r\nС.", "Отдел", "1", "s@x.by"}}));
    const auto stored = ResponsiblePersonFile::Load(unit);
    ASSERT_EQ(stored.size(), 1U);
    // Each of the two line-break characters becomes one space, so the value stays on one INI line.
    EXPECT_EQ(stored[0].NAME, "Сидоров  С.");
}

TEST(ResponsiblePersonFileTest, UnitCodeNeverLeavesTheConfigurationFolder)
{
    test::SettingsEnvironment environment;
    const std::string name = ResponsiblePersonFile::FileName("../../evil");
    // "../../evil" still resolves to a file whose parent is the configuration folder.
    EXPECT_EQ(std::filesystem::path(name).parent_path(), environment.configFolder());
    ASSERT_TRUE(ResponsiblePersonFile::Store("../../evil", {{"А", "", "1", "a@b"}}));
    EXPECT_EQ(ResponsiblePersonFile::Load("../../evil").size(), 1U);
}

}  // namespace
}  // namespace ovidat::workflow
