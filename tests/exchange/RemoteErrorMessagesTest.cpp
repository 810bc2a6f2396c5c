/*
 * Tests how RemoteErrorMessages turns a RemoteCallError into the text, caption and icon the user
 * sees. A parameterized table gives one row per rule group, R1 to R8. Each row holds the raw
 * message, the timeout flag, the expected text and whether the result is a warning. Separate tests
 * check that only RemoteCallError is claimed, that the ExceptionHandler shows the maintenance text
 * as a warning, and how withLowerCaseFirstLetter treats Cyrillic, Latin, digits and empty input.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ScriptedInteraction.h"
#include "app/ExceptionHandling.h"
#include "common/Errors.h"
#include "exchange/RemoteErrorMessages.h"

namespace ovidat::exchange {
namespace {

// Expected texts shared by several rows of the table.
const std::string kUnreachable =
    "Ошибка при подключении к принимающему центру.\r\n"
    "Возможно сервер сейчас недоступен или неправильно установлены параметры подключения.";
const std::string kCheckSettings =
    "Ошибка при подключении к принимающему центру.\r\n"
    "Проверьте и исправьте параметры соединения с принимающим центром в настройках приложения.";
const std::string kTimeout =
    "Превышен интервал ожидания ответа от сервера.\r\n"
    "Возможно сервер сейчас недоступен.\r\n"
    "Повторите попытку через некоторое время.";
// The maintenance rule matches only this exact message: R3OnlyWhenEqual adds one trailing space
// and gets the generic text instead.
const std::string kMaintenanceMessage =
    "An exception was raised on the server: Работа с сервисом ПЦ временно не доступна. "
    "Обслуживание базы данных. Попробуйте повторить попытку немного позже.";

// warning defaults to false, so only rows expecting a warning caption and icon set it.
struct RemoteCase {
    const char* name;
    std::string message;
    bool timedOut;
    std::string text;
    bool warning = false;
};

// Makes gtest print the row name for a failing parameter instead of dumping the struct's bytes.
void PrintTo(const RemoteCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class RemoteErrorMessagesTest : public ::testing::TestWithParam<RemoteCase> {};

// The caption and icon must both follow the row's warning flag. None of the special flags may be
// set for any row.
TEST_P(RemoteErrorMessagesTest, ChoosesTheTextOfTheFirstMatchingRow)
{
    const auto& row = GetParam();
    const auto translation = RemoteErrorMessages().translate(RemoteCallError(row.message, row.timedOut));
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->text, row.text);
    EXPECT_EQ(translation->caption, row.warning ? "Предупреждение" : "Ошибка");
    EXPECT_EQ(translation->icon, row.warning ? platform::MessageIcon::Warning : platform::MessageIcon::Error);
    EXPECT_FALSE(translation->neverShown || translation->raiseInstead || translation->afterChoosing);
}

// Each test is named after its row, so row names must be unique identifiers. Some rows show how
// matching works: with timedOut set, "Not Found" gets the timeout text even though a 404 message
// otherwise gets kCheckSettings. A lower-case "a connection..." misses R2 and falls to the quoted
// generic text. The server prefix is removed in both cases, wherever it occurs, leaving "Отчет уже
// принят. ".
INSTANTIATE_TEST_SUITE_P(
    Rows, RemoteErrorMessagesTest,
    ::testing::Values(
        RemoteCase{"R1TimedOut", "Not Found", true, kTimeout},
        RemoteCase{"R2NotEstablished", "Error: A connection with the server could not be established (12029)", false,
                   kUnreachable},
        RemoteCase{"R2NameNotFound", "Не удается найти сервер с таким именем или адресом", false, kUnreachable},
        RemoteCase{"R2NoLink", "x Не удается установить связь с сервером", false, kUnreachable},
        RemoteCase{"R2InvalidConnection", "Invalid connection string", false, kUnreachable},
        RemoteCase{"R2Reset", "The connection with the server was reset", false, kUnreachable},
        RemoteCase{"R2IsCaseSensitive", "a connection with the server could not be established", false,
                   "При подключении к серверу возникла следующая ошибка: \"a connection with the server could not be "
                   "established\""},
        RemoteCase{"R3Maintenance", kMaintenanceMessage, false,
                   "На принимающем центре проводятся технические работы.\r\nПопробуйте повторить попытку позже.", true},
        RemoteCase{"R3OnlyWhenEqual", kMaintenanceMessage + " ", false,
                   "При подключении к серверу возникла следующая ошибка: \"Работа с сервисом ПЦ временно не "
                   "доступна. Обслуживание базы данных. Попробуйте повторить попытку немного позже. \""},
        RemoteCase{"R4Offline", "Unexpected error in WinInet HTTP Channel (2)", false,
                   "Ошибка при подключении к принимающему центру.\r\n"
                   "Проверьте, что в обозревателе Internet Explorer отключен автономный режим работы."},
        RemoteCase{"R5OtherChannelError", "Unexpected error in WinInet HTTP Channel (12007)", false, kCheckSettings},
        RemoteCase{"R5InvalidUrl", "Invalid URL format", false, kCheckSettings},
        RemoteCase{"R5NotResolved", "The server name or address could not be resolved", false, kCheckSettings},
        RemoteCase{"R5NotFound", "HTTP/1.1 404 Not Found", false, kCheckSettings},
        RemoteCase{"R6NoTemplate",
                   "An exception was raised on the server: Не найдено XML описание запрошенного шаблона.", false,
                   "На принимающем центре не найдена форма, по которой Вы пытаетесь отправить отчет.\r\n"
                   "Возможна она удалена с принимающего центра"},
        RemoteCase{"R7UnknownMethod", "Unknown method GetARMVerInfo for service TAVRO_ReceiveServiceSrv", false,
                   "Приложение пыталось вызвать неизвестную или неподдерживаемую на ПЦ функцию.\r\n"
                   "Проверьте параметры соединения с ПЦ в настройках приложения.\r\n"
                   "Если параметры соединения с ПЦ указаны верно, но ошибка появляется снова\r\n"
                   "обратитесь в службу технической поддержки территориального органа статистики.\r\n"
                   "Информация о телефонах технической поддержки размещена на сайте\r\n"
                   "Кормидона\r\n"
                   "в разделе \"Электронная отчетность\"."},
        RemoteCase{"R8Other", "Проверьте имя пользователя, пароль и повторите попытку.", false,
                   "При подключении к серверу возникла следующая ошибка: \"Проверьте имя пользователя, пароль и "
                   "повторите попытку.\""},
        RemoteCase{"R8ServerPrefixRemovedIgnoringCase",
                   "AN EXCEPTION WAS RAISED ON THE SERVER: Отчет уже принят. an exception was raised on the server: ",
                   false, "При подключении к серверу возникла следующая ошибка: \"Отчет уже принят. \""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RemoteErrorMessagesBranchTest, ClaimsOnlyRemoteCallErrors)
{
    // The same text as R1's row is not claimed when the exception is of another type: translate
    // returns an empty result.
    EXPECT_FALSE(RemoteErrorMessages().translate(TransferError("Not Found")));
    EXPECT_FALSE(RemoteErrorMessages().translate(std::runtime_error("Not Found")));
}

TEST(RemoteErrorMessagesBranchTest, HandlerShowsTheMaintenanceTextAsAWarning)
{
    test::ScriptedInteraction ui;
    app::ExceptionHandler handler(ui);
    handler.addBranch(std::make_unique<RemoteErrorMessages>());
    std::string message;
    // With show true the handler both fills message and shows exactly one box. The box text is
    // message followed by two spaces.
    handler.ExceptionHandling(RemoteCallError(kMaintenanceMessage), message, true);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, message + "  ");
    EXPECT_EQ(ui.messages()[0].caption, "Предупреждение");
    EXPECT_EQ(ui.messages()[0].icon, platform::MessageIcon::Warning);
}

TEST(RemoteErrorMessagesBranchTest, LowersTheFirstLetter)
{
    // Ё and ё sit outside the А–Я and а–я ranges in Unicode, so they are checked separately. Only
    // a leading letter changes: "1 Ы" and already-lowered words stay as they are, and an empty
    // string stays empty.
    EXPECT_EQ(withLowerCaseFirstLetter("Обратитесь"), "обратитесь");
    EXPECT_EQ(withLowerCaseFirstLetter("Ёлка"), "ёлка");
    EXPECT_EQ(withLowerCaseFirstLetter("Яма"), "яма");
    EXPECT_EQ(withLowerCaseFirstLetter("Server"), "server");
    EXPECT_EQ(withLowerCaseFirstLetter("уже"), "уже");
    EXPECT_EQ(withLowerCaseFirstLetter("1 Ы"), "1 Ы");
    EXPECT_EQ(withLowerCaseFirstLetter(""), "");
}

}  // namespace
}  // namespace ovidat::exchange
