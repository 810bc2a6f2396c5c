/*
 * Drives ReportEditorSession end to end against a seeded test database. Each test sets inEditor
 * and then opens a report through the store. The store's editor hook builds a session, runs
 * inEditor inside it and returns whether the report changed. The stored template carries three
 * control formulas on row 100, so the cells written with setCell decide which checks pass. The
 * tests cover saving and reopening, refused saves, rights at save time, new versions for reports
 * past state 0, close questions, autosave, control runs and their status, bus events, and the
 * mandatory check used by state changes.
 */
#include <gtest/gtest.h>

#include "SettingsEnvironment.h"
#include "ReportStoreTestSupport.h"
#include "controls/FormulaCompiler.h"
#include "controls/MandatoryControl.h"
#include "db/Statement.h"
#include "reports/ReportDescription.h"
#include "workflow/ReportStates.h"
#include "workflow/editor/ReportChecksFactory.h"
#include "workflow/editor/ReportEditorSession.h"
#include "workflow/editor/ResponsiblePersonFile.h"

namespace ovidat::workflow {
namespace {

using test::kUnitA;

// These identifiers must match the rows, graphs, unit and positions of the control template in the
// test data.
constexpr std::int64_t kSamplePeriod = 20241;  // "I квартал 2024" of the control template
constexpr std::int64_t kRow100 = 7501;
constexpr std::int64_t kG1 = 7401;
constexpr std::int64_t kG2 = 7402;
constexpr std::int64_t kRubles = 71;
constexpr std::int64_t kRegion01 = 7901;  // a detailing position of the template

// Level 0: G1 >= G2 in row 100; level 1: G1 > 0; level 2: G2 > 100.
constexpr const char* kFormulas = R"(
formula 1 order 1 level 0 cell { comment "Графа 1 не меньше графы 2"; check T1.R100.G1 >= T1.R100.G2; }
formula 2 order 2 level 1 cell { check T1.R100.G1 > 0; }
formula 3 order 3 level 2 cell { check T1.R100.G2 > 100; }
)";

// The single responsible person that every valid save uses and that the stored lists are compared
// with.
const reports::ResponsiblePerson kPerson{"Иванова И. И.", "Бухгалтерия", "+375 17 200-00-00", "i@x.by"};

// Loads the bare control template and returns its text with the three formulas compiled into it;
// SetUp stores this text in template 10.
std::string templateText()
{
    const auto bare = templates::TemplateDocument::load(ovidat::test::testDataFolder() / "controls" / "template.xml");
    const controls::FormulaCompiler compiler(bare);
    return controls::FormulaCompiler::withFormulas(bare, compiler.compile(kFormulas)).toString();
}

// Maps a template row identifier to the report's own row identifier by a linear scan; returns -1
// when the report has no such row.
std::int64_t fixedRow(ReportEditorSession& session, std::int64_t idDrow)
{
    const reports::RowsTable& rows = session.data().datasets().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].ID_DROW == idDrow) return rows[i].ID_ROWRPT;
    }
    return -1;
}

// The value is written in row 100 in rubles, then the session is told that the data changed and is
// marked modified, as an edit in the editor would do; later checks of Modified and status depend
// on both calls.
void setCell(ReportEditorSession& session, std::int64_t idDgp, const std::string& value)
{
    session.data().SetValueGraphCell("", value, kRubles, idDgp, fixedRow(session, kRow100));
    session.DataModified();
    session.setModified();
}

std::string cell(ReportEditorSession& session, std::int64_t idDgp)
{
    return session.data().GetValueGraphCellAsString(kRubles, idDgp, fixedRow(session, kRow100));
}

// Makes a report savable with a comment and one person, added in the dataset's order: Append, fill
// the buffer, then Post.
void fillValid(ReportEditorSession& session, const std::string& comment = "Первичные данные")
{
    session.setComment(comment);
    session.persons().CreateEmptyDS();
    session.persons().Append();
    session.persons().buffer() = kPerson;
    session.persons().Post();
}

