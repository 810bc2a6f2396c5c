/*
 * Tests TemplateNames built from the datasets of sample templates. It gives names of periods by
 * id, whether the template has a detailing list and its id, and detailing names of positions.
 * Unknown ids, the -1 position and positions of other lists give empty names.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "reports/TemplateNames.h"
#include "templates/TemplateDocument.h"

namespace ovidat::reports {
namespace {

TemplateNames namesOf(const char* sample)
{
    // Reads the named sample from the templates test data folder and builds names from its parsed
    // datasets.
    const auto text = test::readFile(test::testDataFolder() / "templates" / sample);
    const auto document = templates::TemplateDocument::parse(text);
    return TemplateNames(*document.datasets());
}

TEST(TemplateNamesTest, PeriodsAndDetailingPositionsOfTheDocument)
{
    const TemplateNames names = namesOf("detailing.xml");
    EXPECT_TRUE(names.loaded());
    EXPECT_TRUE(names.hasDetailingList());
    EXPECT_EQ(names.detailingListId(), 2001);
    // Ids 20241 and 20244 of detailing.xml name a quarter and a year of 2024.
    EXPECT_EQ(names.periodName(20241), "I квартал 2024");
    EXPECT_EQ(names.periodName(20244), "2024 год");
    EXPECT_EQ(names.detailingName(2101), "Брестская область");
    EXPECT_EQ(names.detailingName(2100), "Республика Беларусь");
    // Unknown ids and "no position" give empty names.
    EXPECT_EQ(names.periodName(1), "");
    EXPECT_EQ(names.detailingName(-1), "");
}

TEST(TemplateNamesTest, TemplateWithoutDetailingList)
{
    const TemplateNames names = namesOf("small.xml");
    EXPECT_FALSE(names.hasDetailingList());
    EXPECT_EQ(names.periodName(202402), "февраль 2024");
    // Positions of other reference lists are never detailing names.
    EXPECT_EQ(names.detailingName(2101), "");
    // A default-built TemplateNames is not loaded and has no detailing list.
    const TemplateNames none;
    EXPECT_FALSE(none.loaded());
    EXPECT_FALSE(none.hasDetailingList());
}

}  // namespace
}  // namespace ovidat::reports
