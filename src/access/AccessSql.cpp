/*
 * Provides the small steps the access operations share: binding NULL for empty texts, drawing
 * generator identifiers, reading dialog candidates, recognising foreign-key violations, and
 * measuring and trimming texts.
 */
#include "access/AccessSql.h"

#include "common/Errors.h"
#include "db/FirebirdError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::access {

void setTextOrNull(db::Statement& statement, const std::string& name, const std::string& value)
{
    if (value.empty()) {
        statement.setNull(name);
    } else {
        statement.setText(name, value);
    }
}

std::int64_t newIdForTable(db::Transaction& transaction, const std::string& tableName)
{
    db::Statement query(transaction, "SELECT NEW_ID FROM GET_NEWIDGENERATOR(:TABLE_NAME)");
    query.setText("TABLE_NAME", tableName);
    auto rows = query.open();
    // An empty result from the generator procedure is raised as an error instead of returning an
    // invented identifier.
    if (!rows.next()) throw Error("No generator value for " + tableName);
    return rows.int64("NEW_ID");
}

std::vector<SelectItem> readSelectItems(db::Transaction& transaction, const char* sql, const std::string& parameter,
                                        std::int64_t value)
{
    db::Statement query(transaction, sql);
    query.setInt64(parameter, value);
    auto rows = query.open();
    std::vector<SelectItem> items;
    while (rows.next()) items.push_back(SelectItem{rows.int64("ID"), rows.text("NAME"), rows.text("DESCRIPTION")});
    return items;
}

bool isForeignKeyViolation(const std::exception& error)
{
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    if (database == nullptr || database->kind() != DatabaseError::Kind::Engine) return false;
    // The engine code is tried first; failing that, a Firebird error is asked whether it carries
    // the foreign-key code among its codes.
    if (database->engineCode() == db::isc::kForeignKey) return true;
    const auto* firebird = dynamic_cast<const db::FirebirdError*>(&error);
    return firebird != nullptr && firebird->hasCode(db::isc::kForeignKey);
}

std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so counting every other byte counts
        // characters: "жук" is six bytes and gives 3.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-blank, inclusive. For "  ab " first is 2 and
    // last is 3, so substr(2, 2) gives "ab".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace ovidat::access