class ReportEditorSessionTest : public ::testing::Test {
protected:
    ovidat::test::SettingsEnvironment environment;
    ovidat::test::AccessDatabase database;
    // Declared after database, so it is constructed on a connection that already exists.
    ovidat::test::StoreStation w{database.connect()};
    platform::TEventSubscriber bus;
    // Each test sets this before opening a report; it runs while the session is alive, and when
    // empty the editor just opens and closes.
    std::function<void(ReportEditorSession&)> inEditor;

    void SetUp() override
    {
        // The seed runs first; template 10's XML is then replaced in its own committed write
        // transaction before open(), so the store loads the template with the formulas.
        w.seed();
        db::Transaction write(w.station.connection(), db::kWriteTransactionParams);
        write.start();
        db::Statement update(write, "UPDATE FORM_TEMPLATE SET XML = :XML WHERE ID_FT = 10");
        update.setBlob("XML", templateText());
        update.execute();
        write.commit();
        w.open();
        w.station.context().session.FIdPeriod = kSamplePeriod;
        // Every editor request builds a fresh session from the stored template, and the hook
        // returns FChangedReport as its result.
        w.windows.onEditor = [this](const reports::EditorRequest& request) {
            ReportEditorSession session(w.store, LoadStoredTemplate(w.store, test::kTemplate), bus);
            session.BuildReport(request);
            if (inEditor) inEditor(session);
            return session.FChangedReport();
        };
    }

    // Opens an empty new report for unit A, with reference -1 and an empty timestamp.
    bool openNew() { return w.store.OpenReport(false, kUnitA, reports::otEmpty, -1, db::DbTimestamp{}, -1); }
    bool openListed(bool readOnly = false)
    {
        const reports::ReportVersionRow row = *w.store.currentReport();
        // A read-only open goes through ViewReport with the whole row; an editable one goes
        // through EditReport with the row's keys.
        return readOnly ? w.store.ViewReport(row)
                        : w.store.EditReport(row.CODE_ESN, row.ID_REF, row.ID_P, row.DATE_RPTI, row.ID_RPTI);
    }
    // A saved report with 12.5 in row 100, graph 2.
    void saveFirstReport(std::int64_t idRef = -1)
    {
        // An ASSERT inside the lambda returns only from the lambda, so a failed save is reported
        // while the open still finishes.
        inEditor = [](ReportEditorSession& s) {
            setCell(s, kG2, "12.5");
            fillValid(s);
            ASSERT_TRUE(s.SaveReport(true));
        };
        ASSERT_TRUE(w.store.OpenReport(false, kUnitA, reports::otEmpty, idRef, db::DbTimestamp{}, -1));
        // Cleared so that later opens do not edit and save again.
        inEditor = nullptr;
    }
    std::int64_t versions() { return w.count("SELECT COUNT(*) FROM REPORTS"); }
    std::string lastMessage() { return w.station.lastMessage(); }
};

