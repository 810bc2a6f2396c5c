/*
 * Tests RowsTable. compareNames orders unit names without regard to case, for Cyrillic and Latin
 * alike. indexOrder sorts positions by code, then number, then unit name, with nulls first and
 * append order kept for equal keys, and it follows update and remove. locate, findRow and
 * hasTemplateRow each return the first match.
 */
#include <gtest/gtest.h>

#include "ReportSamples.h"
#include "reports/RowsTable.h"

namespace ovidat::reports {
namespace {

using test::makeRow;

// Sets the three keys that decide index order: CODE_DROW, NUMBER_ROW and NAME_UOM.
ReportRow row(std::int64_t id, std::int32_t code, std::int32_t number, std::string unit)
{
    ReportRow r = makeRow(id, 1, id, 1);
    r.CODE_DROW = code;
    r.NUMBER_ROW = number;
    r.NAME_UOM = std::move(unit);
    return r;
}

// Maps the positions of indexOrder to row ids, so whole orders can be compared.
std::vector<std::int64_t> idsInIndexOrder(const RowsTable& rows)
{
    std::vector<std::int64_t> ids;
    for (auto p : rows.indexOrder()) ids.push_back(rows[p].ID_ROWRPT);
    return ids;
}

TEST(RowsTableTest, UnitNamesCompareWithoutRegardToCase)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Тонна", "тонна", 0},
        {"ТОННА", "тонна", 0},
        {"Ёмкость", "ёмкость", 0},
        {"килограмм", "Тонна", -1},
        {"Тонна", "килограмм", 1},
        {"kg", "KG", 0},
        {"", "а", -1},
        {"тонна", "тонн", 1},
        {"Б", "а", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int result = RowsTable::compareNames(c.a, c.b);
        // Only the sign of the result is compared.
        EXPECT_EQ(result < 0 ? -1 : (result > 0 ? 1 : 0), c.expected);
    }
}

TEST(RowsTableTest, IndexOrderPutsNullFirstAndKeepsAppendOrderForEqualKeys)
{
    RowsTable rows;
    rows.append(row(1, 200, 2, ""));
    rows.append(row(2, 100, kNull<std::int32_t>, ""));
    rows.append(row(3, 200, 1, "Тонна"));
    rows.append(row(4, 200, 1, "килограмм"));
    rows.append(row(5, kNull<std::int32_t>, 1, ""));
    rows.append(row(6, 200, 1, "ТОННА"));
    // The null code (5) sorts first, then code 100 (2). Code 200 follows, with number 1 before
    // number 2 (1). Within number 1, килограмм (4) precedes Тонна (3) and ТОННА (6), and those two
    // are equal, so they keep append order.
    EXPECT_EQ(idsInIndexOrder(rows), (std::vector<std::int64_t>{5, 2, 4, 3, 6, 1}));

    ReportRow moved = rows[0];
    moved.CODE_DROW = 50;
    // Giving row 1 code 50 moves it between the null code and code 100.
    rows.update(0, moved);
    EXPECT_EQ(idsInIndexOrder(rows), (std::vector<std::int64_t>{5, 1, 2, 4, 3, 6}));
    // Position 1 in append order is row 2, which leaves the index.
    rows.remove(1);
    EXPECT_EQ(idsInIndexOrder(rows), (std::vector<std::int64_t>{5, 1, 4, 3, 6}));
}

TEST(RowsTableTest, LookupsFindTheFirstMatchingRecord)
{
    RowsTable rows;
    ReportRow a = row(10, 300, 2, "");
    a.ID_DROW = 7;
    a.ID_REF = 70;
    ReportRow b = a;
    b.ID_ROWRPT = 11;
    b.NUMBER_ROW = 1;
    ReportRow c = a;
    c.ID_REF = 71;
    c.ID_UOM = 5;
    rows.append(a);
    rows.append(b);
    rows.append(c);

    // b shares a's ID_DROW and ID_REF but has number 1, so it sorts ahead of a.
    EXPECT_EQ(rows[rows.locate(7, 70)].ID_ROWRPT, 11);  // first in index order
    EXPECT_EQ(rows.locate(7, 72), RowsTable::kNone);
    // a and c share ID_ROWRPT 10. findRow gives position 0, and c sits at position 2.
    EXPECT_EQ(rows.findRow(10), 0u);  // first in append order
    EXPECT_EQ(rows[rows.findRow(10) + 2].ID_UOM, 5);
    EXPECT_EQ(rows.findRow(12), RowsTable::kNone);
    EXPECT_TRUE(rows.hasTemplateRow(7));
    EXPECT_FALSE(rows.hasTemplateRow(8));
    rows.clear();
    EXPECT_FALSE(rows.hasTemplateRow(7));
}

}  // namespace
}  // namespace ovidat::reports
