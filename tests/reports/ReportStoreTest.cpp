/*
 * Exercises the report store on a seeded database through a test station whose dialogs, editor,
 * questions and messages are scripted. Callbacks set on w.windows stand in for the new-report
 * dialog and the editor and record each run. Each question is answered by the answer set just
 * before the call that asks it. The tests cover listing, uniqueness, creating, copying, saving,
 * deleting, detailing positions and field access. They check that every failing step leaves the
 * tables and the write transaction as they were. A second fixture runs two stations on a shared
 * server to check the claims and locks they see from each other.
 */
#include <gtest/gtest.h>

#include "ReportStoreTestSupport.h"
#include "common/Errors.h"
#include "db/Statement.h"

namespace ovidat::reports {
namespace {

using test::at;
using test::kUnitA;
using test::kUnitB;
using test::sqlDate;

class ReportStoreTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    test::StoreStation w{database.connect()};

    void SetUp() override
    {
        w.seed();
        w.open();
    }

    // Captures by value, so the unit string outlives this call while the callback stays set for
    // later dialogs.
    void choose(const std::string& unit, std::int64_t idRef = -1)
    {
        w.windows.onDialog = [=](const NewReportRequest&) {
            return NewReportChoice{unit, test::kPeriod, idRef, false};
        };
    }
};

TEST_F(ReportStoreTest, ListShowsTheNewestVersionOfEachReportOfTheTemplate)
{
    // Report 3 lies under template 20, so only reports 1 and 2 are listed. Report 1 is listed with
    // its newer at(5) version and state 3.
    w.addReport(1, at(1));
    w.addReport(1, at(5), 3);
    w.addReport(2, at(2), 0, 44, kUnitB);
    w.addReport(3, at(3), 0, -1, kUnitA, 20);
    w.store.RefreshReportList(false);
    ASSERT_EQ(w.store.reports().size(), 2U);
    // The list order is not fixed here, so this picks report 1 whichever row holds it.
    const auto& first = w.store.reports()[0].ID_RPTI == 1 ? w.store.reports()[0] : w.store.reports()[1];
    EXPECT_EQ(first.DATE_RPTI, at(5));
    EXPECT_EQ(first.STATE, 3);
    EXPECT_EQ(first.NAME, "Завод");
    ASSERT_TRUE(w.store.locateReport(1));
    w.store.RefreshHistoryReport(false);
    ASSERT_EQ(w.store.history().size(), 2U);
    // The history holds both versions of report 1 with the newest first.
    EXPECT_EQ(w.store.history()[0].DATE_RPTI, at(5));
}

TEST_F(ReportStoreTest, UniquenessLooksAtAllFourAttributes)
{
    // One report under unit A, position 44, kPeriod and kTemplate. Changing any one of these four
    // attributes makes the next check unique.
    w.addReport(1, at(1), 0, 44);
    EXPECT_FALSE(w.store.IsUniqueReport(kUnitA, true, 44, test::kPeriod, test::kTemplate));
    // Every expected message text here carries two trailing blanks.
    EXPECT_EQ(w.station.lastMessage(), std::string(kMsgNotUnique) + "  ");
    EXPECT_TRUE(w.store.IsUniqueReport(kUnitA, true, 45, test::kPeriod, test::kTemplate));
    EXPECT_TRUE(w.store.IsUniqueReport(kUnitB, true, 44, test::kPeriod, test::kTemplate));
    EXPECT_TRUE(w.store.IsUniqueReport(kUnitA, true, 44, test::kPeriod + 1, test::kTemplate));
    EXPECT_TRUE(w.store.IsUniqueReport(kUnitA, true, 44, test::kPeriod, 20));
    // Template 20 comes from the seeded data, while 21 does not exist.
    EXPECT_TRUE(w.store.IsTemplateExists(20));
    EXPECT_FALSE(w.store.IsTemplateExists(21));
}

TEST_F(ReportStoreTest, NewReportSavedTwiceIsOneVersionWithTheLaterDate)
{
    choose(kUnitB);
    w.windows.onEditor = [&](const EditorRequest& request) {
        EXPECT_FALSE(request.readOnly);
        EXPECT_EQ(request.caption, kCaptionEditReport);
        // Both saves happen in one editor session. The second replaces the first rather than
        // adding a version, and its date at(101) becomes the version date.
        EXPECT_TRUE(w.store.SaveCurrentReport("<first/>"));
        EXPECT_TRUE(w.store.SaveCurrentReport("<second/>"));
        return true;
    };
    ASSERT_TRUE(w.store.CreateReport(false));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 1);
    // The NEWREPORTHEADER claim taken for the new report is gone once CreateReport returns.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM NEWREPORTHEADER"), 0);
    EXPECT_EQ(w.station.text("SELECT XML FROM REPORTS"), "<second/>");
    ASSERT_NE(w.store.currentReport(), nullptr);
    EXPECT_EQ(w.store.currentReport()->CODE_ESN, kUnitB);
    EXPECT_EQ(w.store.currentReport()->ID_P, test::kPeriod);
    EXPECT_EQ(w.store.currentReport()->DATE_RPTI, at(101));
    EXPECT_EQ(w.windows.dialogRuns.at(0).ID_FT, test::kTemplate);
    EXPECT_TRUE(w.windows.dialogRuns.at(0).offerLoad);
}

