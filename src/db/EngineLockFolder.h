#pragma once

#include <filesystem>
#include <string>

// Where the embedded Firebird engine keeps its lock files.
//
// The engine of a process takes its lock folder once, at its first use, from
// FIREBIRD_LOCK; by default every process of a machine shares one folder, and
// the engine is known to hang when many instances meet there. Each database
// file therefore gets its own folder, derived from its canonical path: processes
// that open the same file meet in the same folder, different files never do.
// The folders live in the user's runtime folder:
//   $XDG_RUNTIME_DIR/ovidat/firebird/<digest>, or, when the session has no
//   runtime folder, /tmp/ovidat-<uid>/firebird/<digest>;
// each part is created with mode 0700 and used only when it is a folder owned
// by the user (otherwise the engine's own default applies). A FIREBIRD_LOCK
// set before the program started is respected.
namespace ovidat::db {

// The folder that holds the lock folders of this user's databases.
std::filesystem::path engineLockRoot();

// The lock folder of a database file: engineLockRoot() / 32 hexadecimal digits
// of a BLAKE2b digest of the file's canonical path (the file need not exist).
std::filesystem::path engineLockFolderFor(const std::string& databaseFile);

// Called before every embedded attachment or creation. At the process's first
// one it points the engine at the database's lock folder (creating it); later
// calls change nothing, because the engine keeps the folder it started with.
void prepareEngineLockFolder(const std::string& databaseFile);

// The lock folder the engine of this process uses: FIREBIRD_LOCK once the first
// embedded attachment chose it; empty before.
std::filesystem::path currentEngineLockFolder();

}  // namespace ovidat::db
