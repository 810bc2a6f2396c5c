#pragma once

#include <functional>

#include "platform/ErrorBranch.h"

namespace ovidat::db {

class FirebirdConnection;

// The database branch of the program's error handler: database errors get
// the texts of DatabaseErrorMessages; an unreachable server also closes the
// current connection; an engine error without a row of its own is raised
// again with the general text.
class DatabaseErrorBranch : public platform::IErrorBranch {
public:
    explicit DatabaseErrorBranch(std::function<FirebirdConnection*()> currentConnection);
    std::optional<platform::ErrorTranslation> translate(const std::exception& error) const override;

private:
    std::function<FirebirdConnection*()> currentConnection_;
};

}  // namespace ovidat::db
