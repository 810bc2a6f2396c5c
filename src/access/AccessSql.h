#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "access/AccessRecords.h"

namespace ovidat::db {
class Statement;
class Transaction;
}  // namespace ovidat::db

// Small helpers shared by the user and access operations.
namespace ovidat::access {

// Binds the text, or NULL for an empty text.
void setTextOrNull(db::Statement& statement, const std::string& name, const std::string& value);

// The next identifier of a table's generator ("GEN_" + table + "_ID") through
// GET_NEWIDGENERATOR, drawn in the given transaction.
std::int64_t newIdForTable(db::Transaction& transaction, const std::string& tableName);

// The candidates of a selection dialog: a query of ID, NAME and DESCRIPTION
// with one identifier parameter.
std::vector<SelectItem> readSelectItems(db::Transaction& transaction, const char* sql, const std::string& parameter,
                                        std::int64_t value);

// A foreign-key violation of the engine (rows still refer to the row).
bool isForeignKeyViolation(const std::exception& error);

// Length of a UTF-8 text in characters.
std::size_t characterCount(const std::string& text);

// The text without leading and trailing blanks.
std::string trimmed(const std::string& text);

}  // namespace ovidat::access
