#pragma once

#include <string>
#include <vector>

namespace ovidat::db {

class FirebirdConnection;
class Transaction;

// One unit of an SQL script as the database's own script tool reads it.
struct ScriptItem {
    enum class Kind {
        Sql,       // a statement for the server
        Commit,    // COMMIT [WORK]
        Rollback,  // ROLLBACK [WORK]
        Ignored,   // a setting of the script tool itself (SET NAMES, SET SQL DIALECT, ...)
    };
    Kind kind;
    std::string text;  // the statement without its terminator
};

// Runs SQL scripts in the form the database's tools accept: statements end
// with the terminator (";" unless changed with "SET TERM"), "--" and "/* */"
// comments and quoted texts may hold anything, including the terminator.
// Statements that need a database of their own (CONNECT, CREATE DATABASE)
// are refused: the script runs on the given connection.
class ScriptRunner {
public:
    enum class Mode {
        // Every statement is committed (retaining) once it has run, so that a
        // table is usable right after its CREATE: for building a new database.
        AutoCommit,
        // The whole script runs in the caller's transaction; the caller commits or
        // rolls back. COMMIT and ROLLBACK inside the script are refused.
        SingleTransaction,
    };

    ScriptRunner(FirebirdConnection& connection, Transaction& transaction, Mode mode);

    void run(const std::string& script);

    // Splits a script into its items; raises ovidat::Error for refused statements.
    static std::vector<ScriptItem> parse(const std::string& script);

private:
    FirebirdConnection& connection_;
    Transaction& transaction_;
    Mode mode_;
};

}  // namespace ovidat::db
