/*
 * Tests the logic behind the dialog of key attributes for a new report: its unit, period and
 * detailing position. NewReportPeriods and the text helpers are checked on their own.
 * RepKeyAttrLogic is checked through Prepare, the setters and Confirm, against a database holding
 * two templates, a fake period cache and a setting callback that is read on each Confirm. Prepare
 * fills the units, periods and detailing lists and any preselection. IsOkEnabled and Confirm judge
 * the current choice, and choice returns it once Confirm has accepted it.
 */
#include <gtest/gtest.h>

#include <map>

#include "ReportStoreTestSupport.h"
#include "TempDir.h"
#include "common/Errors.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "workflow/RepKeyAttrLogic.h"
#include "templates/TemplateDocument.h"

namespace ovidat::workflow {
namespace {

using test::at;
using test::kUnitA;
using test::kUnitB;

// Periods of detailing.xml: 20241..20243 open, 20244 closed; positions of list 2001:
// 2100 (complete total, root) with the leaves 2101..2107.
constexpr std::int64_t kDetailedTemplate = 10;
// Template 20 holds small.xml, which has no detailing list and whose periods include 202401 and
// 202403.
constexpr std::int64_t kPlainTemplate = 20;

// The receiving centre's period cache as a test sets it.
struct FakePeriodCache : IPeriodCache {
    // fresh is what IsActivePeriods reports, and active holds the active period ids per template.
    bool fresh = true;
    std::map<std::int64_t, std::vector<std::int64_t>> active;
    bool IsActivePeriods() override { return fresh; }
    bool TryGetTemplateActivePeriods(std::int64_t idFT, std::vector<std::int64_t>& periods) override
    {
        const auto found = active.find(idFT);
        // An unlisted template yields false and leaves the output vector untouched.
        if (found == active.end()) return false;
        periods = found->second;
        return true;
    }
};

// Writes a test template file into FORM_TEMPLATE in the write transaction and commits, so Prepare
// can read it.
void storeTemplate(test::StoreStation& w, std::int64_t idFT, const std::string& name)
{
    auto& write = w.station.context().WriteTransaction;
    write.start();
    db::Statement update(write, "UPDATE FORM_TEMPLATE SET XML = :XML WHERE ID_FT = :ID_FT");
    update.setBlob("XML", test::readFile(test::testDataFolder() / "templates" / name)).setInt64("ID_FT", idFT);
    update.execute();
    write.commit();
}

class RepKeyAttrLogicTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    test::StoreStation w{database.connect()};
    FakePeriodCache cache;
    // The logic reads the setting through the lambda each time, so a test can switch it between
    // two Confirm calls.
    bool checkSetting = true;
    RepKeyAttrLogic logic{w.store, &cache, [this] { return checkSetting; }};

    void SetUp() override
    {
        w.seed();
        storeTemplate(w, kDetailedTemplate, "detailing.xml");
        storeTemplate(w, kPlainTemplate, "small.xml");
        w.open();
        // The cache reports itself stale unless a test sets fresh, and in that state no period is
        // marked active.
        cache.fresh = false;
    }

    reports::NewReportRequest request(std::int64_t idFT = kDetailedTemplate)
    {
        reports::NewReportRequest r;
        r.ID_FT = idFT;
        // Each request in this fixture offers loading from a file.
        r.offerLoad = true;
        return r;
    }

    // Sets the three attributes in the order period, unit, detailing position.
    void choose(std::int64_t idP, const std::string& unit, std::int64_t idRef)
    {
        logic.setIdPeriod(idP);
        logic.setCodeESN(unit);
        logic.setIdRefDetailing(idRef);
    }

