/*
 * Tests ReportStates.ChangeStateCurrentReport, which moves the current report between states when
 * the user holds the right for the move. Some moves first run a checks callback, and a move to
 * state 2 also consults the coordinators' decisions. The fixture counts calls to that callback and
 * decides its result, and the callback writes STATUS under the write lock. Further tests cover
 * coordinator decisions, when decisions are discarded, a write that fails, StoredReportVersion's
 * locked status access, and the right needed to record a decision.
 */
#include <gtest/gtest.h>

#include "ReportStoreTestSupport.h"
#include "common/Errors.h"
#include "workflow/ReportStates.h"

namespace ovidat::workflow {
namespace {

using test::at;
using test::kUnitA;
using test::sqlDate;

constexpr std::int64_t kUser = 1;
constexpr std::int64_t kCoordinator = 2;

class ReportStatesTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    // The station acts as kUser, the user who receives the rights that grant() gives.
    test::StoreStation w{database.connect(), kUser};
    // checksRun counts calls to the callback, and checksPass decides both its result and the
    // STATUS it writes: 1 or 0.
    int checksRun = 0;
    bool checksPass = true;
    // Like the mandatory control, the checks write the control status under the lock.
    ReportStates states{w.store, w.coordination, [this](const reports::ReportVersionRow& report, const std::string& xml) {
                            ++checksRun;
                            // For report 1 the callback expects the XML text "xml 1", the same
                            // text given to StoredReportVersion below.
                            EXPECT_EQ(xml, "xml " + std::to_string(report.ID_RPTI));
                            w.store.SetReportField("STATUS", std::int64_t{checksPass ? 1 : 0}, report.DATE_RPTI,
                                                   report.ID_RPTI);
                            return checksPass;
                        }};

    void SetUp() override
    {
        w.seed(99);  // the rights of user 99; user 1 gets its own below
        w.station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (1, 'u1', 'Исполнитель')");
        w.station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (2, 'u2', 'Согласующий')");
        // One report, version at(1), in state 0.
        w.addReport(1, at(1));
        w.open();
    }

    void grant(const std::vector<int>& functions)
    {
        // Each function gets right id 200 + function, so function 7 is right 207, and ids differ
        // within one call.
        for (const int function : functions) w.grant(kUser, function, 200 + function);
    }

    // User 2 coordinates template 10 for all units, directly and through a role.
    void addCoordinator()
    {
        w.station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (300, 2, 9)");
        w.station.execute(
            "INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (300, 10, 'Все ОКПО')");
        w.station.execute("INSERT INTO ROLES (ID_ROLE, NAME) VALUES (1, 'Согласование')");
        w.station.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (9, 1)");
        w.station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_ROLE) VALUES (301, 2, 1)");
        w.station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (301, -1, '" +
                          kUnitA + "')");
    }

    void setState(int state)
    {
        // Every row changes, which here is the single report, and the list is refreshed so the
        // store's current report carries the new state.
        w.station.execute("UPDATE REPORTS SET STATE = " + std::to_string(state));
        w.store.RefreshReportList(false);
    }

    // count returns the first column of the first row, which here is the single report's state.
    int storedState() { return static_cast<int>(w.count("SELECT STATE FROM REPORTS")); }
    std::int64_t decisions() { return w.count("SELECT COUNT(*) FROM COORDINATIONS"); }

    void decide(int status)
    {
        // MATCHING keeps one row per version and user, so a second call overwrites the status
        // instead of adding a row.
        w.station.execute("UPDATE OR INSERT INTO COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER, STATUS) VALUES (1, " +
                          sqlDate(at(1)) + ", 2, " + std::to_string(status) +
                          ") MATCHING (ID_RPTI, DATE_RPTI, ID_USER)");
    }
};

