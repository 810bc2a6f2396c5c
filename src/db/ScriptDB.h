#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace ovidat::db {

class FirebirdConnection;
class Transaction;

// Texts of the structure updates.
inline constexpr const char* kMsgUpdateDone = "Обновление выполнено успешно.";
inline constexpr const char* kMsgUnsupportedUpdate = "Не поддерживаемый формат обновления БД.";
inline constexpr const char* kMsgNoUpdateNumber = "Обновление не выполнено.\r\nНе указан номер обновления.";
inline constexpr const char* kMsgBadUpdateNumber =
    "Обновление не выполнено.\r\nНеправильный (не является числовым значением) номер обновления.\r\n"
    "Исходный текст для номера обновления: \"%s\"";
inline constexpr const char* kMsgExistsCheckFailed =
    "При проверке уникальности обновления произошла следующая ошибка:\r\n\"%s\"";
inline constexpr const char* kMsgLogInsertFailed =
    "При записи в лог сведений об обновлении произошла следующая ошибка:\r\n\"%s\"";
inline constexpr const char* kMsgVersionFailed =
    "При попытке получить номер последнего установленного обновления базы данных произошла следующая "
    "ошибка:\r\n\"%s\"";
inline constexpr const char* kMsgAppUpdateVersionFailed =
    "При попытке получить версию обновления приложения произошла следующая ошибка:\r\n\"%s\"";

// Loads and applies one structure-update script ("#UpdateScriptFile" text
// with "#UpdateNumber=", "#UpdateComment=" and an SQL body). The body and
// its UPDATE_LOG row are committed together or not at all; a failure never
// raises but ends in the log file "OV_DBUpdate<number>.log" of the log folder.
class TScriptDB {
public:
    // reconnect closes and reopens the connection with its password.
    TScriptDB(FirebirdConnection& database, Transaction& defaultTransaction, std::string logFolder,
              std::function<void()> reconnect);

    void InitParams();
    void LoadScript(std::istream* stream);
    void LoadScript(const std::string& fileName);
    void LoadScriptText(const std::string& text);
    bool ExistsUpdate();
    void ApplyScript();
    void SaveToLogFile();
    int VersionDB();
    std::string VersionUpdateApp();

    const std::vector<std::string>& Script() const { return FScript; }
    const std::string& ScriptBody() const { return FScriptBody; }
    int UpdateNumber() const { return FUpdateNumber; }
    const std::string& UpdateNumberAsString() const { return FUpdateNumberAsString; }
    const std::string& UpdateComment() const { return FUpdateComment; }
    bool UpdateResult() const { return FUpdateResult; }
    bool ValidScript() const { return FValidScript; }
    const std::string& ErrorMessage() const { return FErrorMessage; }
    bool OldStateTransaction() const { return FOldStateTransaction; }
    std::string logFileName() const;

    // Script text as UTF-8: a byte-order mark decides, otherwise UTF-8 when the
    // bytes are valid UTF-8, else the Windows-1251 code page.
    static std::string decodeScriptText(const std::string& bytes);

private:
    void parse();
    void clearOutcome();
    void applyBody();

    FirebirdConnection& FDatabase;
    Transaction& FDefaultTransaction;
    std::string FLogFolder;
    std::function<void()> FReconnect;
    std::vector<std::string> FScript;
    std::string FScriptBody;
    int FUpdateNumber = -1;
    std::string FUpdateNumberAsString;
    std::string FUpdateComment;
    bool FValidScript = false;
    bool FUpdateResult = false;
    std::string FErrorMessage;
    bool FOldStateTransaction = false;
};

// Applies the built-in update and every "*.usf" file of updateFolder (each
// file deleted afterwards, whatever the outcome).
void applyPendingUpdates(TScriptDB& runner, const std::string& updateFolder);

}  // namespace ovidat::db
