/*
 * Builds coordinator queries from SQL fragments. Holders of function 9, granted directly or
 * through a role, are matched by scope rows for the template (or -1) and the unit (or the literal
 * 'Все ОКПО'), then left-joined to their decisions on one report version. CheckCoordinatingData
 * counts coordinators who have not agreed, and ClearCoordinatedDataForReport deletes decisions
 * under a report lock. ChangeCoordinateResult locks the report and checks its state, then
 * postDecision reads the user's row, runs the dialog and updates or inserts. Reads go through the
 * context's reader and writes through WriteTransaction, committed or rolled back via the store.
 */
#include "workflow/Coordination.h"

#include "access/AccessRights.h"
#include "platform/IErrorReporter.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "reports/ReportStore.h"

namespace ovidat::workflow {

namespace {

// The coordinators of a report: users holding function 9 directly or through a role, with a
// scope row covering the template and the unit.
constexpr const char* kDirectCoordinators =
    "select u.id_user, u.login, u.name from users u join userrights ur on ((ur.id_user = u.id_user) and "
    "(ur.id_function = 9)) join ftesn_of_userrights ft on ft.id_userrights = ur.id where ((ft.id_ft = -1) or "
    "(ft.id_ft = :ID_FT)) and ((ft.code_esn = 'Все ОКПО') or (ft.code_esn = :CODE_ESN))";
constexpr const char* kRoleCoordinators =
    "select u.id_user, u.login, u.name from users u join userrights ur on (ur.id_user = u.id_user) join "
    "functions_of_roles fr on ((fr.id_role = ur.id_role) and (fr.id_function = 9)) join ftesn_of_userrights ft on "
    "ft.id_userrights = ur.id where ((ft.id_ft = -1) or (ft.id_ft = :ID_FT)) and ((ft.code_esn = 'Все ОКПО') or "
    "(ft.code_esn = :CODE_ESN))";
// Must follow a parenthesised union, which it aliases res. A coordinator without a decision on
// :ID_RPTI at :DATE_VERSION gets null c columns.
constexpr const char* kVersionCoordination =
    " res left join coordinations c on ((c.id_user = res.id_user) and (c.id_rpti = :ID_RPTI) and (c.date_rpti = "
    ":DATE_VERSION))";

}  // namespace

Coordination::Coordination(reports::ReportStore& store) : store_(store) {}

bool Coordination::CheckCoordinatingData(const std::string& codeEsn, bool showMessage, const db::DbTimestamp& version,
                                         std::int64_t idRpti, std::int64_t idFT)
{
    auto& context = store_.context();
    try {
        // union all may list one user twice, once directly and once through a role. The count is
        // only compared with zero, so this changes nothing. A row counts when it has no decision
        // or a status other than 1. Example: two coordinators, one with status 1 and one with no
        // row, give 1.
        const std::string sql = std::string("select count(*) RESULT from ( ") + kDirectCoordinators + " union all " +
                                kRoleCoordinators + " )" + kVersionCoordination + " where coalesce(c.status, -1) <> 1";
        db::Statement query(context.reader(), sql);
        query.setInt64("ID_FT", idFT).setText("CODE_ESN", codeEsn);
        query.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
        auto rows = query.open();
        // A version with no coordinators at all also counts as agreed.
        if (!rows.next() || rows.int64(0U) == 0) return true;
        // Without showMessage nobody can confirm the forced move, so the result is false.
        if (!showMessage) return false;
        return context.ui.ask(platform::messageBoxText(kAskForceCoordinated), platform::kCaptionWarning, platform::Buttons::YesNo,
                              platform::MessageIcon::Warning) == platform::Answer::Yes;
    } catch (...) {
        // Any error goes to the error handler, which is told whether to show it, and the result is
        // false.
        context.errorHandler.handleCurrent(showMessage);
        return false;
    }
}

bool Coordination::ClearCoordinatedDataForReport(bool showMessage, const db::DbTimestamp& version, std::int64_t idRpti)
{
    auto& context = store_.context();
    // Only when no write transaction is running does this method own its start, commit and
    // rollback.
    const bool started = !context.WriteTransaction.isActive();
    try {
        if (started) context.WriteTransaction.start();
        const bool locked = store_.LockReport(showMessage, version, idRpti);
        // If the lock fails nothing is deleted, but an owned transaction is still committed and
        // false is returned.
        if (locked) {
            db::Statement remove(context.WriteTransaction,
                                 "delete from COORDINATIONS where ID_RPTI = :ID_RPTI and DATE_RPTI = :DATE_VERSION");
            remove.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
            remove.execute();
        }
        if (started) store_.commitWrite();
        return locked;
    } catch (...) {
        // Inside a caller's transaction the error is rethrown, so the caller decides on rollback.
        if (!started) throw;
        store_.rollbackWrite();
        context.showCurrentError();
        return false;
    }
}

bool Coordination::ChangeCoordinateResult()
{
    auto& context = store_.context();
    const reports::ReportVersionRow* current = store_.currentReport();
    // Needs a current report and a dialog set through setDialog beforehand.
    if (!current || !dialog_) return false;
    if (!store_.rights().IsAccessExist(access::kFuncSetCoordination, current->CODE_ESN, true, -1,
                                       store_.currentTemplateId()))
        return false;
    const std::int64_t idRpti = current->ID_RPTI;
    const db::DbTimestamp version = current->DATE_RPTI;
    try {
        context.WriteTransaction.start();
        // If the lock fails or the state has changed, the transaction is committed without changes
        // and the result is false.
        if (!store_.LockReport(true, version, idRpti) || store_.IsReportStateChange(true, version, idRpti)) {
            store_.commitWrite();
            return false;
        }
        // The result is true even when the user cancels the dialog, because postDecision then
        // writes nothing.
        postDecision(idRpti, version);
        store_.commitWrite();
        return true;
    } catch (...) {
        store_.rollbackWrite();
        context.showCurrentError();
        return false;
    }
}

void Coordination::postDecision(std::int64_t idRpti, const db::DbTimestamp& version)
{
    auto& context = store_.context();
    const std::int64_t user = context.session.FCurrentUserId;
    db::Statement query(context.WriteTransaction,
                        "select * from COORDINATIONS where ID_RPTI = :ID_RPTI and DATE_RPTI =:DATE_RPTI and ID_USER = "
                        ":ID_USER");
    query.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_RPTI", version).setInt64("ID_USER", user);
    auto rows = query.open();
    const bool exists = rows.next();
    // Without a row the dialog starts with status -1 and an empty comment, as the dialog interface
    // expects.
    int status = exists ? static_cast<int>(rows.int64("STATUS")) : -1;
    std::string annotation = exists ? rows.text("ANNOTATION") : std::string();
    if (!dialog_->Execute(status, annotation)) return;
    db::Statement post(context.WriteTransaction,
                       exists ? "update COORDINATIONS set STATUS = :STATUS, ANNOTATION = :ANNOTATION where ID_RPTI = "
                                ":ID_RPTI and DATE_RPTI = :DATE_RPTI and ID_USER = :ID_USER"
                              : "insert into COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER, STATUS, ANNOTATION) values "
                                "(:ID_RPTI, :DATE_RPTI, :ID_USER, :STATUS, :ANNOTATION)");
    post.setInt64("STATUS", status);
    // An empty comment is stored as NULL.
    if (annotation.empty()) {
        post.setNull("ANNOTATION");
    } else {
        post.setText("ANNOTATION", annotation);
    }
    post.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_RPTI", version).setInt64("ID_USER", user);
    post.execute();
}

std::vector<CoordinationResult> Coordination::QueryCoordinatingResult(bool checkRights)
{
    const reports::ReportVersionRow* current = store_.currentReport();
    if (!current) return {};
    // With checkRights false the view right is not checked.
    if (checkRights && !store_.rights().IsAccessExist(access::kFuncViewReport, current->CODE_ESN, true, -1,
                                                      store_.currentTemplateId()))
        return {};
    return QueryCoordinatingResult(current->CODE_ESN, current->ID_FT, current->DATE_RPTI, current->ID_RPTI);
}

std::vector<CoordinationResult> Coordination::QueryCoordinatingResult(const std::string& codeEsn, std::int64_t idFT,
                                                                      const db::DbTimestamp& version,
                                                                      std::int64_t idRpti)
{
    // union, unlike union all in the count, lists each coordinator once. Status 1, status 0 and
    // anything else, including no row, map to the three texts. Rows are ordered by login.
    const std::string sql =
        std::string(
            "select res.id_user, res.login, res.name, c.annotation, case coalesce(c.status, -1) when 1 then "
            "'Согласован' when 0 then 'Не согласован' else 'Не согласовывался' end coordinated from ( ") +
        kDirectCoordinators + " union " + kRoleCoordinators + " )" + kVersionCoordination + " order by res.login";
    db::Statement query(store_.context().reader(), sql);
    query.setInt64("ID_FT", idFT).setText("CODE_ESN", codeEsn);
    query.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
    auto rows = query.open();
    std::vector<CoordinationResult> results;
    while (rows.next()) {
        results.push_back({rows.int64("ID_USER"), rows.text("LOGIN"), rows.text("NAME"), rows.text("ANNOTATION"),
                           rows.text("COORDINATED")});
    }
    return results;
}

}  // namespace ovidat::workflow
