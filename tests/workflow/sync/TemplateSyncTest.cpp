/*
 * Runs TemplateSync end to end against a centre process on loopback and a test database. The
 * fixture adds one unit to ESN_LIST and grants the load-templates right under row 300.
 * CheckAndUpdateFTFromReceivingCenter compares the centre's templates with FORM_TEMPLATE, loads
 * them when asked, and fills receivedList with a state and message for each template.
 * SyncFTFromReceivingCenter does the same with an error text and an optional stop callback, and
 * the period cache is filled during a load. republish and publishVersion change what the centre
 * serves between runs, so tests can cover updates, withdrawals, broken bodies, a lost connection
 * and cancellation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "CentreProcess.h"
#include "ReportStoreTestSupport.h"
#include "common/Errors.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"
#include "workflow/sync/ActivePeriodCache.h"
#include "workflow/sync/StartupLoad.h"
#include "workflow/sync/TemplateSync.h"

// Template synchronisation end to end: a real tavro-centre on loopback and a
// real embedded database.
namespace ovidat::workflow {
namespace {

// The three templates the sample centre publishes.
constexpr std::int64_t kSmall = 1101;      // "1-т (кратк)", version 3
constexpr std::int64_t kDetailing = 2101;  // "4-инвест"
constexpr std::int64_t kRich = 3101;       // "1-п (натура)"

class TemplateSyncTest : public ::testing::Test {
protected:
    test::CentreProcess centre;
    test::AccessDatabase database;
    // w gives the station (session, rights, context), the report store and the template list over
    // one database connection.
    test::StoreStation w{database.connect()};
    // The station session's abort flag is passed in, so a cancel set there also reaches the
    // connection.
    exchange::CentreConnection connection{hooks(), &w.station.session.FAbortProcessNeed};
    ActivePeriodCache periods;
    // Declared after connection and periods, which it takes by reference.
    TemplateSync sync{w.station.context(), w.station.rights, w.store, w.templates, connection, periods};

    exchange::ConnectionHooks hooks()
    {
        exchange::ConnectionHooks result;
        // The station's error handler reports the exception being handled, showing it when show is
        // set.
        result.handleError = [this](const std::exception&, bool show) {
            return w.station.context().errorHandler.handleCurrent(show);
        };
        return result;
    }

    void SetUp() override
    {
        centre.start();
        exchange::TConnectParams params;
        params.Host = "127.0.0.1";
        params.Port = centre.port();
        params.Login = test::CentreProcess::kLogin;
        params.Password = test::CentreProcess::kPassword;
        connection.setConnectParams(params);
        w.station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + test::kUnitA + "', 'Завод')");
        w.grant(0, kFunctionLoadTemplates, 300);
    }

    // The centre reads its template folder and withdrawals again.
    void republish()
    {
        connection.ReceiveService().UpdateCachedTemplateList();
        connection.DisconnectFromReceivingCenter(false);
    }

    // A new version of a published template at the centre.
    void publishVersion(std::int64_t id, int version)
    {
        const auto file = centre.dataFolder() / "templates" / (std::to_string(id) + ".xml");
        std::string text = test::readFile(file);
        // format_first_only rewrites only the first VER_NUMBER attribute. The file is then
        // rewritten and republished so the centre lists the new version.
        text = std::regex_replace(text, std::regex("VER_NUMBER=\"[0-9]+\""), "VER_NUMBER=\"" + std::to_string(version) + "\"",
                                  std::regex_constants::format_first_only);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        republish();
    }

    std::string body(std::int64_t id)
    {
        return test::readFile(centre.dataFolder() / "templates" / (std::to_string(id) + ".xml"));
    }

    const ReceivedTemplate& row(std::int64_t id) const
    {
        for (const auto& item : sync.receivedList())
            if (item.Id_FT == id) return item;
        // Throwing makes a missing template fail the test instead of reading a row that does not
        // exist.
        throw std::runtime_error("template " + std::to_string(id) + " is not in the received list");
    }

    std::int64_t count(const std::string& sql) { return w.count(sql); }

    void addReport(std::int64_t id, std::int64_t idFT, int state, int status)
    {
        w.addReport(id, test::at(static_cast<int>(id)), state, -1, test::kUnitA, idFT);
        // STATUS is set by a separate update after the report is added.
        w.station.execute("UPDATE REPORTS SET STATUS = " + std::to_string(status) + " WHERE ID_RPTI = " +
                          std::to_string(id));
    }
};

TEST_F(TemplateSyncTest, NewTemplatesAreComparedThenLoadedWithTheirPeriods)
{
    // A compare-only run lists all three templates as not loaded and unmarked, and writes nothing.
    SyncOutcome outcome = sync.CheckAndUpdateFTFromReceivingCenter(false, false, false);
    ASSERT_TRUE(outcome.received);
    ASSERT_EQ(sync.receivedList().size(), 3U);
    for (const auto& item : sync.receivedList()) {
        EXPECT_EQ(item.State, tsNotLoaded);
        EXPECT_EQ(item.TextMessage, kMsgTemplateNotLoaded);
        EXPECT_FALSE(item.Status);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT > 0"), 0);

    // The loading run stores each body byte for byte, along with index, template index, version
    // and period name. It also fills the template list and the period cache.
    outcome = sync.CheckAndUpdateFTFromReceivingCenter(true, false, true);
    EXPECT_TRUE(outcome.changed);
    for (const auto& item : sync.receivedList()) {
        EXPECT_EQ(item.State, tsLoaded) << item.Id_FT;
        EXPECT_EQ(item.TextMessage, kMsgTemplateLoaded);
    }
    EXPECT_EQ(w.station.text("SELECT XML FROM FORM_TEMPLATE WHERE ID_FT = 1101"), body(kSmall));
    EXPECT_EQ(w.station.text("SELECT INDEX_FT || '|' || INDEX_TEMPLATE || '|' || FT_VERSION || '|' || PERIOD_NAME "
                             "FROM FORM_TEMPLATE WHERE ID_FT = 1101"),
              "1-т (кратк)|1-т (кратк) 2024|3|" + row(kSmall).PeriodName);
    EXPECT_EQ(w.templates.items().size(), 3U);
    std::vector<std::int64_t> active;
    EXPECT_TRUE(periods.TryGetTemplateActivePeriods(kSmall, active));
    EXPECT_FALSE(active.empty());
    EXPECT_FALSE(periods.TryGetTemplateActivePeriods(999, active));

    // A further compare run finds every template current.
    sync.CheckAndUpdateFTFromReceivingCenter(false, false, false);
    for (const auto& item : sync.receivedList()) EXPECT_EQ(item.TextMessage, kMsgTemplateCurrent);
}

TEST_F(TemplateSyncTest, AnUpdateResetsUnsentReportsAndKeepsSentOnes)
{
    std::string error;
    ASSERT_TRUE(sync.SyncFTFromReceivingCenter(true, true, error, {}));
    // One report on the small template in each state from 0 to 5, all with status 1, plus one
    // report on a template that will not change.
    for (int state = 0; state <= 5; ++state) addReport(100 + state, kSmall, state, 1);
    addReport(200, kRich, 1, 1);

    publishVersion(kSmall, 4);
    sync.CheckAndUpdateFTFromReceivingCenter(false, false, false);
    EXPECT_EQ(row(kSmall).State, tsChanged);
    EXPECT_EQ(row(kSmall).TextMessage, kMsgTemplateChanged);
    EXPECT_EQ(row(kRich).State, tsLoaded);

    ASSERT_TRUE(sync.SyncFTFromReceivingCenter(false, true, error, {}));
    EXPECT_EQ(row(kSmall).State, tsLoaded);
    EXPECT_EQ(row(kSmall).TextMessage, kMsgTemplateUpdated);
    EXPECT_EQ(w.station.text("SELECT FT_VERSION FROM FORM_TEMPLATE WHERE ID_FT = 1101"), "4");
    EXPECT_EQ(w.station.text("SELECT XML FROM FORM_TEMPLATE WHERE ID_FT = 1101"), body(kSmall));
    // After the update, reports in states 0, 1 and 2 are reset to 0/0, and states 3, 4 and 5 keep
    // their state and status 1. The report on the unchanged template stays 1/1.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 0}, {0, 0}, {3, 1}, {4, 1}, {5, 1}};
    for (int state = 0; state <= 5; ++state) {
        const auto id = std::to_string(100 + state);
        EXPECT_EQ(w.station.text("SELECT STATE || '/' || STATUS FROM REPORTS WHERE ID_RPTI = " + id),
                  std::to_string(expected[state].first) + "/" + std::to_string(expected[state].second))
            << "state " << state;
    }
    EXPECT_EQ(w.station.text("SELECT STATE || '/' || STATUS FROM REPORTS WHERE ID_RPTI = 200"), "1/1");
}

TEST_F(TemplateSyncTest, WithdrawnTemplatesAreDeletedWithoutReportsAndBarredWithThem)
{
    std::string error;
    ASSERT_TRUE(sync.SyncFTFromReceivingCenter(true, true, error, {}));
    addReport(100, kDetailing, 4, 1);
    // 3101 has no reports, so its row is deleted. 2101 keeps a report, so its row stays but it is
    // barred, and only 1101 remains in the received list.
    centre.setSetting("Templates", "Withdrawn", "2101, 3101");
    republish();

    ASSERT_TRUE(sync.SyncFTFromReceivingCenter(true, true, error, {}));
    EXPECT_EQ(sync.receivedList().size(), 1U);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT = 3101"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT = 2101"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM REPORTS WHERE ID_FT = 2101"), 1);
    EXPECT_TRUE(sync.IsDeletedFTFromRCById(kDetailing));
    EXPECT_FALSE(sync.IsDeletedFTFromRCById(kRich));
    EXPECT_FALSE(sync.IsDeletedFTFromRCById(kSmall));

    // Published again: no longer barred.
    centre.setSetting("Templates", "Withdrawn", "");
    republish();
    ASSERT_TRUE(sync.SyncFTFromReceivingCenter(true, true, error, {}));
    EXPECT_FALSE(sync.IsDeletedFTFromRCById(kDetailing));
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT > 0"), 3);
}

TEST_F(TemplateSyncTest, LoadingNeedsTheRightAndAnIncompatibleTemplateIsOnlyLoadedWhenMarked)
{
    // Another identifier under the index of the small template: state 7.
    w.station.execute("INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, FT_VERSION) VALUES (77, '1-т (кратк)', 'Старая', 1)");
    addReport(100, 77, 0, 0);
    // Removing row 300 takes away the load right, so the rich template fails with the no-rights
    // text inside the load-error wording.
    w.station.execute("DELETE FROM USERRIGHTS WHERE ID = 300");

    sync.CheckAndUpdateFTFromReceivingCenter(true, true, true);
    EXPECT_EQ(row(kSmall).State, tsIncompatible);
    EXPECT_EQ(row(kSmall).TextMessage, kMsgTemplateIncompatible);
    EXPECT_EQ(row(kRich).State, tsNotLoaded);
    EXPECT_EQ(row(kRich).TextMessage, "При загрузке формы произошла ошибка: " + std::string(kMsgNoLoadRights) + ".");
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE"), 2);  // the seed row and template 77

    // The right is granted again under row 301, and only the small template is marked before the
    // next run.
    w.grant(0, kFunctionLoadTemplates, 301);
    for (std::size_t i = 0; i < sync.receivedList().size(); ++i)
        if (sync.receivedList()[i].Id_FT == kSmall) {
            EXPECT_TRUE(sync.setMark(i, true, false, false));
        }
    sync.CheckAndUpdateFTFromReceivingCenter(false, false, true);
    EXPECT_EQ(row(kSmall).State, tsIncompatible);
    // A marked incompatible template is still refused, now with the update-error wording. 1101 is
    // not written, and template 77 counts as withdrawn afterwards.
    EXPECT_EQ(row(kSmall).TextMessage,
              "При обновлении формы произошла ошибка: " + std::string(kMsgTemplateIncompatible) + ".");
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT = 1101"), 0);
    EXPECT_TRUE(sync.IsDeletedFTFromRCById(77));
}

TEST_F(TemplateSyncTest, MarksFollowTheRowStateAndTheRun)
{
    struct Case {
        int state;
        bool running, pending, allowed;
    };
    // Templates in the undefined or loaded state can never be marked. Not loaded, changed,
    // incompatible and error rows can be marked, but only while no run is going and nothing is
    // pending.
    const Case cases[] = {{tsUndefined, false, false, false}, {tsNotLoaded, false, false, true},
                          {tsLoaded, false, false, false},    {tsChanged, false, false, true},
                          {tsIncompatible, false, false, true}, {tsError, false, false, true},
                          {tsChanged, true, false, false},    {tsChanged, false, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CanMarkTemplate(c.state, c.running, c.pending), c.allowed)
            << c.state << " " << c.running << " " << c.pending;
}

TEST_F(TemplateSyncTest, AStartUpRunStopsBetweenTemplatesAndWithdrawsNothing)
{
    // A local template the centre never published; a start-up run must leave it in place.
    w.station.execute("INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (55, 'местная', 'Местная')");
    int asked = 0;
    std::string error;
    // The stop is asked before and after each template: stop after the first one.
    EXPECT_TRUE(sync.SyncFTFromReceivingCenter(true, true, error, [&] { return ++asked > 2; }));
    EXPECT_EQ(sync.receivedList().size(), 1U);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT > 0"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT = 55"), 1);
}

TEST_F(TemplateSyncTest, AnUnreachableCentreChangesNothing)
{
    std::string error;
    ASSERT_TRUE(sync.SyncFTFromReceivingCenter(true, false, error, {}));
    publishVersion(kSmall, 9);
    centre.stop();
    // SyncFTFromReceivingCenter lets the connection failure escape as RemoteCallError.
    // CheckAndUpdateFTFromReceivingCenter instead reports nothing received or changed and leaves
    // version 3 and all three rows as they were.
    EXPECT_THROW(sync.SyncFTFromReceivingCenter(true, true, error, {}), RemoteCallError);
    const SyncOutcome outcome = sync.CheckAndUpdateFTFromReceivingCenter(true, true, true);
    EXPECT_FALSE(outcome.received);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(w.station.text("SELECT FT_VERSION FROM FORM_TEMPLATE WHERE ID_FT = 1101"), "3");
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT > 0"), 3);
    EXPECT_FALSE(w.station.messageTexts().empty());  // the interactive run showed the error
}

TEST_F(TemplateSyncTest, ABodyThatIsNotTheTemplateIsRefusedAndNothingIsWritten)
{
    std::string error;
    ASSERT_TRUE(sync.SyncFTFromReceivingCenter(true, false, error, {}));
    // The centre serves a body whose document names another template.
    const auto file = centre.dataFolder() / "templates" / "1101.xml";
    std::string text = test::readFile(file);
    // The version is raised to 5 so the centre lists a change. The body is broken only after
    // republishing, so the download no longer matches the listing.
    text = std::regex_replace(text, std::regex("VER_NUMBER=\"3\""), "VER_NUMBER=\"5\"", std::regex_constants::format_first_only);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    republish();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "<TEMPLATE_ROOT><broken";
    addReport(100, kSmall, 2, 1);

    // The refused body gives false, an error text and the error state. The stored version stays 3
    // and the report stays 2/1, because reports are reset only with a successful write.
    EXPECT_FALSE(sync.SyncFTFromReceivingCenter(false, true, error, {}));
    EXPECT_EQ(row(kSmall).State, tsError);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(w.station.text("SELECT FT_VERSION FROM FORM_TEMPLATE WHERE ID_FT = 1101"), "3");
    EXPECT_EQ(w.station.text("SELECT STATE || '/' || STATUS FROM REPORTS WHERE ID_RPTI = 100"), "2/1");
}

TEST_F(TemplateSyncTest, AStartUpRunCancelledMidwayLeavesOnlyWholeTemplates)
{
    // The session's abort flag, shared by the connection and by StartupLoad.
    std::atomic<bool>& cancel = w.station.session.FAbortProcessNeed;
    StartupLoadActions actions;
    actions.checkApplication = [](std::string&) { return std::uint8_t{0}; };
    actions.checkCertificates = [](std::string&) { return std::uint8_t{0}; };
    bool periodsRan = false;
    actions.loadPeriodsAndTickets = [&] { return periodsRan = true; };
    // The wrapped stop raises the cancel once the first template appears in receivedList, then
    // defers to StartupLoad's own stop, which sees the flag.
    actions.syncTemplates = [&](std::string& message, const std::function<bool()>& stop) {
        // The user presses "Отмена" while the first template is being written.
        return sync.SyncFTFromReceivingCenter(true, true, message, [&] {
            if (!sync.receivedList().empty()) cancel = true;
            return stop();
        });
    };
    // The cancelled run ends as Cancel, and the periods step never runs and stays Waiting. Exactly
    // one template is written, whole: its XML equals the centre body and no row has a null XML.
    StartupLoad run(true, true, true, cancel, actions);
    EXPECT_EQ(run.run(), StartupLoad::Result::Cancel);
    EXPECT_FALSE(periodsRan);
    EXPECT_EQ(run.snapshot()[lsPeriods].state, LoadStepState::Waiting);
    ASSERT_EQ(sync.receivedList().size(), 1U);
    const std::int64_t loaded = sync.receivedList()[0].Id_FT;
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT > 0"), 1);
    EXPECT_EQ(w.station.text("SELECT XML FROM FORM_TEMPLATE WHERE ID_FT = " + std::to_string(loaded)), body(loaded));
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE XML IS NULL AND ID_FT > 0"), 0);
}

TEST(ActivePeriodCacheTest, LivesOneHourAndExpiresAtTheNextUse)
{
    // The cache reads time only through this injected function, so the test moves time by changing
    // now.
    auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);
    ActivePeriodCache cache([&] { return now; });
    int expired = 0;
    cache.setOnExpired([&] { ++expired; });
    std::vector<std::int64_t> list;
    EXPECT_FALSE(cache.IsActivePeriods());
    exchange::wire::TemplatePeriodList periods;
    for (auto [ft, p] : {std::pair{10, 1}, {10, 2}, {20, 3}}) {
        auto* item = periods.add_items();
        item->set_id_ft(ft);
        item->set_id_p(p);
    }
    cache.store(periods);
    now += std::chrono::minutes(59);
    // At 59 minutes the data is still valid and grouped by template: template 10 gives periods {1,
    // 2}. An unknown template gives false and does not expire the cache.
    ASSERT_TRUE(cache.TryGetTemplateActivePeriods(10, list));
    EXPECT_EQ(list, (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(cache.TryGetTemplateActivePeriods(30, list));
    EXPECT_EQ(expired, 0);
    now += std::chrono::minutes(2);
    // At 61 minutes the next lookup expires the cache, runs the callback once and returns false.
    // Later queries find it empty without running the callback again.
    EXPECT_FALSE(cache.TryGetTemplateActivePeriods(20, list));
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(cache.created());
    EXPECT_FALSE(cache.IsActivePeriods());
    EXPECT_EQ(expired, 1);
}

}  // namespace
}  // namespace ovidat::workflow
