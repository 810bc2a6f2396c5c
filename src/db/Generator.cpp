/*
 * Reads and advances generators through a one-row GEN_ID query on RDB$DATABASE. The generator name
 * is embedded as a delimited identifier, and the step is bound as a parameter.
 */
#include "db/Generator.h"

#include "db/Statement.h"

namespace ovidat::db {

std::string quoteIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        // Each double quote is doubled, so ab"c becomes "ab""c".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::int64_t nextGeneratorValue(Transaction& transaction, const std::string& generatorName, std::int64_t step)
{
    Statement statement(transaction, "SELECT GEN_ID(" + quoteIdentifier(generatorName) +
                                         ", CAST(:STEP AS BIGINT)) NEW_ID FROM RDB$DATABASE");
    statement.setInt64("STEP", step);
    auto rows = statement.open();
    rows.next();
    return rows.int64("NEW_ID");
}

std::int64_t currentGeneratorValue(Transaction& transaction, const std::string& generatorName)
{
    // A step of 0 returns the current value without changing it.
    return nextGeneratorValue(transaction, generatorName, 0);
}

}  // namespace ovidat::db
