/*
 * Tests the unit list. It starts with the pure rules for code input, pasted names and command
 * state. Next it runs ESNList against a fresh embedded database with scripted dialogs and
 * messages, and finally two server workstations compete for one unit. The fixture gives the
 * administrator function 2, which the tests treat as the right to maintain units. Each case checks
 * the returned flag and also what the database and message log hold afterwards.
 */
#include <gtest/gtest.h>

#include "AccessTestSupport.h"
#include "access/ESNAttr.h"
#include "access/ESNList.h"
#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"

namespace ovidat::access {
namespace {

using test::quoted;

// Two valid twelve-digit codes used throughout.
const std::string kUnit = "100000000001";
const std::string kOther = "100000000002";

TEST(ESNAttrTest, CodeInputAndCompleteness)
{
    struct Case {
        std::string text;
        bool acceptable;
        bool complete;
    };
    // Acceptable means fit to be typed: up to 12 ASCII digits, the empty text included. Complete
    // means exactly 12 digits. Full-width digits, a leading space and a sign are all refused.
    const std::vector<Case> cases{
        {"", true, false},
        {"12345", true, false},
        {"12345678901", true, false},
        {"123456789012", true, true},
        {"1234567890123", false, false},
        {"12345678901a", false, false},
        {"１２", false, false},
        {" 23456789012", false, false},
        {"-23456789012", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCodeESNInputAcceptable(c.text), c.acceptable) << c.text;
        EXPECT_EQ(IsCodeESNComplete(c.text), c.complete) << c.text;
    }
    EXPECT_EQ(CodeESNHint(), "Код ОКПО должен состоять из 12 символов");
    EXPECT_EQ(CodeESNLengthLabel(), "должен состоять из 12 символов");
}

TEST(ESNAttrTest, PastedLineBreaksAreFolded)
{
    // A CR LF is folded into a single space, together with the spaces around it, only when a space
    // touches it on at least one side.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ОАО \"Завод\"", "ОАО \"Завод\""},
        {"ОАО \r\nЗавод", "ОАО Завод"},
        {"ОАО\r\n Завод", "ОАО Завод"},
        {"ОАО \r\n Завод", "ОАО Завод"},
        {"ОАО     \r\n    Завод", "ОАО Завод"},
        {"ОАО\r\nЗавод", "ОАО\r\nЗавод"},  // a break without spaces is left to the field's own rule
        {"А  \r\n  Б \r\n В", "А Б В"},
        {"", ""},
    };
    for (const auto& [pasted, expected] : cases) EXPECT_EQ(CleanESNName(pasted), expected) << pasted;
}

TEST(ESNAttrTest, ListCommandsFollowRightsAndContents)
{
    // The first argument turns every edit command off and is what makes refresh visible. Edit and
    // remove also need the third argument.
    const auto readOnly = ESNListCommandState(true, false, false);
    EXPECT_FALSE(readOnly.add || readOnly.edit || readOnly.remove);
    const auto empty = ESNListCommandState(false, true, false);
    EXPECT_TRUE(empty.add);
    EXPECT_FALSE(empty.edit || empty.remove);
    const auto full = ESNListCommandState(false, false, true);
    EXPECT_TRUE(full.add && full.edit && full.remove);
    EXPECT_FALSE(full.refreshVisible);
    EXPECT_TRUE(ESNListCommandState(true, true, false).refreshVisible);
}

class ESNListTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    // Declared between database and units so that the list is built on a live context; user 0 is
    // the built-in administrator.
    test::Workstation station{database.connect(), 0};
    ESNList units{station.context(), station.rights, station.dialogs};

