/*
 * Checks TPeriodType and its detail TPeriod. The type exposes its periods, closing the type
 * empties them, and GetIdPeriodByDate searches for the first period that contains a date while
 * leaving the cursor where it was.
 */
#include <gtest/gtest.h>

#include "TemplateSamples.h"
#include "templates/PeriodType.h"

namespace ovidat::templates {
namespace {

using namespace std::chrono;
using test::sampleTemplate;

TEST(PeriodTypeTest, PeriodsFollowTheirType)
{
    TPeriodType type;
    type.OpenDataPacket(sampleTemplate("small.xml"));
    EXPECT_EQ(type.ID_PT(), 3);
    EXPECT_EQ(type.NAME_PT(), "Месячная");
    EXPECT_EQ(type.GetNamePeriodTypeById(3), "Месячная");
    EXPECT_EQ(type.GetNamePeriodTypeById(4), "");
    auto& periods = type.Period();
    ASSERT_EQ(periods.recordCount(), 3u);
    EXPECT_EQ(periods.ID_P(), 202401);
    EXPECT_EQ(periods.NAME_P(), "январь 2024");
    EXPECT_EQ(periods.BEGINDATE_P(), 2024y / January / 1);
    periods.SetIdPeriod(202403);
    EXPECT_TRUE(periods.IS_LONG_TIME_STORE());
    // Closing the type closes its periods too, which then read as -1 and an invalid date.
    type.close();
    EXPECT_EQ(periods.recordCount(), 0u);
    EXPECT_EQ(periods.ID_P(), -1);
    EXPECT_FALSE(periods.BEGINDATE_P().ok());
}

TEST(PeriodTypeTest, PeriodByDateIsTheFirstThatContainsIt)
{
    TPeriod periods;
    EXPECT_EQ(periods.GetIdPeriodByDate(2024y / May / 5), -1) << "closed";
    periods.OpenDataPacket(sampleTemplate("detailing.xml"));
    periods.SetIdPeriod(20244);
    // Both boundaries are inclusive: March 31 still falls in 20241 and April 1 opens 20242, while
    // a date past every period gives -1.
    EXPECT_EQ(periods.GetIdPeriodByDate(2024y / February / 15), 20241);
    EXPECT_EQ(periods.GetIdPeriodByDate(2024y / March / 31), 20241);
    EXPECT_EQ(periods.GetIdPeriodByDate(2024y / April / 1), 20242);
    EXPECT_EQ(periods.GetIdPeriodByDate(2024y / December / 31), 20244);
    EXPECT_EQ(periods.GetIdPeriodByDate(2025y / January / 1), -1);
    EXPECT_EQ(periods.ID_P(), 20244) << "position restored";
}

}  // namespace
}  // namespace ovidat::templates
