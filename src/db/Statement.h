#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/DbTimestamp.h"
#include "db/ResultSet.h"

namespace ovidat::db {

class Transaction;

// A prepared statement with named parameters (":NAME" in the text, names
// compared without regard to letter case). Values always travel as typed
// parameters, never inside the SQL text.
class Statement {
public:
    Statement(Transaction& transaction, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& setInt64(const std::string& name, std::int64_t value);
    Statement& setText(const std::string& name, const std::string& value);
    Statement& setBlob(const std::string& name, const std::string& bytes);
    Statement& setTimestamp(const std::string& name, const DbTimestamp& value);
    Statement& setNull(const std::string& name);

    // Runs a statement that returns no rows.
    void execute();
    // Runs a query; the result set reads its rows.
    ResultSet open();

    const std::vector<std::string>& parameterNames() const;

    // Replaces every ":NAME" outside quotes and comments by "?" and returns the
    // names in order of appearance.
    static std::string translateParameters(const std::string& sql, std::vector<std::string>& names);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ovidat::db