TEST_F(ReportStatesTest, TransitionTableWithRights)
{
    struct Case {
        int from;
        int to;
        std::vector<int> rights;
        int expected;
        bool checks;
    };
    // Each case gives from, to, rights, expected stored state and whether the checks ran. With
    // these rights, 0 or 2 to 1 needs 7, 1 or 2 to 0 needs 8, and 0 or 1 to 2 needs 10. Only 0 to
    // 1 and the moves to 2 run the checks. Moves from or to states 3 and 5 change nothing, even
    // with every right.
    const std::vector<Case> cases{
        {0, 1, {7}, 1, true},  {0, 1, {8, 10}, 0, false},    {1, 0, {8}, 0, false},        {1, 0, {7}, 1, false},
        {2, 0, {8}, 0, false}, {2, 1, {7}, 1, false},        {1, 2, {10}, 2, true},        {1, 2, {7, 8}, 1, false},
        {0, 2, {10}, 2, true}, {0, 3, {7, 8, 10}, 0, false}, {3, 0, {7, 8, 10}, 3, false}, {5, 1, {7, 8, 10}, 5, false},
    };
    for (const auto& c : cases) {
        // User 1's rights are reset before each case, so rights from one case do not carry into
        // the next.
        w.station.execute("DELETE FROM USERRIGHTS WHERE ID_USER = 1");
        grant(c.rights);
        setState(c.from);
        checksRun = 0;
        w.station.ui.clear();
        // Moving from 0 to 2 asks whether to force the move, and the Yes queued here lets it go
        // ahead.
        if (c.from == 0 && c.to == 2) w.station.ui.setNextAnswer(platform::Answer::Yes);
        // The call returns true exactly when the stored state changed.
        EXPECT_EQ(states.ChangeStateCurrentReport(c.to), c.expected != c.from) << c.from << "->" << c.to;
        EXPECT_EQ(storedState(), c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(checksRun, c.checks ? 1 : 0) << c.from << "->" << c.to;
        // The no-rights message is asserted only for refused moves among states 0 to 2.
        const bool refused = c.expected == c.from && c.to <= 2 && c.from <= 2;
        if (refused) {
            EXPECT_EQ(w.station.lastMessage(), std::string(access::kMsgNoRights) + "  ");
        }
        // No case may leave the write transaction open.
        EXPECT_FALSE(w.station.context().WriteTransaction.isActive());
    }
}

TEST_F(ReportStatesTest, SameStateOpensNothing)
{
    // Asking for the current state returns false with no message and without running the checks.
    EXPECT_FALSE(states.ChangeStateCurrentReport(0));
    EXPECT_TRUE(w.station.ui.messages().empty());
    EXPECT_EQ(checksRun, 0);
}

TEST_F(ReportStatesTest, FailedChecksAndStaleListsChangeNothing)
{
    grant({7});
    checksPass = false;
    // Failed checks refuse the move and state 0 stays.
    EXPECT_FALSE(states.ChangeStateCurrentReport(1));
    EXPECT_EQ(storedState(), 0);

    checksPass = true;
    // The stored state becomes 3 without a refresh, so the store's list is stale. The move reads
    // the stored state, finds the change and refuses it with kMsgStateChanged.
    w.station.execute("UPDATE REPORTS SET STATE = 3");
    EXPECT_FALSE(states.ChangeStateCurrentReport(1));
    EXPECT_EQ(w.station.lastMessage(), std::string(reports::kMsgStateChanged) + "  ");
    EXPECT_EQ(storedState(), 3);
}

TEST_F(ReportStatesTest, CoordinatorsMustAgreeOrTheMoveIsForced)
{
    grant({7, 8, 10});
    addCoordinator();
    setState(1);
    // Listed once although the right comes twice.
    const auto results = w.coordination.QueryCoordinatingResult(false);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].LOGIN, "u2");
    EXPECT_EQ(results[0].COORDINATED, "Не согласовывался");

    // With no agreement from the coordinator, the move asks whether to force it, and No keeps
    // state 1.
    w.station.ui.setNextAnswer(platform::Answer::No);
    EXPECT_FALSE(states.ChangeStateCurrentReport(2));
    EXPECT_EQ(w.station.ui.questions().back().text, std::string(kAskForceCoordinated) + "  ");
    EXPECT_EQ(storedState(), 1);
    // The state stays, but the control status the checks wrote is committed.
    EXPECT_EQ(w.count("SELECT STATUS FROM REPORTS"), 1);
    EXPECT_FALSE(w.station.context().WriteTransaction.isActive());

    // The coordinator explicitly records "not decided": still not agreed.
    w.station.session.FCurrentUserId = kCoordinator;
    // As coordinator, the dialog opens with status -1, "not decided", and the test records that
    // status with an annotation.
    w.windows.onDecision = [](int& status, std::string& annotation) {
        EXPECT_EQ(status, -1);
        annotation = "позже";
        return true;
    };
    ASSERT_TRUE(w.coordination.ChangeCoordinateResult());
    EXPECT_EQ(w.count("SELECT STATUS FROM COORDINATIONS WHERE ID_USER = 2"), -1);
    // A stored -1 does not count as agreement.
    EXPECT_FALSE(w.coordination.CheckCoordinatingData(kUnitA, false, at(1), 1, test::kTemplate));

    w.windows.onDecision = [](int& status, std::string& annotation) {
        // The next dialog opens with the earlier annotation already filled in.
        EXPECT_EQ(annotation, "позже");
        status = 1;
        return true;
    };
    ASSERT_TRUE(w.coordination.ChangeCoordinateResult());
    EXPECT_EQ(w.coordination.QueryCoordinatingResult(false).at(0).COORDINATED, "Согласован");
    w.station.session.FCurrentUserId = kUser;
    const auto asked = w.station.ui.questions().size();
    // Once the coordinator has agreed, the move to 2 goes through without a question.
    EXPECT_TRUE(states.ChangeStateCurrentReport(2));
    EXPECT_EQ(w.station.ui.questions().size(), asked);
    EXPECT_EQ(storedState(), 2);
}