// "Создать на подобие" copies the report focused when the command started, although the
// list is read again (here it holds a newer version of that report and the report now
// standing where the source stood is another one) before the copy is made.
TEST_F(ReportStoreTest, CopyKeepsItsSourceWhenTheListIsReadAgain)
{
    // The dialog below adds a newer version of report 1. The copy must still come from the at(1)
    // version that was focused, whose XML is "xml 1".
    w.addReport(1, at(1));
    w.addReport(2, at(2), 0, 44);
    w.addReport(3, at(3), 0, 45);
    w.store.RefreshReportList(false);
    ASSERT_TRUE(w.store.locateReport(1));
    w.windows.onDialog = [&](const NewReportRequest& request) {
        EXPECT_EQ(request.CODE_ESN, kUnitA);
        w.addReport(1, at(4));  // a newer version of the source: the list grows and reorders
        return NewReportChoice{kUnitB, test::kPeriod, -1, false};
    };
    w.windows.onEditor = [&](const EditorRequest& request) {
        EXPECT_EQ(request.creationType, otCopy);
        EXPECT_EQ(request.reportXml, "xml 1");
        EXPECT_NE(w.store.copySource(), nullptr);
        EXPECT_EQ(w.store.copySource()->ID_RPTI, 1);
        return false;
    };
    // Returns true because the editor ran, even though the editor itself returned false.
    EXPECT_TRUE(w.store.CreateReport(true));  // the editor ran
    ASSERT_EQ(w.windows.editorRuns.size(), 1U);
    // The copy source is cleared once the command ends.
    EXPECT_EQ(w.store.copySource(), nullptr);
}

// A save is one unit: when a later step fails (a comment longer than the column), the new
// document is not left pending either, and the header stays the one edited.
TEST_F(ReportStoreTest, AFailingSaveWritesNothing)
{
    w.addReport(1, at(1));
    w.store.RefreshReportList(false);
    // The error handler may raise the translated error instead of showing it: either way
    // the save failed.
    const auto save = [&](const std::string& xml, const ReportStore::SaveFields& fields) {
        try {
            return w.store.SaveCurrentReport(xml, fields);
        } catch (const Error&) {
            return false;
        }
    };
    w.windows.onEditor = [&](const EditorRequest&) {
        EXPECT_TRUE(save("<first/>", ReportStore::SaveFields{"первый", 1, std::nullopt}));
        const auto before = *w.store.currentHeader();
        // A 5000-character comment overflows the column, so this save fails. The header keeps the
        // date and STATUS of the first save.
        EXPECT_FALSE(save("<second/>", ReportStore::SaveFields{std::string(5000, 'x'), 0, std::nullopt}));
        EXPECT_EQ(w.store.currentHeader()->DATE_RPTI, before.DATE_RPTI);
        EXPECT_EQ(w.store.currentHeader()->STATUS, 1);
        // The same failure with -1 in the third SaveFields field also leaves the header untouched.
        EXPECT_FALSE(save("<copy/>", ReportStore::SaveFields{std::string(5000, 'x'), 0, -1}));
        EXPECT_EQ(w.store.currentHeader()->DATE_RPTI, before.DATE_RPTI);
        return true;
    };
    ASSERT_TRUE(w.store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1)) << w.station.lastMessage();
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 1);
    // Only the first save reached the table, with its XML, comment and STATUS 1.
    EXPECT_EQ(w.station.text("SELECT XML FROM REPORTS"), "<first/>");
    EXPECT_EQ(w.station.text("SELECT COMMENT_RPTI FROM REPORTS"), "первый");
    EXPECT_EQ(w.count("SELECT STATUS FROM REPORTS"), 1);
}

