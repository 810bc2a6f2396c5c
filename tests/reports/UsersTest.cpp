/*
 * Tests TUsers, the responsible-person dataset, and the report-level checks. Posting rejects the
 * first empty field among name, phone and email. The all-records check posts a pending record and
 * warns when no person is complete. Persons load from DESCRIPTION USERS nodes and are written back
 * with all four attributes. Deleting raises the person-deleted event with the dataset as sender.
 * Helpers check the report comment and add a USERS node only once.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "platform/EventSubscriber.h"
#include "common/XmlDocument.h"
#include "reports/ReportDescription.h"
#include "reports/Users.h"

namespace ovidat::reports {
namespace {

// Registers for the person-deleted event when built and unregisters when destroyed, so it counts
// only while in scope. It keeps the last sender.
class DeletionCounter : public platform::IUserEventHandler {
public:
    DeletionCounter() { platform::EventSubscriber().RegisterEventHandler(platform::kEventResponsiblePersonDeleted, this); }
    ~DeletionCounter() override
    {
        platform::EventSubscriber().UnRegisterEventHandler(platform::kEventResponsiblePersonDeleted, this);
    }
    void HandleUserEvent(int, const platform::TUserEvent& event, bool&) override
    {
        ++count;
        sender = event.Sender;
    }
    int count = 0;
    const void* sender = nullptr;
};

TEST(UsersTest, PostingRaisesTheFirstEmptyRequiredField)
{
    struct Case {
        ResponsiblePerson person;
        const char* message;  // nullptr: posts
    };
    // Person fields are name, department, phone and email, in that order. Department may stay
    // empty, and a phone of one space counts as filled.
    const Case cases[] = {
        {{"", "", "", ""}, "Поле \"ФИО\" обязательно для заполнения."},
        {{"Иванов", "", "", "a@b"}, "Поле \"Телефон\" обязательно для заполнения."},
        {{"Иванов", "", "1", ""}, "Поле \"Эл. адрес\" обязательно для заполнения."},
        {{"Иванов", "", " ", "a@b"}, nullptr},
    };
    for (const Case& c : cases) {
        TUsers users;
        users.CreateEmptyDS();
        users.Append();
        users.buffer() = c.person;
        // For every case that should fail, the check with false must not report success.
        EXPECT_FALSE(users.CheckFillRequiredFieldsForCurrentRecord(false) && c.message != nullptr);
        if (c.message == nullptr) {
            users.Post();
            EXPECT_EQ(users.records(), std::vector<ResponsiblePerson>{c.person});
            continue;
        }
        try {
            users.Post();
            ADD_FAILURE() << "posted";
        } catch (const RequiredFieldError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused Post leaves the dataset in edit mode with no record appended.
        EXPECT_TRUE(users.editing());
        EXPECT_EQ(users.size(), 0u);
    }
}

TEST(UsersTest, CheckOfAllRecordsWarnsWhenAPersonIsIncompleteOrMissing)
{
    test::ScriptedInteraction ui;
    TUsers users;
    users.CreateEmptyDS();
    // An empty dataset fails with one warning whose text ends in two spaces.
    EXPECT_FALSE(users.CheckFillRequiredFieldsForAllRecords(ui));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(
        ui.messages()[0].text,
        "Не указано ответственное лицо.\r\nПожалуйста, заполните обязательные поля:\r\nФИО, телефон, эл. адрес  ");
    EXPECT_EQ(ui.messages()[0].caption, "Предупреждение");

    ui.clear();
    users.Append();
    users.buffer() = {"Иванов", "", "1", "a@b"};
    EXPECT_TRUE(users.CheckFillRequiredFieldsForAllRecords(ui));  // posts the pending record first
    EXPECT_TRUE(ui.messages().empty());
}

TEST(UsersTest, NodeRoundTripAndDeletionEvent)
{
    common::XmlDocument document = common::XmlDocument::parse(
        "<REPORT_ROOT><REPORT><DESCRIPTION><USERS NAME=\"А\" PHONE=\"1\"/><USERS NAME=\"Б\" DEPARTMENT=\"О\" "
        "PHONE=\"2\" EMAIL=\"b@c\"/></DESCRIPTION></REPORT></REPORT_ROOT>");
    TUsers users;
    // The first person has no DEPARTMENT or EMAIL attributes, which load as empty strings.
    users.LoadFromDescription(GetReportDescriptionNode(document));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users.records()[0], (ResponsiblePerson{"А", "", "1", ""}));

    common::XmlDocument copy = common::XmlDocument::createWithRoot("DESCRIPTION");
    // All four attributes are written in a fixed order, empty ones included.
    users.FillNodeFromDS(copy.root());
    EXPECT_EQ(copy.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DESCRIPTION><USERS NAME=\"А\" DEPARTMENT=\"\" PHONE=\"1\" "
              "EMAIL=\"\"/><USERS NAME=\"Б\" DEPARTMENT=\"О\" PHONE=\"2\" EMAIL=\"b@c\"/></DESCRIPTION>\n");

    DeletionCounter deletions;
    users.setCurrent(0);
    users.Delete();
    EXPECT_EQ(deletions.count, 1);
    EXPECT_EQ(deletions.sender, &users);
    EXPECT_EQ(users.records(), (std::vector<ResponsiblePerson>{{"Б", "О", "2", "b@c"}}));
}

TEST(UsersTest, ReportChecksOfCommentAndPersons)
{
    test::ScriptedInteraction ui;
    // With true, a comment of spaces, CR LF and tab counts as empty and warns. With no comment and
    // false the check fails silently, since the message count stays 1 through the last check.
    EXPECT_FALSE(CheckFillCommentInReport(std::string(" \r\n\t"), true, ui));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "В отчете не заполнено поле \"Комментарий\".  ");
    EXPECT_EQ(ui.messages()[0].caption, "Предупреждение");
    EXPECT_FALSE(CheckFillCommentInReport(std::nullopt, false, ui));
    EXPECT_TRUE(CheckFillCommentInReport(std::string(" x "), true, ui));
    EXPECT_EQ(ui.messages().size(), 1u);

    // A stored document without USERS gains an empty one and then fails the check.
    common::XmlDocument document =
        common::XmlDocument::parse("<REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"1\"/></REPORT></REPORT_ROOT>");
    // The second call finds the USERS node the first one added, so exactly one exists.
    EnsureReportUsersNode(document);
    EnsureReportUsersNode(document);
    const auto users = GetReportDescriptionNode(document).children("USERS");
    EXPECT_EQ(std::distance(users.begin(), users.end()), 1);
    ui.clear();
    // The empty USERS node added above fails the person check with one message.
    EXPECT_FALSE(CheckFillUsersInReport(document, ui));
    EXPECT_EQ(ui.messages().size(), 1u);
}

}  // namespace
}  // namespace ovidat::reports
