/*
 * Maps database exceptions to the user's texts and answers yes/no questions about them. Each
 * exception is first narrowed to DatabaseError; its kind then picks the path. Role and client
 * errors keep their own text, with one special case each. Engine errors go through an ordered list
 * of SQL code and engine code checks in engineMessage. When nothing matches, an ovidat::Error with
 * the filled-in general text is thrown instead of a value.
 */
#include "db/DatabaseErrorMessages.h"

#include "common/Errors.h"
#include "db/FirebirdError.h"

namespace ovidat::db {

namespace {

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that holds the searched text is
    // not replaced again: "ab" with "a"→"aa" gives "aab", not an endless loop.
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // A text of only spaces and line breaks gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The operating system's reason that follows the client's open failure text.
std::string openFailureReason(const std::string& message)
{
    // Only called when the message contains the marker; the last occurrence is used, so for
    // "...Error while trying to open file\n No such file." the reason is "No such file." with its
    // padding trimmed.
    const auto pos = message.rfind(kOpenFileFailure);
    return replaceAll(trim(message.substr(pos + std::string(kOpenFileFailure).size())), "файл.",
                      "файл базы данных.");
}

bool hasCode(const DatabaseError& error, std::int64_t code)
{
    // The top-level engine code is checked first; otherwise a FirebirdError is asked through its
    // own hasCode.
    if (error.engineCode() == code) return true;
    const auto* fb = dynamic_cast<const FirebirdError*>(&error);
    return fb != nullptr && fb->hasCode(code);
}

std::string generalText(const DatabaseError& error)
{
    // The placeholders are filled by plain text replacement, not printf, so a "%" inside the
    // engine's message cannot disturb the result.
    std::string text = kMsgGeneralDatabaseError;
    text = replaceAll(text, "SQL код ошибки: %d", "SQL код ошибки: " + std::to_string(error.sqlCode()));
    text = replaceAll(text, "IB код ошибки: %d", "IB код ошибки: " + std::to_string(error.engineCode()));
    return replaceAll(text, "Сообщение: %s", std::string("Сообщение: ") + error.what());
}

std::optional<std::string> engineMessage(const DatabaseError& error)
{
    const std::string message = error.what();
    const int sql = error.sqlCode();
    // A competing claim of the same new report: Firebird 3 reports it as a
    // lock conflict or, once the other claim exists, as a key violation.
    if ((isLockConflict(error) || sql == -803) && contains(message, kNewReportHeaderViolation)) {
        return kMsgReportBeingCreated;
    }
    if (isLockConflict(error)) return kMsgRecordLocked;
    if (sql == -902 && hasCode(error, isc::kIoError)) {
        // With the client's open failure marker the operating system's reason is shown; without
        // it, the fixed text about the file.
        return contains(message, kOpenFileFailure) ? openFailureReason(message) : kMsgCannotOpenDatabaseFile;
    }
    if (sql == -902 && hasCode(error, isc::kNetworkError)) return kMsgCannotReachServer;
    if (sql == -904 && hasCode(error, isc::kUnavailable)) return kMsgDatabaseUnavailable;
    if (sql == -922 && hasCode(error, isc::kBadDatabaseFormat)) return kMsgCannotOpenDatabaseFile;
    // A duplicate in a unique index (isc_no_dup) is the same user-level fault as a key violation.
    if (sql == -803 && (hasCode(error, isc::kUniqueKey) || hasCode(error, isc::kDuplicateInIndex))) {
        return kMsgRecordExists;
    }
    if (sql == -530 && hasCode(error, isc::kForeignKey)) return kMsgDependentRecords;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> databaseErrorMessage(const std::exception& error)
{
    // Any exception that is not a DatabaseError yields nullopt, which lets other branches of the
    // handler handle it.
    const auto* db = dynamic_cast<const DatabaseError*>(&error);
    if (db == nullptr) return std::nullopt;
    switch (db->kind()) {
    case DatabaseError::Kind::Role:
        // A missing permission (SQL -551) while opening is reported the same way as an unopenable
        // file; other role errors keep their own text.
        if (db->sqlCode() == -551 && hasCode(*db, isc::kNoPermission)) return kMsgCannotOpenDatabaseFile;
        return std::string(db->what());
    case DatabaseError::Kind::Client:
        if (db->clientCode() == DatabaseError::kClientNoDatabaseName) return kMsgNoDatabaseName;
        return std::string(db->what());
    case DatabaseError::Kind::Engine: break;
    }
    // Engine errors without a matching row never return: the general text travels as a thrown
    // Error, which the caller must catch.
    if (auto text = engineMessage(*db)) return text;
    throw Error(generalText(*db));
}

bool isServerUnreachableMessage(const std::string& text)
{
    // Compares the whole text, so only the exact unreachable-server constant matches.
    return text == kMsgCannotReachServer;
}

bool isMissingDatabaseFile(const std::exception& error)
{
    const auto* db = dynamic_cast<const DatabaseError*>(&error);
    // The same condition that makes engineMessage show the operating system's reason, limited to
    // engine errors.
    return db != nullptr && db->kind() == DatabaseError::Kind::Engine && db->sqlCode() == -902 &&
           hasCode(*db, isc::kIoError) && contains(db->what(), kOpenFileFailure);
}

bool isLoginRefused(const std::exception& error)
{
    const auto* db = dynamic_cast<const DatabaseError*>(&error);
    // Unlike isMissingDatabaseFile, the kind of the DatabaseError is not checked.
    return db != nullptr && db->sqlCode() == -902 && hasCode(*db, isc::kLoginRefused);
}

}  // namespace ovidat::db
