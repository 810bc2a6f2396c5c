/*
 * Checks RowFilter and ReferenceBranchCache against the sample template. Each filter text is
 * compiled into a one-formula template, and its filter records are read back through FormulaPlan.
 * The resulting RowFilter is then asked about the block 300 positions of a test report, plus one
 * fixed and one free row. The branch cache numbers each list tree depth first, so a branch is an
 * interval of in and out numbers. The cache must be emptied when another template's datasets come
 * into use.
 */
#include <gtest/gtest.h>

#include "ControlSamples.h"
#include "controls/FormulaPlan.h"
#include "controls/RowFilter.h"

namespace ovidat::controls {
namespace {

using namespace test::ids;

// The rows of every kind of table 1 with their expected outcome under one filter.
struct FilterCase {
    const char* filter;
    std::vector<std::int64_t> passingPositions;  // of block 300
    bool fixedRowPasses;
    bool freeRowPasses;
};

// Lets gtest name each parameter by its filter text instead of dumping the struct's bytes.
void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.filter;
}

class RowFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Moves to the first formula before reading its plan; the template holds only that one formula.
std::vector<FormulaFilterRecord> filtersOf(const templates::TemplateDocument& templateDocument)
{
    TFormulaList list(true);
    list.OpenDataPacket(templateDocument);
    list.first();
    return FormulaPlan::read(list).filters;
}

TEST_P(RowFilterTest, LetsThroughTheRowsItsRulesSelect)
{
    const FilterCase& c = GetParam();
    const auto templateDocument =
        test::templateWith(std::string("formula 1 row table 1 { filter ") + c.filter + "; check G1 > 0; }");
    ReferenceBranchCache branches;
    // Branches is the cache the filter uses for tree rules.
    const RowFilter filter(filtersOf(templateDocument), *templateDocument.datasets(), branches);

    test::TestReport report(templateDocument);
    std::vector<std::int64_t> passing;
    // Positions are tried in a fixed order, so passing lists compare in that order.
    for (std::int64_t position : {kA, kA1, kA11, kA12, kA2, kB, kB1}) {
        const auto id = report.position(kBlock300, position, kRubles);
        const auto& rows = report.datasets.rows();
        if (filter.passes(rows[rows.findRow(id)])) passing.push_back(position);
    }
    EXPECT_EQ(passing, c.passingPositions);
    const auto fixed = report.fixed(kRow100);
    const auto freeRow = report.free(kFree200, 1);
    const auto& rows = report.datasets.rows();
    EXPECT_EQ(filter.passes(rows[rows.findRow(fixed)]), c.fixedRowPasses);
    EXPECT_EQ(filter.passes(rows[rows.findRow(freeRow)]), c.freeRowPasses);
}

const FilterCase kFilterCases[] = {
    {"R100", {}, true, false},
    {"R200", {}, false, true},
    {"R300", {kA, kA1, kA11, kA12, kA2, kB, kB1}, false, false},
    {"R300['A.1']", {kA1}, false, false},
    {"not R300['A.2'], not tree R300['B']", {kA, kA1, kA11, kA12}, false, false},
    {"tree R300['A'], not R300['A.1.2']", {kA, kA1, kA11, kA2}, false, false},
    {"tree R300['A'], not tree R300['A.1'], tree R300['A.1.1']", {kA, kA11, kA2}, false, false},
    // B is the list's second root: its branch matches because every root's tree gets branch
    // numbers; numbering only the first root's tree would let no row of B's branch through.
    {"tree R300['B'], R100", {kB, kB1}, true, false},
    {"tree R300['A'], not tree R300['B']", {kA, kA1, kA11, kA12, kA2}, false, false},
    {"R300, not R300['A']", {kA1, kA11, kA12, kA2, kB, kB1}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Rules, RowFilterTest, ::testing::ValuesIn(kFilterCases));

TEST(RowFilter, ARowThatIsNotInItsTableFailsTheFilter)
{
    const auto templateDocument = test::sampleTemplate();
    FormulaFilterRecord record;
    record.ID_FL = 1;
    record.ID_DTABLE = kTable1;
    record.ID_DROW = kBlock500;  // a row of table 2
    record.Operation = 0;
    ReferenceBranchCache branches;
    // The filter checks its records when it is constructed, so a row that is not in the record's
    // table throws before any row is tested.
    try {
        RowFilter({record}, *templateDocument.datasets(), branches);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "В списке строк не найдена строка, указанная в фильтре");
    }
}

TEST(ReferenceBranchCache, NumbersEveryTreeDepthFirstInPositionOrder)
{
    const auto templateDocument = test::sampleTemplate();
    ReferenceBranchCache cache;
    const auto& data = *templateDocument.datasets();
    // Each position gets an in number on entering its subtree and an out number on leaving it. A
    // gets 1 and 10 and encloses A.1 with 2 and 7, so every descendant's pair lies inside its
    // ancestor's. The second root B continues the count at 11.
    const auto numbers = [&](std::int64_t id) {
        const TCashRefRecord r = cache.numbers(data, kList, id);
        return std::pair(r.InBranch, r.OutBranch);
    };
    EXPECT_EQ(numbers(kA), std::pair(1, 10));
    EXPECT_EQ(numbers(kA1), std::pair(2, 7));
    EXPECT_EQ(numbers(kA11), std::pair(3, 4));
    EXPECT_EQ(numbers(kA12), std::pair(5, 6));
    EXPECT_EQ(numbers(kA2), std::pair(8, 9));
    EXPECT_EQ(numbers(kB), std::pair(11, 14));
    EXPECT_EQ(numbers(kB1), std::pair(12, 13));
    // An id outside the list gives -1, -1 rather than throwing.
    EXPECT_EQ(numbers(12345), std::pair(-1, -1));
    EXPECT_TRUE(cache.contains(kList));
    try {
        cache.branches(data, 4242);  // a list without positions has no root
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "При создании кэша справочника не найден корневой элемент.");
    }
}

// Another template may hold the same list id with other positions (a new version of the
// list): numbers kept from the first template would put B outside A's branch there.
TEST(ReferenceBranchCache, AnotherTemplateEmptiesTheCache)
{
    const auto first = test::sampleTemplate();
    const auto second = templates::TemplateDocument::parse(test::templateText(
        R"(<row ID_REF="7106" CODE_REF="B")", R"(<row ID_REF="7106" ID_PARENT_REF="7101" CODE_REF="B")"));
    ReferenceBranchCache cache;
    // Calling useTemplate again with the same datasets keeps the numbers already cached; a
    // different datasets object clears them.
    cache.useTemplate(first.datasets());
    EXPECT_EQ(cache.numbers(*first.datasets(), kList, kB).InBranch, 11);
    cache.useTemplate(first.datasets());
    EXPECT_TRUE(cache.contains(kList));
    cache.useTemplate(second.datasets());
    EXPECT_FALSE(cache.contains(kList));
    // In the second template B is a child of A, so B's interval must now lie inside A's.
    const TCashRefRecord a = cache.numbers(*second.datasets(), kList, kA);
    const TCashRefRecord b = cache.numbers(*second.datasets(), kList, kB);
    EXPECT_GT(b.InBranch, a.InBranch);
    EXPECT_LT(b.OutBranch, a.OutBranch);
}

}  // namespace
}  // namespace ovidat::controls
