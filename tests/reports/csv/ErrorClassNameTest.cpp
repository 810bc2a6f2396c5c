/*
 * Checks that error class names are given without namespace qualification, and that an
 * out-of-memory error is reported under its own fixed name.
 */
#include "reports/csv/ErrorClassName.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "common/Errors.h"
#include "reports/csv/CsvFileReader.h"

namespace ovidat::reports {
namespace {

TEST(ErrorClassNameTest, NamesWithoutNamespaces)
{
    EXPECT_EQ(errorClassName(XmlParseError("bad", 4)), "XmlParseError");
    EXPECT_EQ(errorClassName(CsvReadError("bad")), "CsvReadError");
    EXPECT_EQ(errorClassName(std::runtime_error("bad")), "runtime_error");
    EXPECT_EQ(errorClassName(std::bad_alloc()), "OutOfMemoryError");
}

}  // namespace
}  // namespace ovidat::reports
