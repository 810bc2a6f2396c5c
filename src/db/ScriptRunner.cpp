/*
 * Splits an SQL script into statements the way the database's script tool does, and runs them on
 * an existing connection and transaction. parse walks the text once, skipping quoted texts and
 * comments and cutting at the current terminator; it handles SET TERM itself. Each piece it cuts
 * is stripped of leading comments and blanks and then classified. run refuses COMMIT and ROLLBACK
 * up front in single-transaction mode, then executes the items in order.
 */
#include "db/ScriptRunner.h"

#include <regex>

#include "common/Errors.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"

namespace ovidat::db {

namespace {

// Position after the quoted text or comment that starts at pos; pos when none does.
std::size_t skipQuotedOrComment(const std::string& text, std::size_t pos)
{
    // A doubled quote character stands for one quote inside the text, so 'it''s' is skipped as one
    // piece; an unclosed quote runs to the end of the text.
    const char c = text[pos];
    if (c == '\'' || c == '"') {
        std::size_t end = pos + 1;
        while (end < text.size()) {
            if (text[end] == c) {
                if (end + 1 < text.size() && text[end + 1] == c) {
                    end += 2;
                    continue;
                }
                return end + 1;
            }
            ++end;
        }
        return text.size();
    }
    if (text.compare(pos, 2, "--") == 0) {
        const auto end = text.find('\n', pos);
        // A line comment ends just before its newline, which is left for the caller.
        return end == std::string::npos ? text.size() : end;
    }
    if (text.compare(pos, 2, "/*") == 0) {
        const auto end = text.find("*/", pos + 2);
        // An unclosed block comment runs to the end of the text.
        return end == std::string::npos ? text.size() : end + 2;
    }
    return pos;
}

// The statement without leading blanks and comments and trailing blanks.
std::string significant(const std::string& statement)
{
    std::size_t pos = 0;
    for (;;) {
        while (pos < statement.size() && std::isspace(static_cast<unsigned char>(statement[pos]))) ++pos;
        if (pos >= statement.size()) return {};
        // A leading quote belongs to the statement, e.g. a quoted identifier, so the loop stops
        // there instead of skipping it.
        if (statement[pos] == '\'' || statement[pos] == '"') break;
        const auto after = skipQuotedOrComment(statement, pos);
        if (after == pos) break;
        pos = after;
    }
    auto end = statement.size();
    while (end > pos && std::isspace(static_cast<unsigned char>(statement[end - 1]))) --end;
    return statement.substr(pos, end - pos);
}

const std::regex& setTerm()
{
    // Matches a whole trimmed statement such as "SET TERM ^"; the new terminator is any run of
    // non-blank characters.
    static const std::regex re(R"(^SET\s+TERM\s+(\S+)$)", std::regex::icase);
    return re;
}

ScriptItem::Kind classify(const std::string& statement)
{
    static const std::regex toolSetting(
        R"(^SET\s+(SQL\s+DIALECT\s+3|NAMES\s+\w+|AUTODDL(\s+\w+)?|ECHO(\s+\w+)?|LIST(\s+\w+)?|COUNT(\s+\w+)?|)"
        R"(WARNINGS(\s+\w+)?|WNG(\s+\w+)?|BAIL(\s+\w+)?|HEADING(\s+\w+)?|STATS(\s+\w+)?|TIME(\s+\w+)?|)"
        R"(PLAN(\s+\w+)?|BLOB(DISPLAY)?(\s+\w+)?)$)",
        std::regex::icase);
    static const std::regex commit(R"(^COMMIT(\s+WORK)?$)", std::regex::icase);
    static const std::regex rollback(R"(^ROLLBACK(\s+WORK)?$)", std::regex::icase);
    static const std::regex refused(
        R"(^(CONNECT|CREATE\s+DATABASE|CREATE\s+SCHEMA|DROP\s+DATABASE|INPUT|OUTPUT|SHOW|QUIT|EXIT|SHELL|EDIT|HELP|SET\s+SQL\s+DIALECT)\b)",
        std::regex::icase);
    // Order matters: "SET SQL DIALECT 3" matches the tool settings and is ignored, while any other
    // dialect falls through to the refused list and throws.
    if (std::regex_match(statement, toolSetting)) return ScriptItem::Kind::Ignored;
    if (std::regex_match(statement, commit)) return ScriptItem::Kind::Commit;
    if (std::regex_match(statement, rollback)) return ScriptItem::Kind::Rollback;
    // The pattern is anchored at the start and ends in a word boundary, so "SHOW TABLES" is
    // refused but a longer word that merely begins with SHOW is not. The error quotes at most 80
    // characters of the statement.
    if (std::regex_search(statement, refused)) {
        throw Error("Statement not supported in a script run on an open database: " + statement.substr(0, 80));
    }
    return ScriptItem::Kind::Sql;
}

}  // namespace

std::vector<ScriptItem> ScriptRunner::parse(const std::string& script)
{
    std::vector<ScriptItem> items;
    std::string terminator = ";";
    std::size_t start = 0;
    auto finish = [&](std::size_t end) {
        const std::string statement = significant(script.substr(start, end - start));
        if (statement.empty()) return;
        std::smatch match;
        // SET TERM produces no item; it changes the terminator for the rest of the text, e.g.
        // after "SET TERM ^ ;" statements end at "^" until "SET TERM ; ^".
        if (std::regex_match(statement, match, setTerm())) {
            terminator = match[1].str();
            return;
        }
        items.push_back({classify(statement), statement});
    };
    std::size_t pos = 0;
    while (pos < script.size()) {
        // Terminators inside quotes or comments never split a statement, since those are skipped
        // whole.
        if (const auto after = skipQuotedOrComment(script, pos); after != pos) {
            pos = after;
            continue;
        }
        if (script.compare(pos, terminator.size(), terminator) == 0) {
            finish(pos);
            pos += terminator.size();
            start = pos;
            continue;
        }
        ++pos;
    }
    // The text after the last terminator still counts, so a final statement without a terminator
    // is not lost.
    finish(script.size());
    return items;
}

ScriptRunner::ScriptRunner(FirebirdConnection& connection, Transaction& transaction, Mode mode)
    : connection_(connection), transaction_(transaction), mode_(mode)
{
}

void ScriptRunner::run(const std::string& script)
{
    const auto items = parse(script);
    const bool single = mode_ == Mode::SingleTransaction;
    for (const auto& item : items) {
        // Checked for all items before anything runs, so a refused script executes no statement.
        if ((item.kind == ScriptItem::Kind::Commit || item.kind == ScriptItem::Kind::Rollback) && single) {
            throw Error("A script applied as one transaction may not contain " + item.text);
        }
    }
    if (!transaction_.isActive()) transaction_.start();
    for (const auto& item : items) {
        switch (item.kind) {
        case ScriptItem::Kind::Ignored: break;
        // COMMIT keeps the transaction open by committing with retaining; ROLLBACK ends it and
        // starts a new one on the same object.
        case ScriptItem::Kind::Commit: transaction_.commitRetaining(); break;
        case ScriptItem::Kind::Rollback: transaction_.rollback(); transaction_.start(); break;
        case ScriptItem::Kind::Sql:
            connection_.executeImmediate(transaction_, item.text);
            // In AutoCommit mode the work of each statement is committed right after it runs.
            if (!single) transaction_.commitRetaining();
            break;
        }
    }
}

}  // namespace ovidat::db
