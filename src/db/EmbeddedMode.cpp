/*
 * Embedded mode applies only when the engine is installed and the name has no remote host.
 */
#include "db/EmbeddedMode.h"

#include "db/FirebirdConnection.h"

namespace ovidat::db {

bool IsEmbeddedConnection(const std::string& databaseName, bool engineInstalled)
{
    return engineInstalled && !FirebirdConnection::isRemoteName(databaseName);
}

}  // namespace ovidat::db