TEST_F(ReportStoreTest, SavingAVersionKeepsItsCoordinationRows)
{
    w.addReport(1, at(1));
    w.station.execute("INSERT INTO COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER, STATUS) VALUES (1, " + sqlDate(at(1)) +
                      ", 0, 1)");
    w.store.RefreshReportList(false);
    w.windows.onEditor = [&](const EditorRequest& request) {
        EXPECT_EQ(request.reportXml, "xml 1");
        return w.store.SaveCurrentReport("<saved/>");
    };
    ASSERT_TRUE(w.store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 1);
    // The coordination row follows the saved version to its new date at(100), and no second report
    // row appears.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM COORDINATIONS WHERE DATE_RPTI = " + sqlDate(at(100))), 1);
}

TEST_F(ReportStoreTest, NoUnitNoDialog)
{
    // Leaves only the row 'Все ОКПО', so no unit can be chosen. CreateReport refuses before the
    // dialog ever opens.
    w.station.execute("DELETE FROM ESN_LIST WHERE CODE_ESN <> 'Все ОКПО'");
    EXPECT_FALSE(w.store.CreateReport(false));
    EXPECT_EQ(w.station.lastMessage(), std::string(kMsgNoUnits) + "  ");
    EXPECT_TRUE(w.windows.dialogRuns.empty());
}

TEST_F(ReportStoreTest, StaleListRefusesEditing)
{
    w.addReport(1, at(1));
    w.store.RefreshReportList(false);
    // The stored state no longer matches the state in the list read above.
    w.station.execute("UPDATE REPORTS SET STATE = 3");
    EXPECT_FALSE(w.store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1));
    EXPECT_EQ(w.station.lastMessage(), std::string(kMsgStateChanged) + "  ");
    EXPECT_TRUE(w.windows.editorRuns.empty());
    // Reading the list again brings it up to date, so editing is allowed.
    w.store.RefreshReportList(true);
    EXPECT_TRUE(w.store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1));
}

TEST_F(ReportStoreTest, DeletingOneVersionOrAllOfThem)
{
    w.addReport(1, at(1));
    w.addReport(1, at(2));
    w.addReport(1, at(3));
    w.station.execute("INSERT INTO COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER) VALUES (1, " + sqlDate(at(3)) + ", 0)");
    w.store.RefreshReportList(false);

    // Every DeleteReport call asks a question, so an answer is set before each one.
    w.station.ui.setNextAnswer(platform::Answer::No);
    // Answering No deletes nothing.
    EXPECT_FALSE(w.store.DeleteReport(at(2), 1));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 3);

    w.station.ui.setNextAnswer(platform::Answer::Yes);
    EXPECT_TRUE(w.store.DeleteReport(at(2), 1));
    EXPECT_EQ(w.station.ui.questions().back().text, std::string(kAskDeleteVersion) + "  ");
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 2);

    w.station.ui.setNextAnswer(platform::Answer::Yes);
    // The version at(2) is already gone, so the second delete fails with kMsgRecordNotFound.
    EXPECT_FALSE(w.store.DeleteReport(at(2), 1));  // already gone
    EXPECT_EQ(w.station.lastMessage(), std::string(access::kMsgRecordNotFound) + "  ");

    w.station.ui.setNextAnswer(platform::Answer::Yes);
    // An empty DbTimestamp means all versions. The coordination row of at(3) goes with them.
    EXPECT_TRUE(w.store.DeleteReport(db::DbTimestamp{}, 1));
    EXPECT_EQ(w.station.ui.questions().back().text, std::string(kAskDeleteAllVersions) + "  ");
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 0);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM COORDINATIONS"), 0);
}