TEST_F(ReportEditorSessionTest, NewReportIsSavedAndReopensWithTheSameContent)
{
    inEditor = [](ReportEditorSession& s) {
        EXPECT_EQ(s.title(), "Отчет по форме «7-контроль» за I квартал 2024");
        EXPECT_EQ(s.caption(), reports::kCaptionEditReport);
        EXPECT_TRUE(s.isNew());
        EXPECT_FALSE(s.Modified());
        // Building adds the fixed rows the template defines, so row 100 exists even in an empty
        // report.
        EXPECT_NE(fixedRow(s, kRow100), -1);  // missing fixed rows were added
        setCell(s, kG2, "12.5");
        fillValid(s);
        EXPECT_TRUE(s.Modified());
        ASSERT_TRUE(s.SaveReport(true));
        EXPECT_FALSE(s.Modified());
        EXPECT_FALSE(s.isNew());
    };
    ASSERT_TRUE(openNew());
    EXPECT_EQ(versions(), 1);
    EXPECT_EQ(w.station.text("SELECT COMMENT_RPTI FROM REPORTS"), "Первичные данные");
    // The saved new report leaves no row behind in NEWREPORTHEADER.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM NEWREPORTHEADER"), 0);
    // Saving also writes the person list into the unit's responsible-person file.
    EXPECT_EQ(ResponsiblePersonFile::Load(kUnitA), std::vector<reports::ResponsiblePerson>{kPerson});

    bool reopened = false;
    inEditor = [&reopened](ReportEditorSession& s) {
        reopened = true;
        EXPECT_EQ(cell(s, kG2), "12.5");
        EXPECT_EQ(s.comment(), "Первичные данные");
        EXPECT_EQ(s.persons().records(), std::vector<reports::ResponsiblePerson>{kPerson});
        EXPECT_FALSE(s.FIsNeedCopyReport());
        EXPECT_FALSE(s.Modified());
    };
    ASSERT_TRUE(openListed());
    EXPECT_TRUE(reopened);

    // The next new report of the unit starts with the remembered person.
    inEditor = [](ReportEditorSession& s) {
        EXPECT_EQ(s.persons().records(), std::vector<reports::ResponsiblePerson>{kPerson});
    };
    w.station.context().session.FIdPeriod = 99;
    openNew();
}

struct Refusal {
    const char* name;
    std::function<void(ReportEditorSession&)> prepare;
    std::string message;
    EditorTab tab;
};

TEST_F(ReportEditorSessionTest, RefusedSavesShowTheirTabAndWriteNothing)
{
    const Refusal refusals[] = {
        {"empty comment", [](ReportEditorSession& s) { fillValid(s, " \r\n "); }, reports::kCommentMissing, EditorTab::Comment},
        {"two persons",
         [](ReportEditorSession& s) {
             fillValid(s);
             s.persons().Append();
             s.persons().buffer() = kPerson;
             s.persons().Post();
         },
         kMsgOnePersonOnly, EditorTab::Persons},
        {"no person", [](ReportEditorSession& s) { s.setComment("Комментарий"); }, reports::kResponsiblePersonMissing,
         EditorTab::Persons},
        {"person without phone",
         [](ReportEditorSession& s) {
             fillValid(s);
             s.persons().Edit();
             // The record is left in edit mode without Post, and the save still reports the
             // missing phone.
             s.persons().buffer().PHONE.clear();
         },
         "Поле \"Телефон\" обязательно для заполнения.", EditorTab::Persons},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        inEditor = [&refusal, this](ReportEditorSession& s) {
            // The cell change makes every case a modified report, so each refusal comes from the
            // checks, not from having nothing to save.
            setCell(s, kG1, "3");
            refusal.prepare(s);
            EXPECT_FALSE(s.SaveReport(true));
            EXPECT_EQ(s.refusedTab(), refusal.tab);
            EXPECT_FALSE(s.FChangedReport());
            EXPECT_EQ(lastMessage(), platform::messageBoxText(refusal.message));
        };
        openNew();
        // Nothing is stored after any of the refused saves.
        EXPECT_EQ(versions(), 0);
    }
}

TEST_F(ReportEditorSessionTest, SavingNeedsTheRightAtTheTimeOfSaving)
{
    saveFirstReport();
    inEditor = [this](ReportEditorSession& s) {
        // The right is removed after the editor has opened, so the refusal shows that SaveReport
        // checks rights when it saves.
        w.station.execute("DELETE FROM USERRIGHTS WHERE ID_FUNCTION = 5");
        s.setComment("Новый комментарий");
        EXPECT_FALSE(s.SaveReport(true));
        EXPECT_EQ(lastMessage(), platform::messageBoxText(access::kMsgNoRights));
        // Answering No to the close question discards the change, so the stored comment stays the
        // same.
        w.station.ui.setNextAnswer(platform::Answer::No);
        EXPECT_TRUE(s.CloseQuery());
    };
    openListed();
    EXPECT_EQ(w.station.text("SELECT COMMENT_RPTI FROM REPORTS"), "Первичные данные");

    // A read-only editor never saves and never asks.
    inEditor = [](ReportEditorSession& s) {
        s.setComment("Новый комментарий");
        // In a read-only editor, setComment does not mark the report modified.
        EXPECT_FALSE(s.Modified());
        EXPECT_FALSE(s.SaveReport(true));
        EXPECT_TRUE(s.CloseQuery());
    };
    openListed(true);
}