    std::vector<std::string> unitCodes() const
    {
        std::vector<std::string> codes;
        for (const auto& unit : logic.units()) codes.push_back(unit.CODE_ESN);
        return codes;
    }
};

// Closed period 20244 is left out, and the rest are listed newest first with state 0.
TEST(NewReportPeriodsTest, ClosedPeriodsLeftOutNewestFirstActiveOnesMarked)
{
    const auto document = templates::TemplateDocument::load(test::testDataFolder() / "templates" / "detailing.xml");
    const auto ids = [](const std::vector<PeriodItem>& periods) {
        std::vector<std::pair<std::int64_t, int>> out;
        for (const auto& p : periods) out.emplace_back(p.ID_P, p.state);
        return out;
    };
    using Expected = std::vector<std::pair<std::int64_t, int>>;
    EXPECT_EQ(ids(NewReportPeriods(document, {})), (Expected{{20243, 0}, {20242, 0}, {20241, 0}}));
    // The cache's active list reopens a closed period and marks the open ones.
    EXPECT_EQ(ids(NewReportPeriods(document, {20242, 20244})),
              (Expected{{20244, -1}, {20243, 0}, {20242, -1}, {20241, 0}}));
    // A kept period stays in its closed state.
    EXPECT_EQ(ids(NewReportPeriods(document, {}, 20244)), (Expected{{20244, 1}, {20243, 0}, {20242, 0}, {20241, 0}}));
    // The first entry is the newest period, 20243.
    EXPECT_EQ(NewReportPeriods(document, {})[0].NAME_P, "январь-сентябрь 2024");
    // A default-constructed template document yields no periods.
    EXPECT_TRUE(NewReportPeriods(templates::TemplateDocument(), {}).empty());
}

TEST(NewReportPeriodsTest, StateTextsColoursAndToggleCaption)
{
    EXPECT_EQ(PeriodStateText(kPeriodOpen), "Открыт");
    EXPECT_EQ(PeriodStateText(kPeriodClosed), "Закрыт");
    EXPECT_EQ(PeriodStateText(kPeriodActive), "Открыт для сбора или корректур");
    // An open period has no colour.
    EXPECT_EQ(PeriodStateColour(kPeriodOpen), std::nullopt);
    EXPECT_EQ(PeriodStateColour(kPeriodClosed), 0xC0C0C0U);
    EXPECT_EQ(PeriodStateColour(kPeriodActive), 0x00FF40U);
    // true gives "Табличное" and false gives "Иерархическое".
    EXPECT_EQ(DetailingViewCaption(true), "Табличное");
    EXPECT_EQ(DetailingViewCaption(false), "Иерархическое");
}

TEST_F(RepKeyAttrLogicTest, PersonalModeOffersEveryUnitButThePseudoUnit)
{
    // In personal mode no rights are checked, and both real units are offered in code order.
    w.station.session.FIsPersonalMode = true;
    logic.Prepare(request());
    EXPECT_EQ(unitCodes(), (std::vector<std::string>{kUnitA, kUnitB}));
    EXPECT_EQ(logic.units()[0].NAME, "Завод");
    // With more than one unit, none is preselected.
    EXPECT_EQ(logic.CodeESN(), "");  // two units: none preselected
    EXPECT_EQ(logic.caption(), kCaptionNewReport);
    EXPECT_TRUE(logic.loadAvailable());
}

TEST_F(RepKeyAttrLogicTest, ServerModeOffersUnitsByRightsOfFunctionFive)
{
    w.station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (5, 'u5', 'Пользователь')");
    w.station.session.FCurrentUserId = 5;
    // No right at all: the rights message, no dialog.
    try {
        logic.Prepare(request());
        FAIL() << "no rights must refuse";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), access::kMsgNoRights);
    }
    // Function 6 only, then 5 scoped to the other template: still nothing.
    w.grant(5, 6, 500);
    w.grant(5, 5, 501);
    w.station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (501, 20, '" + kUnitA +
                      "')");
    EXPECT_THROW(logic.Prepare(request()), Error);
    // Scoped to this template and unit A: A alone, preselected.
    w.station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (501, 10, '" + kUnitA +
                      "')");
    logic.Prepare(request());
    EXPECT_EQ(unitCodes(), (std::vector<std::string>{kUnitA}));
    EXPECT_EQ(logic.CodeESN(), kUnitA);
    // Through a role whose right covers all templates and all units: both.
    w.station.execute("INSERT INTO ROLES (ID_ROLE, NAME) VALUES (70, 'Составитель')");
    w.station.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (5, 70)");
    w.station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_ROLE) VALUES (502, 5, 70)");
    w.station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (502, -1, 'Все ОКПО')");
    logic.Prepare(request());
    EXPECT_EQ(unitCodes(), (std::vector<std::string>{kUnitA, kUnitB}));
}