TEST_F(ReportStoreTest, DeletingASentReportWarnsFirst)
{
    w.addReport(1, at(1), 3);
    w.store.RefreshReportList(false);
    w.station.ui.setNextAnswer(platform::Answer::Yes);
    EXPECT_TRUE(w.store.DeleteReport(db::DbTimestamp{}, 1));
    // A report in state 3 draws kWarnDeleteSent as the first message before it is deleted.
    EXPECT_EQ(w.station.messageTexts().at(0), std::string(kWarnDeleteSent) + "  ");
}

TEST_F(ReportStoreTest, MovingToAnotherDetailingPosition)
{
    // State 0: the report moves (old version gone, new report id); state 2: a new report beside it.
    for (const int state : {0, 2}) {
        w.station.execute("DELETE FROM REPORTS");
        w.addReport(1000, at(1), state, 44);
        // OpenReportVersion and CopyReport run inside this write transaction, and commitWrite ends
        // it.
        auto& write = w.station.context().WriteTransaction;
        write.start();
        w.store.OpenReportVersion(at(1), 1000);
        w.store.CopyReport(45);
        w.store.commitWrite();
        EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS WHERE ID_REF = 45 AND ID_RPTI <> 1000 AND STATE = 0"), 1);
        // In state 0 the old report 1000 disappears. In state 2 it stays beside the new one at
        // position 45.
        EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS WHERE ID_RPTI = 1000"), state == 0 ? 0 : 1) << state;
    }
}

TEST_F(ReportStoreTest, DuplicateCopiesDecisionsWithoutComments)
{
    w.addReport(1, at(1), 2);
    w.station.execute("INSERT INTO COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER, STATUS, ANNOTATION) VALUES (1, " +
                      sqlDate(at(1)) + ", 0, 1, 'да')");
    db::DbTimestamp version = at(1);
    ASSERT_TRUE(w.store.DuplicateCurrentReport(version, 1));
    // The passed version is set to the date of the duplicate.
    EXPECT_EQ(version, at(100));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS WHERE ID_RPTI = 1 AND STATE = 0 AND XML = 'xml 1'"), 1);
    // The decision STATUS 1 is copied to the new version, but the annotation 'да' is not.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM COORDINATIONS WHERE STATUS = 1 AND ANNOTATION IS NULL AND DATE_RPTI = " +
                      sqlDate(at(100))),
              1);
}

TEST_F(ReportStoreTest, FailuresMidwayLeaveTheDataUnchanged)
{
    w.addReport(1, at(1), 2, 44);
    w.station.execute("INSERT INTO COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER, STATUS) VALUES (1, " + sqlDate(at(1)) +
                      ", 0, 1)");
    w.station.execute("CREATE EXCEPTION E_TEST 'сбой'");
    // The copy of the decisions fails after the new version was inserted.
    w.station.execute("CREATE TRIGGER T_FAIL FOR COORDINATIONS BEFORE INSERT AS BEGIN EXCEPTION E_TEST; END");
    // An engine error without a text of its own goes on to the application's general display.
    db::DbTimestamp version = at(1);
    // The duplicate's row is inserted before the failing coordination insert. Afterwards the row
    // count, the caller's version and the closed write transaction show that nothing was kept.
    EXPECT_THROW(w.store.DuplicateCurrentReport(version, 1), Error);
    EXPECT_EQ(version, at(1));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 1);
    EXPECT_FALSE(w.station.context().WriteTransaction.isActive());

    // Deleting all versions fails at the cascade.
    w.station.execute("CREATE TRIGGER T_FAIL_DELETE FOR COORDINATIONS BEFORE DELETE AS BEGIN EXCEPTION E_TEST; END");
    w.store.RefreshReportList(false);
    w.station.ui.setNextAnswer(platform::Answer::Yes);
    // The cascade to COORDINATIONS fails, so neither the report nor its coordination row is
    // removed.
    EXPECT_THROW(w.store.DeleteReport(db::DbTimestamp{}, 1), Error);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 1);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM COORDINATIONS"), 1);
    EXPECT_FALSE(w.station.context().WriteTransaction.isActive());
}

