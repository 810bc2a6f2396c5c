#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DbTestDatabase.h"
#include "ScriptedInteraction.h"
#include "access/AccessContext.h"
#include "access/AccessDialogs.h"
#include "access/AccessRights.h"
#include "app/ExceptionHandling.h"
#include "platform/SessionState.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"

namespace ovidat::test {

// The access dialogs, answered by the test: each answer is a function given
// before the operation; a dialog without an answer fails the test.
class ScriptedAccessDialogs : public access::IESNAttrDialog,
                              public access::IUserAttrDialog,
                              public access::IRoleAttrDialog,
                              public access::ISelectFuncOrRoleDialog,
                              public access::IFTESNSelectDialog {
public:
    std::function<bool(access::ESNRecord&)> onUnit;
    std::function<bool(access::UserRecord&, std::optional<std::string>&)> onUser;
    std::function<bool(access::RoleRecord&)> onRole;
    std::function<std::vector<std::int64_t>(const std::string&, const std::vector<access::SelectItem>&)> onSelect;
    std::function<std::optional<access::ScopeRecord>(const access::FTESNSelectRequest&)> onScope;
    int shown = 0;

    bool Execute(access::ESNRecord& record) override;
    bool Execute(access::UserRecord& record, std::optional<std::string>& password) override;
    bool Execute(access::RoleRecord& record) override;
    std::vector<std::int64_t> Execute(const std::string& caption,
                                      const std::vector<access::SelectItem>& items) override;
    std::optional<access::ScopeRecord> Execute(const access::FTESNSelectRequest& request) override;
};

// One workstation on a database: its connection with the two transactions,
// its session (server mode, a current user), messages and error handler.
class Workstation {
    std::unique_ptr<db::FirebirdConnection> connection_;
    db::Transaction read_;
    db::Transaction write_;

public:
    ScriptedInteraction ui;
    ScriptedAccessDialogs dialogs;
    platform::SessionState session;

private:
    app::ExceptionHandler handler_;
    access::AccessContext context_;

public:
    access::AccessRights rights{context_};

    explicit Workstation(std::unique_ptr<db::FirebirdConnection> connection, std::int64_t currentUser = 0);
    ~Workstation();

    db::FirebirdConnection& connection() { return *connection_; }
    access::AccessContext& context() { return context_; }
    // Closes the connection and opens it again, as after a change of database.
    void reconnect();

    // Texts of the messages shown so far.
    std::vector<std::string> messageTexts() const;
    std::string lastMessage() const;

    // Direct SQL for seeding and checking, each in its own committed transaction.
    void execute(const std::string& sql);
    std::int64_t count(const std::string& sql);
    std::optional<std::string> text(const std::string& sql);
};

// An embedded database at the current structure version (with USERS.EMAIL).
class AccessDatabase {
public:
    AccessDatabase();
    std::unique_ptr<db::FirebirdConnection> connect() const { return schema_.connect(); }

private:
    SchemaDatabase schema_;
};

// The same on the test server; check ServerSchemaDatabase::serverAvailable() first.
class ServerAccessDatabase {
public:
    ServerAccessDatabase();
    std::unique_ptr<db::FirebirdConnection> connect() const { return schema_.connect(); }

private:
    ServerSchemaDatabase schema_;
};

// Brings a version-4 schema to the current structure.
void applyBuiltInUpdate(db::FirebirdConnection& connection);

// The SQL text of a string (quotes doubled), for seeding.
std::string quoted(const std::string& text);

}  // namespace ovidat::test
