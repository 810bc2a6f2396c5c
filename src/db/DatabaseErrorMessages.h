#pragma once

#include <exception>
#include <optional>
#include <string>

namespace ovidat::db {

// Texts of the database branch of the error handler.
inline constexpr const char* kMsgCannotOpenDatabaseFile =
    "Не удается открыть указанный файл базы данных.\r\nВозможно файл находится в защищённой системной папке "
    "(Program Files), или файл повреждён, или структура файла не соответствует ожидаемой.";
inline constexpr const char* kMsgNoDatabaseName =
    "База данных не задана.\r\nПроверьте параметры подключения к базе данных и повторите попытку.";
inline constexpr const char* kMsgReportBeingCreated =
    "Отчет с указанными атрибутами в данный момент создается другим пользователем";
inline constexpr const char* kMsgRecordLocked =
    "Невозможно выполнить запрошенную функцию.\r\nТекущая запись заблокирована другим пользователем.";
inline constexpr const char* kMsgCannotReachServer =
    "Невозможно подключиться к указанному серверу базы данных.\r\nПроверьте правильность указания имени сервера и "
    "настройки сети.";
inline constexpr const char* kMsgDatabaseUnavailable =
    "База данных недоступна.\r\nПроверьте параметры подключения к базе данных и повторите попытку.";
inline constexpr const char* kMsgRecordExists = "Невозможно завершить операцию.\r\nТакая запись уже существует.";
inline constexpr const char* kMsgDependentRecords = "Невозможно завершить операцию.\r\nСуществуют зависимые записи.";
inline constexpr const char* kMsgGeneralDatabaseError =
    "Ошибка при обращении к базе данных.\r\nОбратитесь в службу поддержки.\r\nSQL код ошибки: %d, IB код ошибки: "
    "%d,\r\nСообщение: %s";
inline constexpr const char* kNewReportHeaderViolation =
    "violation of PRIMARY or UNIQUE KEY constraint \"PK_NEWREPORTHEADER\" on table \"NEWREPORTHEADER\"";
inline constexpr const char* kOpenFileFailure = "Error while trying to open file";

// The database branch of the error handler. For a DatabaseError it answers the
// user's text; an engine error without its own row raises ovidat::Error with
// the general text (SQL code, engine code, message). Any other exception: nullopt.
std::optional<std::string> databaseErrorMessage(const std::exception& error);

// True when the text is the one for an unreachable server: the handler then
// closes the current database connection.
bool isServerUnreachableMessage(const std::string& text);

// A missing database file met when opening in embedded mode.
bool isMissingDatabaseFile(const std::exception& error);
// The server refused the user name or password.
bool isLoginRefused(const std::exception& error);

}  // namespace ovidat::db