    void SetUp() override
    {
        // The administrator may maintain units.
        station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (1, 0, 2)");
    }
    void addUnit(const std::string& code, const std::string& name)
    {
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (" + quoted(code) + ", " + quoted(name) + ")");
    }
    void addReport(const std::string& code)
    {
        // A report row that refers to the code. It blocks changing that code and deleting the
        // unit. ID_RPTI is fixed, so only one report fits per test.
        station.execute("INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI) VALUES (1, " + quoted(code) +
                        ", 1, -1, CURRENT_TIMESTAMP)");
    }
    std::int64_t unitCount() { return station.count("SELECT COUNT(*) FROM ESN_LIST"); }
    std::optional<std::string> nameOf(const std::string& code)
    {
        return station.text("SELECT NAME FROM ESN_LIST WHERE CODE_ESN = " + quoted(code));
    }
    void answerUnit(const std::string& code, const std::string& name)
    {
        // Captured by value because the lambda runs later, inside EditESNListByCodeESN, after the
        // helper has returned.
        station.dialogs.onUnit = [=](ESNRecord& record) {
            record.CODE_ESN = code;
            record.NAME = name;
            return true;
        };
    }
};

TEST_F(ESNListTest, ListLeavesOutAllUnitsAndFocusesTheCode)
{
    // The list is empty even though the table holds the all-units row, which the list leaves out.
    units.RefreshESNList();
    EXPECT_TRUE(units.ESNListQuery().active());
    EXPECT_TRUE(units.ESNListQuery().empty());
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the exact text and rethrows, so EXPECT_THROW still sees
                // the Error.
                units.CheckNotEmptyESNList();
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "Не заполнен справочник ОКПО.");
                throw;
            }
        },
        Error);

    addUnit(kUnit, "Первый");
    addUnit(kOther, "Второй");
    // Closed first, so the check has to read the list itself.
    units.CloseESNList();
    EXPECT_NO_THROW(units.CheckNotEmptyESNList());
    EXPECT_FALSE(units.ESNListQuery().active());  // read for the check and closed again

    // Refreshing with a code focuses that row. With an empty code and true, only one of the two
    // units is listed.
    units.RefreshESNList(kOther);
    ASSERT_EQ(units.ESNListQuery().rows().size(), 2U);
    EXPECT_EQ(units.ESNListQuery().current().CODE_ESN, kOther);
    units.RefreshESNList({}, true);
    EXPECT_EQ(units.ESNListQuery().rows().size(), 1U);
}

TEST_F(ESNListTest, NameLookupLeavesTheListAlone)
{
    addUnit(kUnit, "Первый");
    addUnit(kOther, "Второй");
    units.RefreshESNList(kUnit);
    // The lookup does not move the open list: the focused row stays on kUnit.
    EXPECT_EQ(units.GetNameESNByCode(kOther), "Второй");
    EXPECT_EQ(units.ESNListQuery().current().CODE_ESN, kUnit);
    // An unknown code and the all-units code both give an empty name.
    EXPECT_EQ(units.GetNameESNByCode("999999999999"), "");
    EXPECT_EQ(units.GetNameESNByCode(kAllUnits), "");

    // A unit added elsewhere after the list was read is found as well.
    test::Workstation other(database.connect(), 0);
    other.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('100000000003', 'Третий')");
    EXPECT_EQ(units.GetNameESNByCode("100000000003"), "Третий");
}

TEST_F(ESNListTest, AddingAndEditingStoreCleanedValues)
{
    answerUnit(kUnit, "ОАО \r\n  Завод");
    // An empty code means adding. The pasted name is cleaned before it is stored.
    ASSERT_TRUE(units.EditESNListByCodeESN(""));
    EXPECT_EQ(nameOf(kUnit), "ОАО Завод");
    EXPECT_EQ(units.ESNListQuery().current().CODE_ESN, kUnit);

    // Editing shows the stored values and may change the code of a unit without reports.
    station.dialogs.onUnit = [&](ESNRecord& record) {
        EXPECT_EQ(record, (ESNRecord{kUnit, "ОАО Завод"}));
        record.CODE_ESN = kOther;
        record.NAME.clear();
        return true;
    };
    ASSERT_TRUE(units.EditESNListByCodeESN(kUnit));
    // The code itself changed, so no row with the old code remains.
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM ESN_LIST WHERE CODE_ESN = " + quoted(kUnit)), 0);
    EXPECT_EQ(nameOf(kOther), std::nullopt);  // an empty name is stored as NULL
    EXPECT_TRUE(station.ui.messages().empty());

    // A cancelled dialog returns false and changes nothing. The count of 2 is the all-units row
    // plus the renamed unit.
    station.dialogs.onUnit = [](ESNRecord&) { return false; };
    EXPECT_FALSE(units.EditESNListByCodeESN(kOther));
    EXPECT_EQ(unitCount(), 2);
}

