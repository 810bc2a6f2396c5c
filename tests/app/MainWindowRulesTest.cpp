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
    const CommandCase cases[] = {
        {MainCommand::Refresh, false, true, {true, true}},    {MainCommand::Refresh, false, false, {true, false}},
        {MainCommand::Refresh, true, true, {false, false}},   {MainCommand::Settings, true, false, {true, true}},
        {MainCommand::Settings, false, false, {true, true}},  {MainCommand::About, true, true, {true, true}},
        {MainCommand::About, false, false, {true, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainCommandState(c.command, c.personal, c.connected), c.expected)
            << static_cast<int>(c.command) << " personal " << c.personal << " connected " << c.connected;
    }
    EXPECT_FALSE(IsTemplateCommandEnabled(true));
    EXPECT_TRUE(IsTemplateCommandEnabled(false));
}

TEST(MainWindowRulesTest, EscapeClosesOnlyAsAPairWithinHalfASecond)
{
    const auto start = DoubleEscapeRule::Clock::now();
    DoubleEscapeRule rule(start);
    // A single Esc right after the window opened only records the time.
    EXPECT_FALSE(rule.Press(start + 100ms));
    EXPECT_TRUE(rule.Press(start + 600ms));
    // The pair is used up: the next Esc starts a new one.
    EXPECT_FALSE(rule.Press(start + 700ms));
    EXPECT_FALSE(rule.Press(start + 1300ms));  // 600 ms later: too slow
    EXPECT_TRUE(rule.Press(start + 1800ms));   // exactly 500 ms counts
}

TEST(MainWindowRulesTest, ExitQuestion)
{
    test::ScriptedInteraction ui;
    EXPECT_TRUE(MayCloseMainWindow(ui, false));
    EXPECT_TRUE(ui.questions().empty());
    ui.setNextAnswer(Answer::No);
    EXPECT_FALSE(MayCloseMainWindow(ui, true));
    ui.setNextAnswer(Answer::Yes);
    EXPECT_TRUE(MayCloseMainWindow(ui, true));
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions()[0].text, "Вы действительно хотите выйти из приложения?  ");
    EXPECT_EQ(ui.questions()[0].caption, "Подтверждение");
}

TEST(MainWindowRulesTest, ButtonGeometry)
{
    EXPECT_EQ(CaptionButtonGeometry(true, false), (ButtonGeometry{70, 55, true}));
    EXPECT_EQ(CaptionButtonGeometry(true, true), (ButtonGeometry{80, 55, true}));
    EXPECT_EQ(CaptionButtonGeometry(false, true), (ButtonGeometry{40, 40, false}));
}

TEST(MainWindowRulesTest, Texts)
{
    EXPECT_EQ(AboutText("22.6.8.21", 5), "22.6.8.21 (Версия обновления структуры БД: 5)");
    EXPECT_EQ(AboutText("22.6.8.21", -1), "22.6.8.21 (Версия обновления структуры БД: неизвестна)");
    EXPECT_EQ(TemplateGroupingHint(false), "Включить группировку списка макетов по индексу формы ГСН");
    EXPECT_EQ(TemplateGroupingHint(true), "Выключить группировку списка макетов по индексу формы ГСН");
    EXPECT_EQ(FilterRowHint(false), "Показать строку фильтра");
    EXPECT_EQ(FilterRowHint(true), "Скрыть строку фильтра");
    EXPECT_EQ(ReportGroupingAreaHint(true), "Скрыть область группировки списка отчетов");
    EXPECT_EQ(RecordCounterText(3, 2000), "3 из 2000");
}

TEST(ConnectionDialogRulesTest, InformationAndExtension)
{
    EXPECT_EQ(ConnectionDialogInformation("Нет файла", true),
              "Нет файла\r\nУкажите другой файл и нажмите \"Соединиться\"\r\n");
    const std::string server = ConnectionDialogInformation("Отказ", false);
    EXPECT_EQ(server.rfind("Отказ\r\nПроверьте параметры подключения и нажмите \"Соединиться\"\r\n\r\n", 0), 0u);
    EXPECT_NE(server.find("руководстве администратора"), std::string::npos);
    EXPECT_EQ(ForceDatabaseExtension("/data/base.fdb"), "/data/base.FDB");
    EXPECT_EQ(ForceDatabaseExtension("/data/base"), "/data/base.FDB");
    EXPECT_EQ(ForceDatabaseExtension("/data/base.gdb"), "/data/base.FDB");
    EXPECT_EQ(ForceDatabaseExtension(""), "");
}

}  // namespace
}  // namespace ovidat::app
