#include <gtest/gtest.h>

#include "reports/input/ValueColumnWidth.h"

namespace ovidat::reports {
namespace {

// The widest text of a format: all digits taken, the minus sign unless "+" forbids it.
TEST(ValueColumnWidthTest, WidestTextOfEachFormat)
{
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"9.4", "-999 999 999.9999"}, {"+12", "999 999 999 999"}, {"-6.1", "-999 999.9"},
        {"3", "-999"},                {"0.2", "-0.99"},           {"", ""},
        {"abc", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WidestCellText(c.format, " "), c.text) << c.format;
}

}  // namespace
}  // namespace ovidat::reports
