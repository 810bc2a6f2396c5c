#include "access/AccessRights.h"

#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "db/FirebirdConnection.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::access {

namespace {

// One right of the user whose granted function is asked (function 6 is
// covered by every function from 5 to 11) and whose scope covers the
// template and the unit: a right without scope rows covers everything;
// otherwise one of its rows must name the template or all templates AND the
// unit or all units. Each alternative is a full-key lookup in the unique
// index of the scope table, so a check stays fast however many scope rows
// a right has.
constexpr const char* kCheckUserRightsSql =
    "SELECT FIRST 1 UR.ID FROM USERRIGHTS UR "
    "LEFT JOIN FUNCTIONS_OF_ROLES FR ON FR.ID_ROLE = UR.ID_ROLE "
    "WHERE UR.ID_USER = :ID_USER "
    "AND COALESCE(UR.ID_FUNCTION, FR.ID_FUNCTION) BETWEEN :FUNCTION_FROM AND :FUNCTION_TO "
    "AND (NOT EXISTS (SELECT 1 FROM FTESN_OF_USERRIGHTS S WHERE S.ID_USERRIGHTS = UR.ID) "
    "OR EXISTS (SELECT 1 FROM FTESN_OF_USERRIGHTS S WHERE "
    "(S.ID_USERRIGHTS = UR.ID AND S.ID_FT = -1 AND S.CODE_ESN = :ALL_UNITS) "
    "OR (S.ID_USERRIGHTS = UR.ID AND S.ID_FT = -1 AND S.CODE_ESN = :CODE_ESN) "
    "OR (S.ID_USERRIGHTS = UR.ID AND S.ID_FT = :ID_FT AND S.CODE_ESN = :ALL_UNITS) "
    "OR (S.ID_USERRIGHTS = UR.ID AND S.ID_FT = :ID_FT AND S.CODE_ESN = :CODE_ESN)))";

}  // namespace

AccessRights::AccessRights(AccessContext& context) : context_(context) {}

AccessRights::~AccessRights() = default;

bool AccessRights::IsAccessExist(std::int64_t functionId, const std::string& codeEsn, bool showMessage,
                                 std::int64_t userId, std::int64_t templateId)
{
    if (context_.session.FIsPersonalMode) return true;
    if (userId == -1) userId = context_.session.FCurrentUserId;
    if (userId == 0 && functionId == kFuncAdministerRights) return true;
    bool granted = false;
    try {
        granted = userId >= 0 && queCheckUserRights(userId, functionId, templateId, codeEsn);
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    if (!granted && showMessage) platform::showInformation(context_.ui, kMsgNoRights);
    return granted;
}

// The check's query, prepared once per attachment.
db::Statement& AccessRights::prepared(bool& reused)
{
    db::Transaction& reader = context_.reader();
    const void* attachment = context_.DataBase.handle();
    reused = checkStatement_ != nullptr && preparedOn_ == attachment;
    if (!reused) {
        checkStatement_.reset();
        checkStatement_ = std::make_unique<db::Statement>(reader, kCheckUserRightsSql);
        preparedOn_ = attachment;
    }
    return *checkStatement_;
}

bool AccessRights::queCheckUserRights(std::int64_t userId, std::int64_t functionId, std::int64_t templateId,
                                      const std::string& codeEsn)
{
    const bool anyReportFunction = functionId == kFuncViewReport;
    for (;;) {
        bool reused = false;
        try {
            db::Statement& query = prepared(reused);
            query.setInt64("ID_USER", userId)
                .setInt64("FUNCTION_FROM", anyReportFunction ? kFuncFormReport : functionId)
                .setInt64("FUNCTION_TO", anyReportFunction ? kFuncSendReport : functionId)
                .setInt64("ID_FT", templateId)
                .setText("CODE_ESN", codeEsn)
                .setText("ALL_UNITS", kAllUnits);
            auto rows = query.open();
            return rows.next();
        } catch (...) {
            // A statement kept from an attachment that has since been closed
            // fails; it is prepared again once.
            checkStatement_.reset();
            preparedOn_ = nullptr;
            if (!reused) throw;
        }
    }
}

}  // namespace ovidat::access
