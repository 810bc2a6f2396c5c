#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::db {

class FirebirdConnection;
class Transaction;

// The settings the database needs (the settings file in the program).
class IDatabaseSettings {
public:
    virtual ~IDatabaseSettings() = default;
    virtual std::string databaseName() = 0;                             // DBName
    virtual void setDatabaseName(const std::string& name) = 0;
    virtual std::string databasePassword() = 0;                         // Taimyr, unprotected
    virtual void setDatabasePassword(const std::string& password) = 0;  // empty: back to the default
    virtual void setInitializedCryptoApiBeforeRun(bool value) = 0;
    virtual std::string updateFolder() = 0;                             // UpdateDirName
};

// The connection dialog ("Конфигуратор БД"), shown by the desktop application.
class IDatabaseConfigDialog {
public:
    virtual ~IDatabaseConfigDialog() = default;
    // True when the user chose "Соединиться"; the chosen name and password are then read.
    virtual bool Execute(const std::string& defaultPath, const std::string& errorMessage) = 0;
    virtual std::string databaseName() const = 0;
    virtual std::string password() const = 0;
};

// Where new databases go and with which password they are made.
struct DatabaseEnvironment {
    std::string applicationFolder;     // the program's folder
    std::string fallbackFolder;        // the per-user data folder (TAVRO/Ovidat)
    std::string installationPassword;  // the database user's password given at installation
    std::string logFolder;             // where failed structure updates leave their log
    bool embeddedEngine = true;        // the embedded engine is installed (see EmbeddedMode.h)
};

// Texts of opening and creating the database.
inline constexpr const char* kMsgWrongPassword =
    "Указан неверный пароль или пользователь OVIDAT не существует в СУБД Firebird.";
inline constexpr const char* kMsgRetryConnect = "При подключении к БД что-то пошло не так.\r\nПроизвести повторную попытку?";
inline constexpr const char* kMsgBadFileName = "Имя файла базы данных содержит недопустимые символы";
inline constexpr const char* kMsgCannotCreateFile = "Не удалось создать файл БД. Обратитесь в техническую поддержку";
inline constexpr const char* kMsgSwitchingTo =
    "Путь к файлу базы данных содержит недопустимые символы\r\nПереключаемся на базу данных в ";
inline constexpr const char* kMsgCreatingIn =
    "Путь к файлу базы данных содержит недопустимые символы\r\nБаза данных будет создана в ";
inline constexpr const char* kCaptionOpenFile = "Открытие файла БД";
inline constexpr const char* kCaptionCreateFile = "Создание файла БД";
inline constexpr const char* kPlaceApplicationFolder = "папке приложения";
inline constexpr const char* kPlaceDefaultFolder = "папке по умолчанию";
inline constexpr const char* kMsgNoFolder = "Каталог для размещения файла базы данных не существует";
inline constexpr const char* kMsgCannotCreateFolder = "Не удается создать папку: %s";
inline constexpr const char* kMsgFileExists = "Файл с таким именем уже существует. Укажите другой путь.";
inline constexpr const char* kMsgNotOwnDatabase =
    "Указанный файл базы данных\r\nне предназначен для использования\r\nс данным программным обеспечением.\r\n"
    "Укажите другой файл и повторите попытку.";
inline constexpr const char* kMsgNotADatabase =
    "Файл базы данных\r\n%s\r\nпуст или не является базой данных (возможно, её создание было прервано).\r\n"
    "Создать новую базу данных? Прежний файл будет сохранён под именем\r\n%s";
inline constexpr const char* kMsgNotADatabaseKept = "Файл базы данных %s пуст или не является базой данных.";
inline constexpr const char* kMsgConnected = "Соединение с БД установлено!";
inline constexpr const char* kCaptionTestConnection = "Проверка соединения с БД";

// Finding, opening and creating the database; mode, identifiers and version.
class DatabaseService {
public:
    // Turns an error into the user's text, shown when asked (the program's error handler).
    using ErrorHandler = std::function<std::string(const std::exception& error, bool show)>;

    DatabaseService(FirebirdConnection& database, Transaction& readTransaction, IDatabaseSettings& settings,
                    platform::IUserInteraction& ui, IDatabaseConfigDialog& dialog, DatabaseEnvironment environment,
                    ErrorHandler errorHandler);

    bool OpenDatabase(bool needClearAppUpdate = false);
    void CloseDataBase();
    void DataBaseBeforeConnect(FirebirdConnection& connection);
    bool CheckPersonalMode();
    bool TestConnectToDatabase(const std::string& databaseName, bool showMessage);
    bool IsOwnDatabase(FirebirdConnection& connection);
    std::int64_t GetNewIdForTable(const std::string& tableName);
    int GetVersionDB();
    bool CreateLocalDatabase(const std::string& fileName, bool allowCreateFolders, bool isFallback);
    void SetupUpdates();

    bool isPersonalMode() const { return personalMode_; }
    // True when the database is opened by the embedded engine (IsEmbeddedConnection).
    bool isEmbeddedMode() const;
    // The connection that error handling closes on a network failure.
    FirebirdConnection& currentDataBase() { return *currentDataBase_; }
    // Clears the stored application update (set by the application update).
    void setClearAppUpdate(std::function<void()> clear) { clearAppUpdate_ = std::move(clear); }

private:
    enum class OpenStep { Opened, Retry, Failed };
    OpenStep connectOnce();
    bool redirectCreation(const std::string& fileName, bool allowCreateFolders, bool isFallback);
    OpenStep offerNewDatabase(const std::string& fileName);
    bool createDatabaseFile(const std::string& fullName);
    bool askConnectionDialog(const std::string& message);

    FirebirdConnection& database_;
    Transaction& readTransaction_;
    IDatabaseSettings& settings_;
    platform::IUserInteraction& ui_;
    IDatabaseConfigDialog& dialog_;
    DatabaseEnvironment environment_;
    ErrorHandler errorHandler_;
    FirebirdConnection* currentDataBase_;
    std::function<void()> clearAppUpdate_;
    bool personalMode_ = false;
};

}  // namespace ovidat::db