TEST_F(ESNListTest, RefusedEditsChangeNothing)
{
    addUnit(kUnit, "Первый");
    struct Case {
        const char* name;
        std::string code;
        std::string editCode;  // empty: a new unit
        std::string expectedMessage;
    };
    // The report on kUnit is what makes changing its code fail on dependent records.
    addReport(kUnit);
    addUnit(kOther, "Второй");
    // The count of 3 is the all-units row plus the two seeded units, and each case must leave it
    // unchanged.
    const std::vector<Case> cases{
        {"eleven digits", "10000000000", "", CodeESNHint()},
        {"letters", "10000000000A", "", CodeESNHint()},
        {"duplicate code", kUnit, "", db::kMsgRecordExists},
        {"code changed while reports refer to it", "100000000009", kUnit, db::kMsgDependentRecords},
        {"code changed to another unit's", kUnit, kOther, db::kMsgRecordExists},
        {"unit gone", "100000000009", "100000000005", kMsgRecordNotFound},
    };
    for (const auto& c : cases) {
        // The log is cleared for each case, so lastMessage belongs to that case.
        station.ui.clear();
        answerUnit(c.code, "Новое");
        EXPECT_FALSE(units.EditESNListByCodeESN(c.editCode)) << c.name;
        EXPECT_EQ(station.lastMessage(), platform::messageBoxText(c.expectedMessage)) << c.name;
        EXPECT_EQ(nameOf(kUnit), "Первый") << c.name;
        EXPECT_EQ(nameOf(kOther), "Второй") << c.name;
        EXPECT_EQ(unitCount(), 3) << c.name;
    }
}

TEST_F(ESNListTest, WithoutFunction2NothingIsAsked)
{
    addUnit(kUnit, "Первый");
    // User 7 has no rights. Both edits are refused with the no-rights message before any dialog or
    // question.
    station.session.FCurrentUserId = 7;
    station.execute("INSERT INTO USERS (ID_USER, LOGIN) VALUES (7, 'clerk')");
    EXPECT_TRUE(units.IsReadOnly());
    EXPECT_FALSE(units.EditESNListByCodeESN(""));
    EXPECT_FALSE(units.DeleteESNListById(kUnit));
    EXPECT_EQ(station.dialogs.shown, 0);
    EXPECT_TRUE(station.ui.questions().empty());
    EXPECT_EQ(station.messageTexts(), std::vector<std::string>(2, platform::messageBoxText(kMsgNoRights)));
    EXPECT_EQ(unitCount(), 2);

    // Personal mode lifts the read-only state for the same user.
    station.session.FIsPersonalMode = true;
    EXPECT_FALSE(units.IsReadOnly());
}