TEST_F(RepKeyAttrLogicTest, DetailingTableHidesCompleteTotalsTreeShowsThemUnderTheRoot)
{
    logic.Prepare(request());
    ASSERT_TRUE(logic.hasDetailing());
    // Detailing list 2001 belongs to template 10.
    EXPECT_EQ(logic.IdRefLstDetailing(), 2001);
    const auto table = logic.detailingTable();
    // The table lists only the 7 leaves 2101..2107, leaving out complete total 2100.
    ASSERT_EQ(table.size(), 7U);
    EXPECT_EQ(table.front().ID_REF, 2101);
    EXPECT_EQ(table.front().CODE_REF, "1");
    EXPECT_EQ(table.front().NAME_REF, "Брестская область");
    const auto& tree = logic.detailingTree();
    // The tree has 8 nodes: root 2100 first, marked as the complete total, and the leaves under
    // it.
    ASSERT_EQ(tree.size(), 8U);
    EXPECT_EQ(tree.front().ID_REF, 2100);
    EXPECT_TRUE(tree.front().isFullResult);
    EXPECT_EQ(tree[1].ID_PARENT_REF, 2100);
    EXPECT_EQ(logic.detailingRoot(), 2100);
    EXPECT_EQ(logic.findDetailingByCode("5")->ID_REF, 2105);
    EXPECT_EQ(logic.findDetailingByCode("0"), nullptr);  // complete total is not chosen by code

    // Preparing the plain template clears the detailing state left by the previous Prepare.
    logic.Prepare(request(kPlainTemplate));
    EXPECT_FALSE(logic.hasDetailing());
    EXPECT_TRUE(logic.detailingTree().empty());
}

TEST_F(RepKeyAttrLogicTest, OkNeedsPeriodUnitAndAPositionThatIsNotACompleteTotal)
{
    struct Case {
        std::int64_t idFT;
        std::int64_t idP;
        std::string unit;
        std::int64_t idRef;
        bool enabled;
    };
    const Case cases[] = {
        {kDetailedTemplate, -1, kUnitA, 2101, false},     // no period
        {kDetailedTemplate, 20244, kUnitA, 2101, false},  // a closed period is not listed
        {kDetailedTemplate, 20241, "", 2101, false},      // no unit
        {kDetailedTemplate, 20241, kUnitA, -1, false},    // no position
        {kDetailedTemplate, 20241, kUnitA, 2100, false},  // complete total
        {kDetailedTemplate, 20241, kUnitA, 999, false},   // not in the list
        {kDetailedTemplate, 20241, kUnitA, 2101, true},
        {kPlainTemplate, 202401, kUnitA, -1, true},  // no detailing list
        {kPlainTemplate, 202403, kUnitA, -1, false},
    };
    // Each case prepares again, so no choice carries over from the case before.
    for (const auto& c : cases) {
        logic.Prepare(request(c.idFT));
        choose(c.idP, c.unit, c.idRef);
        EXPECT_EQ(logic.IsOkEnabled(), c.enabled) << c.idFT << " " << c.idP << " " << c.unit << " " << c.idRef;
    }
}

TEST_F(RepKeyAttrLogicTest, ConfirmRefusesAnExistingReportAndAcceptsAnotherPosition)
{
    // Report 1 already exists for unit A, period 20241 and position 2101 on template 10.
    w.station.execute("INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE) VALUES (1, '" +
                      kUnitA + "', 20241, 10, " + test::sqlDate(at(1)) + ", 2101, 0)");
    logic.Prepare(request());
    choose(20241, kUnitA, 2101);
    // Choosing the same key is refused with kMsgNotUnique, shown once under the caption
    // "Сообщение".
    EXPECT_FALSE(logic.Confirm());
    EXPECT_EQ(w.station.lastMessage(), std::string(reports::kMsgNotUnique) + "  ");
    ASSERT_EQ(w.station.ui.messages().size(), 1U);
    EXPECT_EQ(w.station.ui.messages()[0].caption, "Сообщение");

    choose(20241, kUnitA, 2102);
    // A different position passes, and the returned choice carries unit, period, position and the
    // load flag.
    logic.setLoadFromFile(true);
    EXPECT_TRUE(logic.Confirm());
    const reports::NewReportChoice choice = logic.choice();
    EXPECT_EQ(choice.CODE_ESN, kUnitA);
    EXPECT_EQ(choice.ID_P, 20241);
    EXPECT_EQ(choice.ID_REF, 2102);
    EXPECT_TRUE(choice.loadFromFile);
    EXPECT_TRUE(w.station.ui.questions().empty());  // no cache: no period question
}

