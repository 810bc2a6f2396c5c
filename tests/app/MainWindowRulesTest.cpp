/*
 * Tests the pure rules behind the main window and the connection dialog. These rules decide which
 * commands are visible and enabled by mode, connection, report state, template and history
 * selection. The tests also cover the state texts, the double-Esc timing, the exit question,
 * caption button geometry and several display strings. Each rule is a free function of plain
 * inputs, so the tests feed it tables and compare the returned CommandState, whose first member is
 * visibility and whose second is enablement.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "app/ConnectionDialogRules.h"
#include "app/MainWindowRules.h"

namespace ovidat::app {
namespace {

using namespace std::chrono_literals;

struct CommandCase {
    MainCommand command;
    bool personal;
    bool connected;
    CommandState expected;
};

TEST(MainWindowRulesTest, CommandsByModeAndConnection)
{
    // Refresh and Rights are hidden in personal mode, Settings and About are enabled in every
    // combination, and the remaining commands stay visible but are enabled only while the database
    // is connected.
    const CommandCase cases[] = {
        {MainCommand::Refresh, false, true, {true, true}},    {MainCommand::Refresh, false, false, {true, false}},
        {MainCommand::Refresh, true, true, {false, false}},   {MainCommand::Settings, true, false, {true, true}},
        {MainCommand::Settings, false, false, {true, true}},  {MainCommand::About, true, true, {true, true}},
        {MainCommand::About, false, false, {true, true}},     {MainCommand::Rights, false, true, {true, true}},
        {MainCommand::Rights, false, false, {true, false}},   {MainCommand::Rights, true, true, {false, false}},
        {MainCommand::Synchronise, true, true, {true, true}}, {MainCommand::Synchronise, false, false, {true, false}},
        {MainCommand::Units, true, true, {true, true}},       {MainCommand::Units, false, false, {true, false}},
        {MainCommand::Overview, true, true, {true, true}},    {MainCommand::Overview, false, false, {true, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainCommandState(c.command, c.personal, c.connected), c.expected)
            << static_cast<int>(c.command) << " personal " << c.personal << " connected " << c.connected;
    }
    // In both tested cases the result is the negation of the argument.
    EXPECT_FALSE(IsTemplateCommandEnabled(true));
    EXPECT_TRUE(IsTemplateCommandEnabled(false));
}

// A report list with one focused report of the given state, under a loaded, offered template.
ReportCommandInputs focusedReport(int state, bool personal = false)
{
    // The baseline is server mode, a connected database, a non-empty template list with its
    // document loaded, and a non-empty report list. Each test then changes only the fields it is
    // about.
    ReportCommandInputs in;
    in.personalMode = personal;
    in.databaseConnected = true;
    in.templateListEmpty = false;
    in.templateDocumentLoaded = true;
    in.reportListEmpty = false;
    in.reportState = state;
    return in;
}

// Enabled states (0..5) of each report command, in server and in personal mode.
struct StateRuleCase {
    ReportCommand command;
    // Each string is indexed by state, so c.server[3] is the rule for state 3. This is why each
    // string must hold exactly six characters.
    const char* server;    // per state 0..5: '1' enabled, '0' disabled
    const char* personal;  // "-" hidden in personal mode
};

TEST(MainWindowRulesTest, ReportCommandsByStateAndMode)
{
    // For example, Edit "100111" is disabled only in states 1 and 2. Send differs by mode: in
    // server mode it is enabled in states 2 and 5, in personal mode in states 0 and 5.
    // ExportTicket is never enabled by state, because it follows the stored ticket flag instead.
    const StateRuleCase cases[] = {
        {ReportCommand::Create, "111111", "111111"},     {ReportCommand::CreateLike, "111111", "111111"},
        {ReportCommand::Edit, "100111", "100111"},       {ReportCommand::View, "111111", "111111"},
        {ReportCommand::Delete, "111111", "111111"},     {ReportCommand::History, "111111", "111111"},
        {ReportCommand::State, "111000", "-"},           {ReportCommand::Coordinate, "010000", "-"},
        {ReportCommand::Results, "111111", "-"},         {ReportCommand::Send, "001001", "100001"},
        {ReportCommand::Ticket, "000111", "000111"},     {ReportCommand::ExportReport, "111111", "111111"},
        {ReportCommand::ExportTicket, "000000", "000000"},
    };
    for (const auto& c : cases) {
        for (int state = 0; state < 6; ++state) {
            const auto server = ReportCommandState(c.command, focusedReport(state));
            EXPECT_EQ(server, (CommandState{true, c.server[state] == '1'}))
                << "command " << static_cast<int>(c.command) << " state " << state << " server";
            const auto personal = ReportCommandState(c.command, focusedReport(state, true));
            // A "-" row means the command is hidden in personal mode and so also disabled in every
            // state. Only the first character is checked for it.
            const bool hidden = c.personal[0] == '-';
            EXPECT_EQ(personal, (CommandState{!hidden, !hidden && c.personal[state] == '1'}))
                << "command " << static_cast<int>(c.command) << " state " << state << " personal";
        }
    }
}

TEST(MainWindowRulesTest, ReportCommandsOnEmptyListWithdrawnTemplateAndTicket)
{
    const ReportCommand all[] = {ReportCommand::Create,     ReportCommand::CreateLike,   ReportCommand::Edit,
                                 ReportCommand::View,       ReportCommand::Delete,       ReportCommand::History,
                                 ReportCommand::State,      ReportCommand::Coordinate,   ReportCommand::Results,
                                 ReportCommand::Send,       ReportCommand::Ticket,       ReportCommand::ExportReport,
                                 ReportCommand::ExportTicket};
    for (bool personal : {false, true}) {
        // An empty report list is marked by state -1. In both modes, Create is then the only
        // enabled command.
        ReportCommandInputs empty = focusedReport(0, personal);
        empty.reportListEmpty = true;
        empty.reportState = -1;
        for (ReportCommand command : all) {
            EXPECT_EQ(ReportCommandState(command, empty).enabled, command == ReportCommand::Create)
                << static_cast<int>(command) << " personal " << personal;
        }
    }
    // A withdrawn template: no creating, editing or coordination; the rest follows its own rule.
    ReportCommandInputs withdrawn = focusedReport(1);
    withdrawn.templateWithdrawn = true;
    for (ReportCommand command : all) {
        // These five are refused under a withdrawn template. Every other command must match its
        // own state-1 result with the template not withdrawn.
        const bool refused = command == ReportCommand::Create || command == ReportCommand::Edit ||
                             command == ReportCommand::State || command == ReportCommand::Coordinate ||
                             command == ReportCommand::Results;
        EXPECT_EQ(ReportCommandState(command, withdrawn).enabled,
                  !refused && ReportCommandState(command, focusedReport(1)).enabled)
            << static_cast<int>(command);
    }
    // At state 5, Send and Ticket stay enabled even though the template is withdrawn.
    withdrawn.reportState = 5;
    EXPECT_TRUE(ReportCommandState(ReportCommand::Send, withdrawn).enabled);
    EXPECT_TRUE(ReportCommandState(ReportCommand::Ticket, withdrawn).enabled);
    // "Создать" needs a template row with its document loaded.
    ReportCommandInputs notLoaded = focusedReport(0);
    notLoaded.templateDocumentLoaded = false;
    EXPECT_FALSE(ReportCommandState(ReportCommand::Create, notLoaded).enabled);
    ReportCommandInputs noTemplate = focusedReport(0);
    noTemplate.templateListEmpty = true;
    EXPECT_FALSE(ReportCommandState(ReportCommand::Create, noTemplate).enabled);
    // The ticket export follows the stored ticket, not the state.
    ReportCommandInputs ticket = focusedReport(0);
    ticket.reportHasTicket = true;
    EXPECT_TRUE(ReportCommandState(ReportCommand::ExportTicket, ticket).enabled);
}

TEST(MainWindowRulesTest, HistoryCommands)
{
    struct Case {
        HistoryCommand command;
        HistoryCommandInputs in;
        CommandState expected;
    };
    // The inputs are positional: a flag that hides Results, the version count, the version state,
    // a ticket flag and, in the last rows, the number of selected versions. Delete needs at least
    // two versions, Ticket needs state 5, ExportTicket follows the ticket flag, and Compare needs
    // exactly two versions selected.
    const Case cases[] = {
        {HistoryCommand::View, {false, 1, 0, false}, {true, true}},
        {HistoryCommand::View, {false, 0, -1, false}, {true, false}},
        {HistoryCommand::Delete, {false, 1, 0, false}, {true, false}},  // the last version stays
        {HistoryCommand::Delete, {false, 2, 0, false}, {true, true}},
        {HistoryCommand::ExportReport, {false, 1, 4, false}, {true, true}},
        {HistoryCommand::ExportTicket, {false, 2, 3, false}, {true, false}},
        {HistoryCommand::ExportTicket, {false, 2, 3, true}, {true, true}},
        {HistoryCommand::Ticket, {false, 2, 2, false}, {true, false}},
        {HistoryCommand::Ticket, {false, 2, 5, false}, {true, true}},
        {HistoryCommand::Results, {false, 2, 1, false}, {true, true}},
        {HistoryCommand::Results, {true, 2, 0, false}, {false, false}},
        {HistoryCommand::Compare, {false, 2, 0, false, 1}, {true, false}},
        {HistoryCommand::Compare, {true, 3, 0, false, 2}, {true, true}},
        {HistoryCommand::Compare, {false, 3, 0, false, 3}, {true, false}},
        // Two versions selected: nothing acts on just one of them.
        {HistoryCommand::View, {false, 2, 0, false, 2}, {true, false}},
        {HistoryCommand::Delete, {false, 3, 0, false, 2}, {true, false}},
        {HistoryCommand::Ticket, {false, 2, 4, false, 2}, {true, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryCommandState(c.command, c.in), c.expected)
            << static_cast<int>(c.command) << " versions " << c.in.versionCount << " state " << c.in.versionState
            << " selected " << c.in.selectedVersions;
    }
}

TEST(MainWindowRulesTest, StateTextsHideCoordinationInPersonalMode)
{
    const char* texts[] = {"Формирование", "Согласование", "Согласован", "Отправлен", "Принят", "Не принят"};
    for (int state = 0; state < 6; ++state) {
        EXPECT_EQ(ReportStateDisplayText(state, false), texts[state]);
        // In personal mode the texts of states 1 and 2 are blank. A state outside 0..5, such as 7,
        // gives an empty text in either mode.
        EXPECT_EQ(ReportStateDisplayText(state, true), state == 1 || state == 2 ? "" : texts[state]);
    }
    EXPECT_EQ(ReportStateDisplayText(7, false), "");
}

TEST(MainWindowRulesTest, EscapeClosesOnlyAsAPairWithinHalfASecond)
{
    const auto start = DoubleEscapeRule::Clock::now();
    // Opening the window does not count as a press, so the first Esc at +100 ms only records its
    // time.
    DoubleEscapeRule rule(start);
    // A single Esc right after the window opened only records the time.
    EXPECT_FALSE(rule.Press(start + 100ms));
    // 600 - 100 = 500 ms, within the limit, so the pair closes the window. The recorded time is
    // then cleared, and the press at +700 starts a new pair.
    EXPECT_TRUE(rule.Press(start + 600ms));
    // The pair is used up: the next Esc starts a new one.
    EXPECT_FALSE(rule.Press(start + 700ms));
    EXPECT_FALSE(rule.Press(start + 1300ms));  // 600 ms later: too slow
    // 1800 - 1300 = 500 ms exactly, so the limit is inclusive.
    EXPECT_TRUE(rule.Press(start + 1800ms));   // exactly 500 ms counts
}

TEST(MainWindowRulesTest, ExitQuestion)
{
    test::ScriptedInteraction ui;
    // With the second argument false, the window closes without a question being asked.
    EXPECT_TRUE(MayCloseMainWindow(ui, false));
    EXPECT_TRUE(ui.questions().empty());
    // The scripted interaction answers the next question with the value set here, so the two calls
    // below get No and then Yes.
    ui.setNextAnswer(platform::Answer::No);
    EXPECT_FALSE(MayCloseMainWindow(ui, true));
    ui.setNextAnswer(platform::Answer::Yes);
    EXPECT_TRUE(MayCloseMainWindow(ui, true));
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions()[0].text, "Вы действительно хотите выйти из приложения?  ");
    EXPECT_EQ(ui.questions()[0].caption, "Подтверждение");
}

TEST(MainWindowRulesTest, ButtonGeometry)
{
    // The first argument chooses between the 70/80-by-55 shape, whose width depends on the second
    // argument, and the 40-by-40 shape with the flag false.
    EXPECT_EQ(CaptionButtonGeometry(true, false), (ButtonGeometry{70, 55, true}));
    EXPECT_EQ(CaptionButtonGeometry(true, true), (ButtonGeometry{80, 55, true}));
    EXPECT_EQ(CaptionButtonGeometry(false, true), (ButtonGeometry{40, 40, false}));
}

TEST(MainWindowRulesTest, Texts)
{
    EXPECT_EQ(AboutText("22.6.8.21", 5), "22.6.8.21 (Версия обновления структуры БД: 5)");
    // A negative structure version is shown as "неизвестна" instead of a number.
    EXPECT_EQ(AboutText("22.6.8.21", -1), "22.6.8.21 (Версия обновления структуры БД: неизвестна)");
    EXPECT_EQ(TemplateGroupingHint(false), "Включить группировку списка макетов по индексу формы ГСН");
    EXPECT_EQ(TemplateGroupingHint(true), "Выключить группировку списка макетов по индексу формы ГСН");
    EXPECT_EQ(FilterRowHint(false), "Показать строку фильтра");
    EXPECT_EQ(FilterRowHint(true), "Скрыть строку фильтра");
    EXPECT_EQ(ReportGroupingAreaHint(true), "Скрыть область группировки списка отчетов");
    // The first argument is printed first and the second after "из".
    EXPECT_EQ(RecordCounterText(3, 2000), "3 из 2000");
}

TEST(ConnectionDialogRulesTest, InformationAndExtension)
{
    // The second argument selects the advice. True asks for another file; false asks to check the
    // connection settings and adds a further paragraph that refers to the administrator manual.
    EXPECT_EQ(ConnectionDialogInformation("Нет файла", true),
              "Нет файла\r\nУкажите другой файл и нажмите \"Соединиться\"\r\n");
    const std::string server = ConnectionDialogInformation("Отказ", false);
    EXPECT_EQ(server.rfind("Отказ\r\nПроверьте параметры подключения и нажмите \"Соединиться\"\r\n\r\n", 0), 0u);
    EXPECT_NE(server.find("руководстве администратора"), std::string::npos);
    // Any extension is replaced and a missing one is added, always as upper-case ".FDB". An empty
    // path stays empty.
    EXPECT_EQ(ForceDatabaseExtension("/data/base.fdb"), "/data/base.FDB");
    EXPECT_EQ(ForceDatabaseExtension("/data/base"), "/data/base.FDB");
    EXPECT_EQ(ForceDatabaseExtension("/data/base.gdb"), "/data/base.FDB");
    EXPECT_EQ(ForceDatabaseExtension(""), "");
}

}  // namespace
}  // namespace ovidat::app