TEST_F(ReportStoreTest, FieldsOfOneVersion)
{
    w.addReport(1, at(1));
    // The lowercase column name "status" is accepted, and STATUS 1 is what IsReportChecked reads
    // as checked.
    w.store.SetReportField("status", std::int64_t{1}, at(1), 1);
    EXPECT_TRUE(w.store.IsReportChecked(at(1), 1));
    w.store.SetReportField("COMMENT_RPTI", std::string("примечание"), at(1), 1);
    EXPECT_EQ(w.store.GetReportField("COMMENT_RPTI", at(1), 1), "примечание");
    EXPECT_EQ(w.store.GetReportState(at(1), 1), 0);
    // A version that does not exist gives state -1.
    EXPECT_EQ(w.store.GetReportState(at(2), 1), -1);
    // A column name never becomes part of the statement unless it is one of the table's.
    EXPECT_EQ(w.store.GetReportField("STATE FROM RDB$DATABASE --", at(1), 1), std::nullopt);
    EXPECT_FALSE(w.station.lastMessage().empty());
    EXPECT_FALSE(w.station.context().WriteTransaction.isActive());
}

TEST_F(ReportStoreTest, InvalidDetailingPositionMustBeChosenAnew)
{
    // A detailing list in which position 44 is reported NotFound and every other position is
    // Valid.
    struct Detailing : ITemplateDetailing {
        bool HasDetailingList() override { return true; }
        DetailingValidity CheckDetailingPosition(std::int64_t idRef) override
        {
            return idRef == 44 ? DetailingValidity::NotFound : DetailingValidity::Valid;
        }
    } detailing;
    w.store.setTemplateDetailing(&detailing);
    w.addReport(1, at(1), 0, 44);
    w.store.RefreshReportList(false);
    w.station.ui.setNextAnswer(platform::Answer::No);
    // Answering No to the question about re-choosing the position ends the edit before the editor
    // runs.
    EXPECT_FALSE(w.store.EditReport(kUnitA, 44, test::kPeriod, at(1), 1));
    EXPECT_NE(w.station.ui.questions().back().text.find("позиция не найдена в справочнике.\r\nИзменить"),
              std::string::npos);
    EXPECT_TRUE(w.windows.editorRuns.empty());

    w.station.ui.setNextAnswer(platform::Answer::Yes);
    choose(kUnitA, 46);
    // Answering Yes reopens the dialog for the position alone. The editor then gets the position
    // 46 that was chosen.
    EXPECT_TRUE(w.store.EditReport(kUnitA, 44, test::kPeriod, at(1), 1));
    EXPECT_TRUE(w.windows.dialogRuns.back().detailingOnly);
    EXPECT_EQ(w.windows.editorRuns.back().ID_REF, 46);
}