TEST_F(ReportStatesTest, DecisionsAreDiscardedOnlyWhenCoordinationStartsAgain)
{
    grant({7, 8, 10});
    addCoordinator();
    setState(2);
    // The coordinator has agreed on the version while it is in state 2.
    decide(1);
    EXPECT_TRUE(states.ChangeStateCurrentReport(1));  // 2 -> 1 keeps them
    EXPECT_EQ(decisions(), 1);
    // The list is refreshed between moves so each move starts from the state just stored.
    w.store.RefreshReportList(false);
    EXPECT_TRUE(states.ChangeStateCurrentReport(0));
    w.store.RefreshReportList(false);
    w.station.ui.setNextAnswer(platform::Answer::No);
    // The forced move from 0 to 2 is declined here, and the decisions stay.
    EXPECT_FALSE(states.ChangeStateCurrentReport(2));  // refused forced move keeps them
    EXPECT_EQ(w.station.ui.questions().back().text, std::string(kAskForceFromForming) + "  ");
    EXPECT_EQ(decisions(), 1);
    EXPECT_EQ(w.count("SELECT STATUS FROM REPORTS"), 1);  // the status the checks wrote stays
    // Only a move from 0 to 1 discards the decisions.
    EXPECT_TRUE(states.ChangeStateCurrentReport(1));  // 0 -> 1 discards them
    EXPECT_EQ(decisions(), 0);
}

TEST_F(ReportStatesTest, AFailingStateWriteKeepsTheDecisions)
{
    grant({7});
    decide(1);
    // The trigger makes every update of REPORTS raise an exception, so the state write fails.
    w.station.execute("CREATE EXCEPTION E_TEST 'сбой'");
    w.station.execute("CREATE TRIGGER T_FAIL FOR REPORTS BEFORE UPDATE AS BEGIN EXCEPTION E_TEST; END");
    // The error propagates, and neither the state nor the decision changes. Yet a completed move
    // from 0 to 1 would have discarded the decision.
    EXPECT_THROW(states.ChangeStateCurrentReport(1), Error);
    EXPECT_EQ(storedState(), 0);
    EXPECT_EQ(decisions(), 1);
    // The failed write leaves no open transaction.
    EXPECT_FALSE(w.station.context().WriteTransaction.isActive());
}

TEST_F(ReportStatesTest, StoredVersionStatusIsReadAndWrittenUnderTheLock)
{
    templates::TemplateDocument noTemplate;
    StoredReportVersion version(w.store, *w.store.currentReport(), "xml 1", noTemplate);
    // Reading the status outside a write transaction throws.
    EXPECT_THROW(version.ReadStatus(), Error);  // nobody holds the version
    w.station.context().WriteTransaction.start();
    EXPECT_EQ(version.ReadStatus(), 0);
    // Inside the transaction the status reads 0, is written as 1 and reads back as 1.
    version.WriteStatus(1);
    EXPECT_EQ(version.ReadStatus(), 1);
    w.store.commitWrite();
    // After the commit the store reports this version as checked.
    EXPECT_TRUE(w.store.IsReportChecked(at(1), 1));
}

TEST_F(ReportStatesTest, DecisionsNeedTheirRight)
{
    w.windows.onDecision = [](int&, std::string&) -> bool { throw std::logic_error("no dialog without the right"); };
    EXPECT_FALSE(w.coordination.ChangeCoordinateResult());
    EXPECT_EQ(w.station.lastMessage(), std::string(access::kMsgNoRights) + "  ");
    EXPECT_EQ(decisions(), 0);
}

}  // namespace
}  // namespace ovidat::workflow