TEST_F(ReportEditorSessionTest, ReportOutsideStateZeroIsSavedAsANewVersion)
{
    saveFirstReport();
    // Moves the saved report past state 0, then refreshes the list so the next editor sees that
    // state.
    w.station.execute("UPDATE REPORTS SET STATE = 2");
    w.store.RefreshReportList(false);
    inEditor = [](ReportEditorSession& s) {
        EXPECT_TRUE(s.FIsNeedCopyReport());
        setCell(s, kG1, "40");
        s.setComment("Исправленный");
        ASSERT_TRUE(s.SaveReport(true));
        EXPECT_FALSE(s.FIsNeedCopyReport());
        // A second save updates the new version instead of copying again.
        s.setComment("Исправленный дважды");
        ASSERT_TRUE(s.SaveReport(true));
    };
    ASSERT_TRUE(openListed());
    EXPECT_EQ(versions(), 2);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS WHERE STATE = 2 AND COMMENT_RPTI = 'Первичные данные'"), 1);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM REPORTS WHERE STATE = 0 AND COMMENT_RPTI = 'Исправленный дважды'"), 1);
    // Both versions share one ID_RPTI: the copy is a new version of the same report, not a new
    // report.
    EXPECT_EQ(w.count("SELECT COUNT(DISTINCT ID_RPTI) FROM REPORTS"), 1);
}

TEST_F(ReportEditorSessionTest, ClosingAsksOnlyAboutUnsavedChanges)
{
    auto& ui = w.station.ui;
    inEditor = [&ui](ReportEditorSession& s) {
        EXPECT_TRUE(s.CloseQuery());  // nothing changed: no question
        EXPECT_TRUE(ui.questions().empty());
        setCell(s, kG1, "3");
        // Cancel keeps the editor open and keeps the edits.
        ui.setNextAnswer(platform::Answer::Cancel);
        EXPECT_FALSE(s.CloseQuery());
        ASSERT_EQ(ui.questions().size(), 1U);
        EXPECT_EQ(ui.questions()[0].caption, kCaptionSaveBeforeClose);
        EXPECT_EQ(ui.questions()[0].text, platform::messageBoxText(kAskSaveBeforeClose));
        EXPECT_EQ(cell(s, kG1), "3");  // the edits stay
        ui.setNextAnswer(platform::Answer::Yes);
        EXPECT_FALSE(s.CloseQuery());  // the save is refused: no comment yet
        fillValid(s);
        ui.setNextAnswer(platform::Answer::Yes);
        // Yes now saves, because a comment and a person are present, and the editor may close.
        EXPECT_TRUE(s.CloseQuery());
    };
    openNew();
    EXPECT_EQ(versions(), 1);

    inEditor = [&ui](ReportEditorSession& s) {
        s.setComment("Другой");
        ui.setNextAnswer(platform::Answer::No);
        EXPECT_TRUE(s.CloseQuery());
    };
    openListed();
    EXPECT_EQ(w.station.text("SELECT COMMENT_RPTI FROM REPORTS"), "Первичные данные");
}

TEST_F(ReportEditorSessionTest, AutosaveWritesOnlyAModifiedReport)
{
    saveFirstReport();
    // DATE_RPTI is read as text so the stored timestamp can be compared exactly before and after.
    const auto before = w.station.text("SELECT CAST(DATE_RPTI AS VARCHAR(30)) FROM REPORTS");
    inEditor = [this, &before](ReportEditorSession& s) {
        // An unmodified report is not written: Autosave returns false and DATE_RPTI stays
        // unchanged.
        EXPECT_FALSE(s.Autosave());
        EXPECT_EQ(w.station.text("SELECT CAST(DATE_RPTI AS VARCHAR(30)) FROM REPORTS"), before);
        setCell(s, kG1, "7");
        // A modified report is written, which moves DATE_RPTI and clears Modified.
        EXPECT_TRUE(s.Autosave());
        EXPECT_FALSE(s.Modified());
    };
    openListed();
    EXPECT_NE(w.station.text("SELECT CAST(DATE_RPTI AS VARCHAR(30)) FROM REPORTS"), before);
}