TEST_F(ReportStoreTest, AFailingEditorLeavesNoClaimAndKeepsWhatWasSaved)
{
    choose(kUnitA);
    // The editor throws before any save. The error text becomes the message, and nothing is stored
    // or claimed.
    w.windows.onEditor = [](const EditorRequest&) -> bool { throw Error("сбой редактора"); };
    EXPECT_FALSE(w.store.CreateReport(false));
    EXPECT_EQ(w.station.lastMessage(), "сбой редактора  ");
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 0);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM NEWREPORTHEADER"), 0);
    EXPECT_FALSE(w.station.context().WriteTransaction.isActive());

    w.windows.onEditor = [&](const EditorRequest&) -> bool {
        w.store.SaveCurrentReport("<saved/>");
        throw Error("сбой редактора");
    };
    // Here the save comes before the throw. It stays in REPORTS, while the claim is still removed.
    EXPECT_FALSE(w.store.CreateReport(false));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 1);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM NEWREPORTHEADER"), 0);
    EXPECT_TRUE(w.store.IsUniqueReport(kUnitB, false, -1, test::kPeriod, test::kTemplate));
}

TEST_F(ReportStoreTest, DeletingATemplateTakesItsReportsAlong)
{
    w.addReport(1, at(1));
    w.station.execute("INSERT INTO COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER) VALUES (1, " + sqlDate(at(1)) + ", 0)");
    // There is no template with id -1, so nothing is deleted.
    EXPECT_FALSE(w.store.DeleteFTById(-1));
    EXPECT_TRUE(w.store.DeleteFTById(test::kTemplate));
    // Deleting template 10 removes its row, its reports and their coordination rows.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT = 10"), 0);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS"), 0);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM COORDINATIONS"), 0);
    // The template is already gone, so a second delete fails with kMsgRecordNotFound.
    EXPECT_FALSE(w.store.DeleteFTById(test::kTemplate));
    EXPECT_EQ(w.station.lastMessage(), std::string(access::kMsgRecordNotFound) + "  ");
}

TEST_F(ReportStoreTest, PersonalModePlacesNoClaimAndAcceptsARejectedReportReset)
{
    w.station.session.FIsPersonalMode = true;
    w.addReport(1, at(1), 5);
    w.store.RefreshReportList(false);
    // The list still holds state 5, while the table now holds 0.
    w.station.execute("UPDATE REPORTS SET STATE = 0");
    // With personal mode on and true passed, the change from 5 to 0 is not reported. With personal
    // mode off and false passed, it is.
    EXPECT_FALSE(w.store.IsReportStateChange(true, at(1), 1));
    w.station.session.FIsPersonalMode = false;
    EXPECT_TRUE(w.store.IsReportStateChange(false, at(1), 1));

    w.station.session.FIsPersonalMode = true;
    auto& write = w.station.context().WriteTransaction;
    write.start();
    // In personal mode the lock succeeds without writing a NEWREPORTHEADER claim.
    EXPECT_TRUE(w.store.LockReport(kUnitA, -1, test::kPeriod, test::kTemplate));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM NEWREPORTHEADER"), 0);
    w.store.commitWrite();
}

// Two workstations on the server.
class ReportStoreServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipped tests never construct the optional members, so no connection is made without a
        // server.
        if (!test::ServerSchemaDatabase::serverAvailable()) GTEST_SKIP() << "no test server";
        database.emplace();
        first.emplace(database->connect());
        second.emplace(database->connect());
        first->seed();
        first->open();
        second->open();
    }
    // Declared before both stations, so it is destroyed after them.
    std::optional<test::ServerAccessDatabase> database;
    std::optional<test::StoreStation> first;
    std::optional<test::StoreStation> second;
};

TEST_F(ReportStoreServerTest, SecondWorkstationCreatingTheSameReportIsRefused)
{
    for (auto* w : {&*first, &*second}) {
        w->windows.onDialog = [](const NewReportRequest&) { return NewReportChoice{kUnitA, test::kPeriod, -1, false}; };
    }
    first->windows.onEditor = [&](const EditorRequest&) {
        // Runs while the first station's editor is open. The first station's claim makes the
        // second station's CreateReport for the same attributes fail before its editor opens.
        EXPECT_FALSE(second->store.CreateReport(false));
        EXPECT_EQ(second->station.lastMessage(),
                  "Отчет с указанными атрибутами в данный момент создается другим пользователем  ");
        EXPECT_TRUE(second->windows.editorRuns.empty());
        return first->store.SaveCurrentReport("<r/>");
    };
    ASSERT_TRUE(first->store.CreateReport(false));
    EXPECT_EQ(first->count("SELECT COUNT(*) FROM REPORTS"), 1);
    // Once the first station saves and its editor closes, one report remains and no claim is left
    // behind.
    EXPECT_EQ(first->count("SELECT COUNT(*) FROM NEWREPORTHEADER"), 0);
}

