#pragma once

#include <cstdint>
#include <string>

namespace ovidat::platform {
class IErrorReporter;
class IUserInteraction;
struct SessionState;
}  // namespace ovidat::platform

namespace ovidat::db {
class FirebirdConnection;
class Transaction;
}  // namespace ovidat::db

namespace ovidat::access {

// What the user and access operations use of the central data module: the
// connection with its permanently open read transaction and the write
// transaction of every writing operation, the session (mode, current user),
// the person at the screen and the program's error handler.
struct AccessContext {
    db::FirebirdConnection& DataBase;
    db::Transaction& ReadTransaction;
    db::Transaction& WriteTransaction;
    platform::SessionState& session;
    platform::IUserInteraction& ui;
    platform::IErrorReporter& errorHandler;

    // Starts the read transaction when it is not running yet.
    db::Transaction& reader();
    bool connected() const;
    // Turns the error being caught into the user's message and shows it.
    void showCurrentError();
};

// Texts shared by the user, role, right and unit operations.
inline constexpr const char* kMsgNoRights =
    "У Вас нет прав на выполнение данной функции.\r\nОбратитесь к администратору Комплекса.";
inline constexpr const char* kMsgRecordNotFound =
    "Указанная запись не найдена.\r\nВозможно она была изменена или удалена другим пользователем.";

// The scope values that stand for "all templates" and "all units".
inline constexpr std::int64_t kAllTemplates = -1;
inline constexpr const char* kAllUnits = "Все ОКПО";

}  // namespace ovidat::access