TEST_F(ReportEditorSessionTest, ControlRunGivesProtocolAndStatus)
{
    inEditor = [](ReportEditorSession& s) {
        // The formulas sit at levels 0, 1 and 2, and only levels 1 and 2 are offered.
        EXPECT_EQ(s.FillControlLevelList(), (std::vector<int>{1, 2}));
        setCell(s, kG2, "12.5");  // G1 0 < G2: the mandatory formula fails
        common::XmlDocument protocol;
        // The result is false while the level-0 formula fails, and with these flags the protocol
        // holds control 1 but not control 2.
        EXPECT_EQ(s.CreateProtocol(protocol, false, true, {1, 2}), false);
        const std::string text = protocol.toString();
        EXPECT_NE(text.find("Контроль 1"), std::string::npos);
        EXPECT_EQ(text.find("Контроль 2"), std::string::npos);  // recommended levels are off
        EXPECT_EQ(s.status(), controls::kStatusNeedsCheck);

        setCell(s, kG1, "20");
        // G1 20 ≥ G2 12.5 and 20 > 0 both pass; 12.5 > 100 fails, yet the result is true and the
        // status becomes checked.
        EXPECT_EQ(s.CreateProtocol(protocol, true, false, {1, 2}), true);  // only level 2 fails now
        EXPECT_NE(protocol.toString().find("Контроль 3"), std::string::npos);
        EXPECT_EQ(s.status(), controls::kStatusChecked);
        fillValid(s);
        ASSERT_TRUE(s.SaveReport(true));
    };
    openNew();
    // The checked status is stored as STATUS 1.
    EXPECT_EQ(w.count("SELECT STATUS FROM REPORTS"), 1);

    // A change clears the status; closing without saving keeps the stored one.
    inEditor = [this](ReportEditorSession& s) {
        setCell(s, kG1, "1");
        EXPECT_EQ(s.status(), controls::kStatusNeedsCheck);
        w.station.ui.setNextAnswer(platform::Answer::No);
        EXPECT_TRUE(s.CloseQuery());
    };
    openListed();
    EXPECT_EQ(w.count("SELECT STATUS FROM REPORTS"), 1);

    // A control passed while viewing is kept when the editor closes.
    w.station.execute("UPDATE REPORTS SET STATUS = 0");
    inEditor = [](ReportEditorSession& s) {
        common::XmlDocument protocol;
        // With no levels chosen and the level-0 formula passing, the control passes.
        EXPECT_EQ(s.CreateProtocol(protocol, false, false, {}), true);
        EXPECT_TRUE(s.CloseQuery());
    };
    openListed(true);
    // Closing the read-only editor after that control has passed stores STATUS 1 again.
    EXPECT_EQ(w.count("SELECT STATUS FROM REPORTS"), 1);
}