TEST_F(ReportStoreServerTest, ClosingAnEditorElsewhereKeepsTheClaimOfAReportBeingCreated)
{
    first->addReport(1, at(1), 0, -1, kUnitB);
    second->store.RefreshReportList(false);
    first->windows.onDialog = [](const NewReportRequest&) { return NewReportChoice{kUnitA, test::kPeriod, -1, false}; };
    second->windows.onDialog = first->windows.onDialog;
    first->windows.onEditor = [&](const EditorRequest&) {
        // The second station opens and closes its own editor on another report, and the first
        // station's claim still holds.
        EXPECT_TRUE(second->store.EditReport(kUnitB, -1, test::kPeriod, at(1), 1));
        EXPECT_FALSE(second->store.CreateReport(false));
        EXPECT_EQ(second->station.lastMessage(),
                  "Отчет с указанными атрибутами в данный момент создается другим пользователем  ");
        return false;
    };
    ASSERT_TRUE(first->store.CreateReport(false));
    EXPECT_EQ(second->windows.editorRuns.size(), 1U);
}

TEST_F(ReportStoreServerTest, ReportEditedElsewhereOpensReadOnlyOrNotAtAll)
{
    first->addReport(1, at(1));
    first->store.RefreshReportList(false);
    second->store.RefreshReportList(false);
    first->windows.onEditor = [&](const EditorRequest&) {
        second->station.ui.setNextAnswer(platform::Answer::No);
        // The first station is editing this report. The second station is asked whether to open it
        // read-only, and a No opens nothing and leaves no write transaction.
        EXPECT_FALSE(second->store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1));
        EXPECT_EQ(second->station.ui.questions().back().text, std::string(kAskOpenReadOnly) + "  ");
        EXPECT_TRUE(second->windows.editorRuns.empty());
        EXPECT_FALSE(second->station.context().WriteTransaction.isActive());

        second->station.ui.setNextAnswer(platform::Answer::Yes);
        EXPECT_TRUE(second->store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1));
        EXPECT_TRUE(second->windows.editorRuns.at(0).readOnly);
        EXPECT_EQ(second->windows.editorRuns.at(0).caption, kCaptionViewReport);

        second->station.ui.setNextAnswer(platform::Answer::Yes);
        // Deleting the report fails with kMsgReportLocked while the first station still holds it.
        EXPECT_FALSE(second->store.DeleteReport(db::DbTimestamp{}, 1));
        EXPECT_EQ(second->station.lastMessage(), std::string(kMsgReportLocked) + "  ");
        return false;
    };
    ASSERT_TRUE(first->store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1));
    EXPECT_EQ(first->count("SELECT COUNT(*) FROM REPORTS"), 1);
}

TEST_F(ReportStoreServerTest, TemplateWithAReportInUseCannotBeDeleted)
{
    first->addReport(1, at(1));
    first->store.RefreshReportList(false);
    first->windows.onEditor = [&](const EditorRequest&) {
        // While the first station's editor holds one of its reports, the template cannot be
        // deleted.
        EXPECT_FALSE(second->store.DeleteFTById(test::kTemplate));
        EXPECT_EQ(second->station.lastMessage(), std::string(kMsgTemplateLocked) + "  ");
        return false;
    };
    ASSERT_TRUE(first->store.EditReport(kUnitA, -1, test::kPeriod, at(1), 1));
    EXPECT_EQ(first->count("SELECT COUNT(*) FROM REPORTS"), 1);
    // After that editor closes, the same deletion succeeds.
    EXPECT_TRUE(second->store.DeleteFTById(test::kTemplate));
}

}  // namespace
}  // namespace ovidat::reports
