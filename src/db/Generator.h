#pragma once

#include <cstdint>
#include <string>

namespace ovidat::db {

class Transaction;

// Reads and advances a database generator (sequence) by name. The name is
// sent as a quoted identifier, so it can never change the statement.
std::int64_t nextGeneratorValue(Transaction& transaction, const std::string& generatorName, std::int64_t step = 1);
std::int64_t currentGeneratorValue(Transaction& transaction, const std::string& generatorName);

// A name as a delimited identifier: inside double quotes, quotes doubled.
std::string quoteIdentifier(const std::string& name);

}  // namespace ovidat::db
