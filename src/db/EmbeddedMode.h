#pragma once

#include <string>

namespace ovidat::db {

// The one rule of embedded mode, used wherever the program decides it (the single-instance
// lock at start, the connection dialog's password field, opening and creating the
// database): a database named by a local path, without a host, is opened by the embedded
// engine when that engine is installed. A name with a host ("server:/path",
// "server/3050:path", "inet://...") always reaches a server; without the engine a local path
// is served by the local server through the client's loopback.
bool IsEmbeddedConnection(const std::string& databaseName, bool engineInstalled);

}  // namespace ovidat::db
