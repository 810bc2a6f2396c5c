/*
 * Tests the coordination results shown for a report, first for the current report and then for a
 * chosen version from its history. The fixture seeds three users with coordination rights, two
 * versions of report 1 and one decision recorded on the older version, and only then opens the
 * store. CoordinationResultsOfCurrentReport checks the viewing user's right and shows a message
 * when it refuses. CoordinationResultsOfVersion answers for the version it is given without that
 * check. When there is no current report, the result is empty and no message is shown.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ReportStoreTestSupport.h"
#include "workflow/CoordinationView.h"

namespace ovidat::workflow {
namespace {

using test::at;
using test::kUnitA;
using test::sqlDate;

// User 1 looks at the results of report 1; user 2 coordinates template 10 directly and
// through a role, user 3 only for another unit.
class CoordinationViewTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    // The station acts as user 1, the user whose view right the first test grants. With no such
    // right, the same call is refused.
    test::StoreStation w{database.connect(), 1};

    void SetUp() override
    {
        // Seeding gives the base rights to user 99, so user 1 starts without any right of its own.
        w.seed(99);
        w.station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (1, 'u1', 'Исполнитель')");
        w.station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (2, 'u2', 'Согласующий')");
        w.station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (3, 'u3', 'Чужой')");
        // Right 300 gives user 2 function 9 on template 10 for every unit. Right 301 gives the
        // same function again through role 1. That duplicate is why the tests expect user 2 to be
        // listed exactly once.
        w.station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (300, 2, 9)");
        w.station.execute(
            "INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (300, 10, 'Все ОКПО')");
        w.station.execute("INSERT INTO ROLES (ID_ROLE, NAME) VALUES (1, 'Согласование')");
        w.station.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (9, 1)");
        w.station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_ROLE) VALUES (301, 2, 1)");
        w.station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (301, -1, '" +
                          kUnitA + "')");
        // User 3 holds function 9 only for unit B, so user 3 must not appear among the
        // coordinators.
        w.station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (302, 3, 9)");
        w.station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (302, -1, '" +
                          test::kUnitB + "')");
        // Two versions of report 1 are added, and the one at at(2) is the latest. The decision
        // inserted next belongs to the older version at at(1), with status 0 and an annotation.
        w.addReport(1, at(1), 1);
        w.addReport(1, at(2), 1);
        w.station.execute("INSERT INTO COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER, STATUS, ANNOTATION) VALUES (1, " +
                          sqlDate(at(1)) + ", 2, 0, 'Графа 3 не сходится')");
        // The store is opened after seeding, so its lists already hold the seeded reports.
        w.open();
    }
};

TEST_F(CoordinationViewTest, CurrentReportNeedsTheViewRight)
{
    EXPECT_FALSE(CoordinationResultsOfCurrentReport(w.store, w.coordination).has_value());
    // A refusal leaves the no-rights text, followed by two spaces, as the station's last message.
    EXPECT_EQ(w.station.lastMessage(), std::string(access::kMsgNoRights) + "  ");

    // Function kFuncViewReport is granted to user 1 under right id 400.
    w.grant(1, access::kFuncViewReport, 400);
    const auto results = CoordinationResultsOfCurrentReport(w.store, w.coordination);
    ASSERT_TRUE(results.has_value());
    // The latest version has no decision yet; the coordinator is listed once.
    ASSERT_EQ(results->size(), 1U);
    EXPECT_EQ(results->front().LOGIN, "u2");
    // The latest version has no COORDINATIONS row, so the coordinator is shown with the "not
    // coordinated yet" text.
    EXPECT_EQ(results->front().COORDINATED, "Не согласовывался");
}

TEST_F(CoordinationViewTest, AVersionOfTheHistoryShowsItsOwnDecisionsWithoutARightsCheck)
{
    w.store.RefreshHistoryReport(false);
    const auto& history = w.store.history();
    // The older version is picked by its date, because it is the version that carries the
    // decision.
    const auto older = std::find_if(history.begin(), history.end(),
                                    [](const reports::ReportVersionRow& row) { return row.DATE_RPTI == at(1); });
    ASSERT_NE(older, history.end());
    const auto results = CoordinationResultsOfVersion(w.store, w.coordination, *older);
    ASSERT_TRUE(results.has_value());
    ASSERT_EQ(results->size(), 1U);
    // Stored status 0 is shown as "Не согласован", and the annotation is passed through unchanged.
    EXPECT_EQ(results->front().COORDINATED, "Не согласован");
    EXPECT_EQ(results->front().ANNOTATION, "Графа 3 не сходится");
    // User 1 has no view right in this test, so an empty message list shows that no rights check
    // ran.
    EXPECT_TRUE(w.station.messageTexts().empty());
}

TEST_F(CoordinationViewTest, NoCurrentReportShowsNothing)
{
    // Every report is removed and the list is refreshed, so the store has no current report. The
    // result is empty and, unlike a rights refusal, no message is shown.
    w.station.execute("DELETE FROM REPORTS");
    w.store.RefreshReportList(false);
    EXPECT_FALSE(CoordinationResultsOfCurrentReport(w.store, w.coordination).has_value());
    EXPECT_TRUE(w.station.messageTexts().empty());
}

}  // namespace
}  // namespace ovidat::workflow
