#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "access/AccessContext.h"

namespace ovidat::db {
class Statement;
}

namespace ovidat::access {

// The eleven access functions (ID_FUNCTION of FUNCTIONS).
enum AccessFunction : std::int64_t {
    kFuncAdministerRights = 1,
    kFuncMaintainUnits = 2,
    kFuncLoadTemplate = 3,
    kFuncDeleteTemplate = 4,
    kFuncFormReport = 5,
    kFuncViewReport = 6,
    kFuncToCoordination = 7,
    kFuncToForming = 8,
    kFuncSetCoordination = 9,
    kFuncToCoordinated = 10,
    kFuncSendReport = 11,
};

// The rights check that guards every report operation. The rights are read
// afresh at every check; only the prepared query is kept, for as long as the
// attachment it was prepared on.
class AccessRights {
public:
    explicit AccessRights(AccessContext& context);
    ~AccessRights();
    AccessRights(const AccessRights&) = delete;
    AccessRights& operator=(const AccessRights&) = delete;

    // Does the user (-1: the current user) hold the function for the template
    // and the unit? Calls that concern no report pass an empty unit and
    // template -1. A refusal shows the standard message when asked; a failed
    // query is shown through the error handler and refuses.
    bool IsAccessExist(std::int64_t functionId, const std::string& codeEsn, bool showMessage, std::int64_t userId = -1,
                       std::int64_t templateId = kAllTemplates);

private:
    bool queCheckUserRights(std::int64_t userId, std::int64_t functionId, std::int64_t templateId,
                            const std::string& codeEsn);
    db::Statement& prepared(bool& reused);

    AccessContext& context_;
    std::unique_ptr<db::Statement> checkStatement_;
    const void* preparedOn_ = nullptr;
};

}  // namespace ovidat::access
