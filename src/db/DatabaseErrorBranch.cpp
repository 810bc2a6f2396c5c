/*
 * Turns an exception into the error handler's translation through databaseErrorMessage: a
 * non-database error is declined, an engine error without its own text is raised again with the
 * general text, and an unreachable server also schedules closing the current connection.
 */
#include "db/DatabaseErrorBranch.h"

#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"
#include "db/FirebirdConnection.h"

namespace ovidat::db {

DatabaseErrorBranch::DatabaseErrorBranch(std::function<FirebirdConnection*()> currentConnection)
    : currentConnection_(std::move(currentConnection))
{
}

std::optional<platform::ErrorTranslation> DatabaseErrorBranch::translate(const std::exception& error) const
{
    platform::ErrorTranslation translation;
    try {
        auto text = databaseErrorMessage(error);
        if (!text) return std::nullopt;
        translation.text = *text;
    } catch (const Error& general) {
        translation.text = general.what();
        translation.raiseInstead = true;
        return translation;
    }
    if (isServerUnreachableMessage(translation.text)) {
        // The lambda holds a copy of the getter, not this, and asks it only when it runs, so it
        // closes whichever connection is current at that moment.
        auto current = currentConnection_;
        translation.afterChoosing = [current] {
            if (auto* connection = current ? current() : nullptr) connection->closeQuietly();
        };
    }
    return translation;
}

}  // namespace ovidat::db