TEST_F(RepKeyAttrLogicTest, FreshCacheMarksPreselectsAndQuestionsInactivePeriods)
{
    // With the cache fresh and two active periods for template 10, those periods are marked and
    // none is preselected.
    cache.fresh = true;
    cache.active[kDetailedTemplate] = {20241, 20242};
    logic.Prepare(request());
    EXPECT_EQ(logic.IdPeriod(), -1);  // two active periods: none preselected
    EXPECT_EQ(logic.findPeriod(20241)->state, kPeriodActive);
    EXPECT_EQ(logic.findPeriod(20243)->state, kPeriodOpen);

    cache.active[kDetailedTemplate] = {20241};
    // A single active period is preselected, and confirming it asks nothing.
    logic.Prepare(request());
    EXPECT_EQ(logic.IdPeriod(), 20241);
    choose(20241, kUnitA, 2101);
    EXPECT_TRUE(logic.Confirm());
    EXPECT_TRUE(w.station.ui.questions().empty());

    // A period the cache does not list: the question decides; with the setting off, no question.
    choose(20243, kUnitA, 2101);
    w.station.ui.setNextAnswer(platform::Answer::No);
    // Answering No refuses the choice, and the question text is followed by two spaces.
    EXPECT_FALSE(logic.Confirm());
    ASSERT_EQ(w.station.ui.questions().size(), 1U);
    EXPECT_EQ(w.station.ui.questions()[0].text, std::string(kAskInactivePeriod) + "  ");
    EXPECT_EQ(w.station.ui.questions()[0].caption, kCaptionInactivePeriod);
    w.station.ui.setNextAnswer(platform::Answer::Yes);
    // Answering Yes at the second question accepts the choice.
    EXPECT_TRUE(logic.Confirm());
    checkSetting = false;
    // With the setting off, Confirm passes without a third question.
    EXPECT_TRUE(logic.Confirm());
    EXPECT_EQ(w.station.ui.questions().size(), 2U);

    // A stale cache never asks.
    checkSetting = true;
    cache.fresh = false;
    // A stale cache never asks, even with the setting on, so the count stays at two.
    EXPECT_TRUE(logic.Confirm());
    EXPECT_EQ(w.station.ui.questions().size(), 2U);
}

TEST_F(RepKeyAttrLogicTest, DetailingOnlyKeepsTheReportsPeriodAndUnitAndChecksTheNewPosition)
{
    // Report 1 already holds unit B, closed period 20244 and position 2103.
    w.station.execute("INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE) VALUES (1, '" +
                      kUnitB + "', 20244, 10, " + test::sqlDate(at(1)) + ", 2103, 0)");
    // This request names unit B, template 10, period 20244 and position 9999, which is not in the
    // list, and the dialog switches to detailing-only mode.
    reports::NewReportRequest r{kUnitB, kDetailedTemplate, 20244, 9999, false, true};
    logic.Prepare(r);
    EXPECT_EQ(logic.caption(), kCaptionChooseDetailing);
    EXPECT_TRUE(logic.EditingDetailingOnly());
    EXPECT_FALSE(logic.loadAvailable());
    // Only the report's own unit is offered, and loading from a file is not available.
    EXPECT_EQ(unitCodes(), (std::vector<std::string>{kUnitB}));
    ASSERT_NE(logic.findPeriod(20244), nullptr);  // closed, but the report's own period
    EXPECT_FALSE(logic.IsOkEnabled());            // the old position is gone
    logic.setIdRefDetailing(2103);
    // Position 2103 is already taken by report 1, so it is refused. 2104 is free and accepted.
    EXPECT_FALSE(logic.Confirm());
    logic.setIdRefDetailing(2104);
    EXPECT_TRUE(logic.Confirm());
    EXPECT_EQ(logic.choice().ID_REF, 2104);
}

}  // namespace
}  // namespace ovidat::workflow