TEST_F(ESNListTest, DeletingRemovesScopeRowsButNotUnitsWithReports)
{
    addUnit(kUnit, "Первый");
    addUnit(kOther, "Второй");
    // Right 2, for function 5, gets a scope row on kOther, which deleting kOther must remove.
    station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (2, 0, 5)");
    station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (2, -1, " +
                    quoted(kOther) + ")");
    addReport(kUnit);

    // The confirmation comes first; answering No keeps all three units.
    station.ui.setNextAnswer(platform::Answer::No);
    EXPECT_FALSE(units.DeleteESNListById(kOther));
    ASSERT_EQ(station.ui.questions().size(), 1U);
    EXPECT_EQ(station.ui.questions()[0].text, platform::messageBoxText("Удалить выбранную организацию (подразделение)?"));
    EXPECT_EQ(station.ui.questions()[0].caption, "Подтверждение");
    EXPECT_EQ(unitCount(), 3);

    station.ui.setNextAnswer(platform::Answer::Yes);
    EXPECT_TRUE(units.DeleteESNListById(kOther));
    EXPECT_EQ(unitCount(), 2);
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM FTESN_OF_USERRIGHTS WHERE ID_USERRIGHTS = 2"), 0);

    station.ui.setNextAnswer(platform::Answer::Yes);
    // A unit with reports is refused even after Yes, with an error box, and its name is kept.
    EXPECT_FALSE(units.DeleteESNListById(kUnit));
    ASSERT_EQ(station.ui.messages().size(), 1U);
    EXPECT_EQ(station.ui.messages()[0].text, platform::messageBoxText("Невозможно завершить операцию.\r\nСуществуют "
                                                                 "отчёты данной организации (подразделения)."));
    EXPECT_EQ(station.ui.messages()[0].caption, "Ошибка");
    EXPECT_EQ(nameOf(kUnit), "Первый");

    station.ui.setNextAnswer(platform::Answer::Yes);
    // Yes is set; a missing code ends with the not-found message.
    EXPECT_FALSE(units.DeleteESNListById("100000000009"));
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(kMsgRecordNotFound));
}

// Two workstations on the server: the unit being edited on one is locked for the other.
TEST(ESNListServerTest, AUnitEditedElsewhereIsLocked)
{
    if (!test::ServerSchemaDatabase::serverAvailable()) GTEST_SKIP() << "no test server";
    test::ServerAccessDatabase database;
    test::Workstation first(database.connect(), 0);
    test::Workstation second(database.connect(), 0);
    first.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (1, 0, 2)");
    first.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('100000000001', 'Первый')");
    ESNList firstUnits(first.context(), first.rights, first.dialogs);
    ESNList secondUnits(second.context(), second.rights, second.dialogs);

    second.dialogs.onUnit = [](ESNRecord& record) {
        record.NAME = "Второе имя";
        return true;
    };
    // The first edit holds the unit while its dialog is open. The callback runs in that window, so
    // the second workstation's attempts meet the lock.
    first.dialogs.onUnit = [&](ESNRecord& record) {
        // While the first dialog is open, the second workstation can neither edit nor delete.
        EXPECT_FALSE(secondUnits.EditESNListByCodeESN(record.CODE_ESN));
        second.ui.setNextAnswer(platform::Answer::Yes);
        EXPECT_FALSE(secondUnits.DeleteESNListById(record.CODE_ESN));
        record.NAME = "Первое имя";
        return true;
    };
    ASSERT_TRUE(firstUnits.EditESNListByCodeESN("100000000001"));
    // Both refused attempts showed the locked message, and the second workstation never reached
    // its dialog.
    EXPECT_EQ(second.messageTexts(), std::vector<std::string>(2, platform::messageBoxText(db::kMsgRecordLocked)));
    EXPECT_EQ(second.dialogs.shown, 0);
    // The filter leaves out the all-units row so that only the seeded unit is read.
    EXPECT_EQ(first.text("SELECT NAME FROM ESN_LIST WHERE CODE_ESN <> 'Все ОКПО'"), "Первое имя");

    // Once the first has finished, the second edits normally.
    EXPECT_TRUE(secondUnits.EditESNListByCodeESN("100000000001"));
    EXPECT_EQ(first.text("SELECT NAME FROM ESN_LIST WHERE CODE_ESN <> 'Все ОКПО'"), "Второе имя");
}

}  // namespace
}  // namespace ovidat::access
