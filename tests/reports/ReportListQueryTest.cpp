/*
 * Checks that the store's report list for one template keeps, for each unit, period, template and
 * detailing position, only the rows whose DATE_RPTI is the latest of that group. It does so by
 * comparing the list with what the plain correlated statement returns. Each test adds versions
 * through the station. Both listed() and reference() then turn their rows into keys sorted by id
 * and date, so the two sides compare element by element.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "ReportStoreTestSupport.h"
#include "db/Statement.h"

namespace ovidat::reports {
namespace {

using test::at;
using test::kUnitA;
using test::kUnitB;

// A unit code that is inserted into ESN_LIST with a NULL name, so its report must come out of the
// list with an empty NAME.
const std::string kUnnamedUnit = "100000000009";

// The list as the plain correlated statement defines it: for each unit, period, template and
// detailing position, every row whose DATE_RPTI is the latest of that group.
constexpr const char* kReferenceSql =
    "select R.*, E.NAME from REPORTS R LEFT JOIN ESN_LIST E ON E.CODE_ESN = R.CODE_ESN where R.ID_FT = :ID_FT AND "
    "(R.DATE_RPTI = (SELECT MAX(RR.DATE_RPTI) FROM REPORTS RR WHERE (RR.CODE_ESN = R.CODE_ESN) AND (RR.ID_P = "
    "R.ID_P) AND (RR.ID_FT = R.ID_FT) AND (RR.ID_REF = R.ID_REF)))";

using RowKey = std::tuple<std::int64_t, db::DbTimestamp, std::string, std::int64_t, std::string, std::string, bool,
                          std::string, int>;

// Collects the fields both sides must agree on. NAME comes from the ESN_LIST join, and hasTicket
// only records whether XML_TICKET is set.
RowKey keyOf(const ReportVersionRow& row)
{
    return {row.ID_RPTI,      row.DATE_RPTI, row.CODE_ESN,   row.ID_REF, row.NAME,
            row.COMMENT_RPTI, row.hasTicket, row.TAVRO_GUID, row.STATE};
}

// Orders by ID_RPTI and then by the date fields from year down to fractions. No other field takes
// part, so rows with the same id and date keep whatever order std::sort leaves them in.
bool keyLess(const RowKey& a, const RowKey& b)
{
    const auto order = [](const RowKey& key) {
        const auto& d = std::get<1>(key);
        return std::make_tuple(std::get<0>(key), d.year, d.month, d.day, d.hours, d.minutes, d.seconds, d.fractions);
    };
    return order(a) < order(b);
}

class ReportListQueryTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    // Declared after database, so the connection it is built from already exists when it is
    // constructed.
    test::StoreStation w{database.connect()};

    void SetUp() override
    {
        w.seed();
        w.open();
    }

    std::vector<RowKey> listed()
    {
        // Reads the list again on every call, so versions added after SetUp are seen.
        w.store.RefreshReportList(false);
        std::vector<RowKey> keys;
        for (const auto& row : w.store.reports()) keys.push_back(keyOf(row));
        std::sort(keys.begin(), keys.end(), keyLess);
        return keys;
    }

    std::vector<RowKey> reference()
    {
        db::Statement query(w.station.context().reader(), kReferenceSql);
        query.setInt64("ID_FT", test::kTemplate);
        auto rows = query.open();
        std::vector<RowKey> keys;
        while (rows.next()) {
            ReportVersionRow row;
            row.ID_RPTI = rows.int64("ID_RPTI");
            row.DATE_RPTI = rows.timestamp("DATE_RPTI");
            row.CODE_ESN = rows.text("CODE_ESN");
            row.ID_REF = rows.int64("ID_REF");
            row.NAME = rows.text("NAME");
            row.COMMENT_RPTI = rows.text("COMMENT_RPTI");
            // Mirrors keyOf's meaning of hasTicket, so both sides reduce the ticket to "present or
            // not".
            row.hasTicket = !rows.isNull("XML_TICKET");
            row.TAVRO_GUID = rows.text("TAVRO_GUID");
            row.STATE = static_cast<int>(rows.int64("STATE"));
            keys.push_back(keyOf(row));
        }
        std::sort(keys.begin(), keys.end(), keyLess);
        return keys;
    }

    std::vector<std::pair<std::int64_t, db::DbTimestamp>> versions()
    {
        std::vector<std::pair<std::int64_t, db::DbTimestamp>> result;
        for (const auto& key : listed()) result.emplace_back(std::get<0>(key), std::get<1>(key));
        return result;
    }
};

// Several versions, two reports sharing the latest date of one key, a report whose only
// version is older than another report of the same key, detailing positions, a unit
// without a name, a row without a detailing position and a later version under another template.
TEST_F(ReportListQueryTest, KeepsTheLatestRowsOfEachUnitPeriodAndDetailing)
{
    // Traced: reports 1, 2 and 3 share unit A and the default detailing position, so only the date
    // at(5) survives. That keeps both 1 and 2 and drops 3. Report 4 keeps at(9) over at(2), and
    // report 5 stands alone at position 45. Report 7 lies under template 20 and is ignored. Report
    // 8 has a NULL ID_REF, so RR.ID_REF = R.ID_REF never holds and the reference drops it.
    w.station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnnamedUnit + "', NULL)");
    w.addReport(1, at(1));
    w.addReport(1, at(5), 3);
    w.addReport(2, at(5), 1);
    w.addReport(3, at(3));
    w.addReport(4, at(2), 0, 44, kUnitB);
    w.addReport(4, at(9), 4, 44, kUnitB);
    w.addReport(5, at(1), 0, 45, kUnitB);
    w.addReport(6, at(7), 0, -1, kUnnamedUnit);
    w.addReport(7, at(50), 0, 44, kUnitB, 20);
    w.station.execute("INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF) VALUES (8, '" + kUnitA +
                      "', " + std::to_string(test::kPeriod) + ", 10, " + test::sqlDate(at(8)) + ", NULL)");
    w.station.execute(
        "UPDATE REPORTS SET COMMENT_RPTI = 'Уточнён', XML_TICKET = 'ticket', TAVRO_GUID = 'ABC' "
        "WHERE ID_RPTI = 4 AND DATE_RPTI = " +
        test::sqlDate(at(9)));

    const std::vector<std::pair<std::int64_t, db::DbTimestamp>> expected{
        {1, at(5)}, {2, at(5)}, {4, at(9)}, {5, at(1)}, {6, at(7)}};
    EXPECT_EQ(versions(), expected);
    const auto rows = listed();
    EXPECT_EQ(rows, reference());

    // Sorted by id, rows[2] is report 4 at at(9), the version the UPDATE gave a comment, ticket
    // and GUID.
    const auto& unitB = rows[2];
    EXPECT_EQ(std::get<4>(unitB), "Фабрика");
    EXPECT_EQ(std::get<5>(unitB), "Уточнён");
    EXPECT_TRUE(std::get<6>(unitB));
    EXPECT_EQ(std::get<7>(unitB), "ABC");
    EXPECT_EQ(std::get<8>(unitB), 4);
    EXPECT_EQ(std::get<4>(rows[4]), "") << "a unit without a name";
    EXPECT_FALSE(std::get<6>(rows[0]));
}

TEST_F(ReportListQueryTest, TrailingBlanksOfAUnitCodeMakeNoOtherReport)
{
    // A code with a trailing blank groups with the plain one, so report 1 at(1) drops out behind
    // report 2 at(3). Report 3, stored under kUnitB plus a blank, still takes unit B's name
    // through the join.
    w.addReport(1, at(1), 0, -1, kUnitA + " ");
    w.addReport(2, at(3), 0, -1, kUnitA);
    w.addReport(3, at(4), 0, -1, kUnitB + " ");
    const std::vector<std::pair<std::int64_t, db::DbTimestamp>> expected{{2, at(3)}, {3, at(4)}};
    EXPECT_EQ(versions(), expected);
    const auto rows = listed();
    EXPECT_EQ(rows, reference());
    EXPECT_EQ(std::get<4>(rows[1]), "Фабрика");
}

TEST_F(ReportListQueryTest, EmptyTemplateGivesAnEmptyList)
{
    // The only report lies under template 20, so the list for kTemplate has no rows at all.
    w.addReport(1, at(1), 0, -1, kUnitA, 20);
    EXPECT_TRUE(listed().empty());
}

}  // namespace
}  // namespace ovidat::reports
