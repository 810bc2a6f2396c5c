/*
 * Runs the users subcommand: usageError rejects inconsistent options before anything is opened,
 * then run opens an administrator session, requires the rights-administration function and
 * dispatches to list, add, passwd or changeRight. The access-layer stores expect dialogs;
 * GivenUser answers them with command-line values and NoDialogs declines every other prompt, so
 * nothing interactive is shown. Users are found by login through userId, and rights are addressed
 * by a RightTarget, a function number or a role id, with an optional scope row of template and
 * unit. Any exception from the actions is reported through the session and becomes kExitFailed.
 */
#include "cli/UsersCommand.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "access/AccessDialogs.h"
#include "access/AccessRights.h"
#include "access/AccessSql.h"
#include "access/RightStore.h"
#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "platform/SessionState.h"

namespace ovidat::cli {

namespace {

// Logins longer than this many characters are rejected in usageError, before a session is opened.
constexpr std::size_t kMaxLoginLength = 15;

// The user dialog, filled from the command line: the given fields (when
// any) and the password (when one was read).
class GivenUser : public access::IUserAttrDialog {
public:
    GivenUser(std::optional<access::UserRecord> fields, std::optional<std::string> password)
        : fields_(std::move(fields)), password_(std::move(password))
    {
    }
    // With no fields the store's record is left as it is, so passwd changes only the password; the
    // password is always overwritten, and an empty optional means that no password is given.
    bool Execute(access::UserRecord& record, std::optional<std::string>& password) override
    {
        if (fields_) record = *fields_;
        password = password_;
        return true;
    }

private:
    std::optional<access::UserRecord> fields_;
    std::optional<std::string> password_;
};

// The stores of the command; their dialogs are never shown.
struct NoDialogs : access::IRoleAttrDialog, access::ISelectFuncOrRoleDialog, access::IFTESNSelectDialog {
    // Each NoDialogs answer is a refusal, an empty selection or no scope, so a store that tries to
    // prompt gets nothing chosen.
    bool Execute(access::RoleRecord&) override { return false; }
    std::vector<std::int64_t> Execute(const std::string&, const std::vector<access::SelectItem>&) override
    {
        return {};
    }
    std::optional<access::ScopeRecord> Execute(const access::FTESNSelectRequest&) override { return std::nullopt; }
};

void printScopes(const std::vector<access::ScopeRow>& scopes, std::ostream& out)
{
    // An empty scope list prints as unrestricted; otherwise the first scope follows a space and
    // each later one a semicolon, as in " template 7 (...), unit ...; template 8 (...), unit ...".
    if (scopes.empty()) out << " all templates and units";
    const char* separator = " ";
    for (const auto& scope : scopes) {
        out << separator << "template " << scope.ID_FT << " (" << scope.INDEX_FT << "), unit " << scope.CODE_ESN;
        separator = "; ";
    }
    out << '\n';
}

void printRights(access::RightStore& rights, std::int64_t userId, std::ostream& out)
{
    // A role group prints once with the role's scopes; any other group prints each of its child
    // functions with that function's own scopes.
    for (const auto& group : access::BuildRightsTree(rights.ReadUserRights(userId))) {
        if (group.isRoleGroup()) {
            out << "  role \"" << group.caption << "\":";
            printScopes(rights.ReadScopes(group.rightId), out);
            continue;
        }
        for (const auto& function : group.children) {
            out << "  function " << function.functionId << " \"" << function.caption << "\":";
            printScopes(rights.ReadScopes(function.rightId), out);
        }
    }
}

}  // namespace

void UsersCommand::declare(CLI::App& command)
{
    command.add_option("action", action_, "list | add | passwd | grant | revoke")
        ->required()
        ->check(CLI::IsMember({"list", "add", "passwd", "grant", "revoke"}));
    command.add_option("login", login_, "login of the user");
    command.add_option("--name", userName_, "user name (add)");
    command.add_option("--department", department_, "department (add)");
    command.add_option("--note", note_, "description (add)");
    command.add_option("--phone", phone_, "phone (add)");
    command.add_option("--email", email_, "e-mail address (add)");
    command.add_flag("--no-password", noPassword_, "add the user without a password");
    command.add_option("--function", function_, "access function 1..11 (grant, revoke)")->check(CLI::Range(1, 11));
    command.add_option("--role", role_, "role name (grant, revoke)");
    command.add_option("--template", template_, "template ID_FT of the scope row (grant, revoke)");
    command.add_option("--unit", unit_, "OKPO code of the scope row (grant, revoke)");
    options_.declare(command);
}

int UsersCommand::usageError(CliStreams& streams) const
{
    // Every action except list names a user; the checks run in this order, so the first problem
    // found is the one reported.
    if (action_ != "list" && login_.empty()) {
        streams.err << "A login is required\n";
        return kExitUsage;
    }
    if (access::characterCount(login_) > kMaxLoginLength) {
        streams.err << "A login has at most " << kMaxLoginLength << " characters\n";
        return kExitUsage;
    }
    const bool rights = action_ == "grant" || action_ == "revoke";
    // Grant and revoke need exactly one of --function and --role: giving both, or neither, fails
    // here.
    if (rights && function_.has_value() == !role_.empty()) {
        streams.err << "Give either --function or --role\n";
        return kExitUsage;
    }
    // Scope rows are offered as the rights window offers them.
    if (function_ && *function_ <= access::kFuncLoadTemplate && (template_ || !unit_.empty())) {
        streams.err << "Functions 1, 2 and 3 are not limited to templates or units\n";
        return kExitUsage;
    }
    // The delete-template function may be scoped by template, but not by unit.
    if (function_ && *function_ == access::kFuncDeleteTemplate && !unit_.empty()) {
        streams.err << "Function 4 is limited to templates only\n";
        return kExitUsage;
    }
    // Scope and right options given to list, add or passwd are rejected rather than ignored.
    if (!rights && (function_ || !role_.empty() || template_ || !unit_.empty())) {
        streams.err << "--function, --role, --template and --unit belong to grant and revoke\n";
        return kExitUsage;
    }
    return kExitSuccess;
}

int UsersCommand::run(CliStreams& streams)
{
    // Usage errors are caught before the session opens, so no password is asked for a malformed
    // command.
    if (const int usage = usageError(streams); usage != kExitSuccess) return usage;
    AdminSession session(streams, input_);
    if (!session.open(options_)) return kExitFailed;
    // Every action, list included, needs the rights-administration function.
    if (!session.require(access::kFuncAdministerRights)) return kExitFailed;
    try {
        if (action_ == "list") return list(session, streams);
        if (action_ == "add") return add(session, streams);
        if (action_ == "passwd") return passwd(session, streams);
        // Anything other than list, add or passwd is grant or revoke, since declare limits the
        // action to the five names.
        return changeRight(session, streams, action_ == "grant");
    } catch (...) {
        session.showCurrentError();
        return kExitFailed;
    }
}

std::optional<std::int64_t> UsersCommand::userId(AdminSession& session, CliStreams& streams)
{
    GivenUser none(std::nullopt, std::nullopt);
    // A store whose dialog supplies nothing is enough for a lookup by login.
    const auto user = access::UserStore(session.context(), none).FindUserByLogin(login_);
    if (!user) streams.err << "No user with the login " << login_ << "\n";
    // A missing login is reported here, so callers only return kExitFailed.
    return user ? std::optional<std::int64_t>(user->ID_USER) : std::nullopt;
}

int UsersCommand::list(AdminSession& session, CliStreams& streams)
{
    GivenUser none(std::nullopt, std::nullopt);
    NoDialogs dialogs;
    access::UserStore users(session.context(), none);
    access::RoleStore roles(session.context(), dialogs, dialogs);
    // printRights then runs one rights query per user, plus one scope query for each role group
    // and for each function.
    access::RightStore rights(session.context(), users, roles, dialogs, dialogs);
    users.RefreshUserList();
    for (const auto& user : users.UserListQuery().rows()) {
        streams.out << user.ID_USER << '\t' << user.LOGIN << '\t' << user.NAME << '\t' << user.DEPARTMENT << '\t'
                    << user.PHONE << '\t' << user.EMAIL << '\n';
        printRights(rights, user.ID_USER, streams.out);
    }
    return kExitSuccess;
}

int UsersCommand::add(AdminSession& session, CliStreams& streams)
{
    std::optional<std::string> password;
    // With --no-password no prompt is made and the dialog passes an empty password optional.
    if (!noPassword_) password = session.input().secret("New password of " + login_ + ": ", streams.err);
    // Both the record and the edit call use -1 as the id; after a successful edit the assigned
    // ID_USER is read from the query's current row.
    GivenUser dialog(access::UserRecord{-1, login_, userName_, department_, note_, phone_, email_}, password);
    access::UserStore users(session.context(), dialog);
    if (!users.EditUserListById(-1)) return kExitFailed;
    streams.out << "added " << users.UserListQuery().current().ID_USER << '\t' << login_ << '\n';
    return kExitSuccess;
}

int UsersCommand::passwd(AdminSession& session, CliStreams& streams)
{
    const auto id = userId(session, streams);
    if (!id) return kExitFailed;
    // No fields are given, so the stored record stays and only the password is replaced.
    GivenUser dialog(std::nullopt, session.input().secret("New password of " + login_ + ": ", streams.err));
    access::UserStore users(session.context(), dialog);
    return users.EditUserListById(*id) ? kExitSuccess : kExitFailed;
}

int UsersCommand::changeRight(AdminSession& session, CliStreams& streams, bool grant)
{
    const auto id = userId(session, streams);
    if (!id) return kExitFailed;
    GivenUser none(std::nullopt, std::nullopt);
    NoDialogs dialogs;
    access::UserStore users(session.context(), none);
    access::RoleStore roles(session.context(), dialogs, dialogs);
    access::RightStore rights(session.context(), users, roles, dialogs, dialogs);
    // The target starts with the function, if any; a role name is resolved to its id below, so
    // after usageError exactly one of the two is set.
    access::RightTarget target{function_, std::nullopt};
    if (!role_.empty()) {
        const auto role = roles.FindRoleByName(role_);
        if (!role) {
            streams.err << "No role named " << role_ << "\n";
            return kExitFailed;
        }
        target.roleId = role->ID_ROLE;
    }
    std::optional<access::ScopeRecord> scope;
    // A unit without --template uses kAllTemplates; a template without --unit keeps an empty unit
    // code.
    if (template_ || !unit_.empty()) scope = access::ScopeRecord{template_.value_or(access::kAllTemplates), unit_};
    if (grant) {
        // Granting reports success unless GrantRight throws, which run turns into kExitFailed.
        rights.GrantRight(*id, target, scope);
        return kExitSuccess;
    }
    // Removing the last scope row would widen the right to every template and unit.
    const auto right = rights.FindRight(*id, target);
    // The guard applies only when a scope is named and the right exists with exactly one scope
    // row; revoking the whole right, with no scope given, is not blocked.
    if (scope && right && rights.ReadScopes(*right).size() == 1) {
        streams.err << "This is the right's last scope row; revoke the right itself instead\n";
        return kExitFailed;
    }
    rights.RevokeRight(*id, target, scope);
    return kExitSuccess;
}

}  // namespace ovidat::cli