TEST_F(ReportEditorSessionTest, ControlNeedsTheViewRightAndValidRows)
{
    saveFirstReport();
    inEditor = [this](ReportEditorSession& s) {
        w.station.execute("DELETE FROM USERRIGHTS");  // any report function lets a user view
        common::XmlDocument protocol;
        // Without rights, the result is an empty optional, the no-rights message is shown and
        // FControlled stays false.
        EXPECT_FALSE(s.CreateProtocol(protocol, false, false, {}).has_value());
        EXPECT_EQ(lastMessage(), platform::messageBoxText(access::kMsgNoRights));
        EXPECT_FALSE(s.FControlled());
    };
    openListed();

    // Gives a right back so that the second run gets past the rights check and reaches the row
    // check.
    w.grant(0, 5, 500);
    inEditor = [this](ReportEditorSession& s) {
        reports::ReportRow invalid;
        invalid.ID_ROWRPT = 900;
        invalid.ID_DTABLE = 7301;
        invalid.ID_DROW = 7504;  // a reference block row whose position is not in its list
        invalid.TYPE_ROW = 3;
        invalid.ID_REF = 123456;
        invalid.ID_REFLST = 7001;
        // The row is appended straight into the datasets, so no editor check sees it before the
        // control run.
        s.data().datasets().rows().append(invalid);
        common::XmlDocument protocol;
        // The control again gives an empty optional, this time with the control-impossible
        // message.
        EXPECT_FALSE(s.CreateProtocol(protocol, false, false, {}).has_value());
        EXPECT_EQ(lastMessage(), platform::messageBoxText(kMsgControlImpossible));
    };
    openListed();
}

TEST_F(ReportEditorSessionTest, FollowsControlEventsOfOthersAndPersonDeletion)
{
    std::vector<std::string> calls;
    inEditor = [this, &calls](ReportEditorSession& s) {
        // The hooks follow the event order: run control, recommended formulas, then step-by-step
        // analysis.
        s.setEventHooks({[&calls] { calls.push_back("run"); },
                         [&calls](bool on) { calls.push_back(on ? "recommended on" : "recommended off"); },
                         [&calls](bool on) { calls.push_back(on ? "steps on" : "steps off"); }});
        platform::TUserEvent event;
        bus.FireEvent(platform::kEventRunControl, event);
        event.FirstParam = 1;
        // FirstParam 1 switches the option on and 0 switches it off.
        bus.FireEvent(platform::kEventRecommendedFormulas, event);
        event.FirstParam = 0;
        bus.FireEvent(platform::kEventStepByStepAnalysis, event);
        event.Sender = &s;
        // A run-control event sent by the session itself is ignored, so "run" is recorded only
        // once.
        bus.FireEvent(platform::kEventRunControl, event);
        EXPECT_FALSE(s.Modified());
        // A person deleted elsewhere marks the report modified, which is why closing below has to
        // be answered with No.
        bus.FireEvent(platform::kEventResponsiblePersonDeleted, platform::TUserEvent{});
        EXPECT_TRUE(s.Modified());
        w.station.ui.setNextAnswer(platform::Answer::No);
        EXPECT_TRUE(s.CloseQuery());
    };
    openNew();
    EXPECT_EQ(calls, (std::vector<std::string>{"run", "recommended on", "steps off"}));
}

TEST_F(ReportEditorSessionTest, ReportChecksRunTheMandatoryControlOnTheStoredVersion)
{
    // Saved for the detailing position with G1 0 and G2 12.5.
    saveFirstReport(kRegion01);  // G1 0 < G2 12.5: fails the level-0 formula
    // The checks from MakeReportChecks let ReportStates run the mandatory control on the stored
    // version before a state change.
    ReportStates states(w.store, w.coordination, MakeReportChecks(w.store));
    // The change to state 1 is refused and the report stays in state 0.
    EXPECT_FALSE(states.ChangeStateCurrentReport(1));
    EXPECT_EQ(lastMessage(), platform::messageBoxText(controls::kMandatoryControlFailed));
    EXPECT_EQ(w.count("SELECT STATE FROM REPORTS"), 0);

    inEditor = [](ReportEditorSession& s) {
        // G1 equal to G2 passes the ≥ formula, and 12.5 > 0 passes level 1.
        setCell(s, kG1, "12.5");
        ASSERT_TRUE(s.SaveReport(true));
    };
    openListed();
    EXPECT_TRUE(states.ChangeStateCurrentReport(1));
    EXPECT_EQ(w.count("SELECT STATE FROM REPORTS"), 1);
    // The accepted state change also stores status 1.
    EXPECT_EQ(w.count("SELECT STATUS FROM REPORTS"), 1);
}

}  // namespace
}  // namespace ovidat::workflow
