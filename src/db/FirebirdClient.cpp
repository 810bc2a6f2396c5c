// The client's status wrapper template is instantiated here; GCC's null
// dereference analysis flags its members, which test the pointer elsewhere.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "db/FirebirdClient.h"

#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace ovidat::db::client {

namespace {

// The embedded engine keeps its lock files in one folder per machine by
// default, which may belong to another user. Each user gets a private one.
std::string userLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime, ec)) {
        return (std::filesystem::path(runtime) / "ovidat-firebird").string();
    }
    return (std::filesystem::temp_directory_path(ec) / ("ovidat-firebird-" + std::to_string(::getuid()))).string();
}

void prepareLockFolder()
{
    if (const char* lock = std::getenv("FIREBIRD_LOCK"); lock != nullptr && *lock != '\0') return;
    const std::string folder = userLockFolder();
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // A folder that someone else owns is not used: the engine's default applies then.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return;
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 0);
}

Firebird::IMaster* initMaster()
{
    prepareLockFolder();
    return Firebird::fb_get_master_interface();
}

}  // namespace

Firebird::IMaster* master()
{
    static Firebird::IMaster* instance = initMaster();
    return instance;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

Firebird::IProvider* provider()
{
    static Firebird::IProvider* instance = master()->getDispatcher();
    return instance;
}

StatusHolder::StatusHolder() : status_(master()->getStatus()), wrapper_(status_) {}

StatusHolder::~StatusHolder()
{
    status_->dispose();
}

namespace {

std::string interpret(const ISC_STATUS* vector)
{
    std::string text;
    const ISC_STATUS* cursor = vector;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty()) text += "\n";
        text += buffer;
    }
    return text;
}

std::vector<std::int64_t> gdsCodes(const ISC_STATUS* vector)
{
    std::vector<std::int64_t> codes;
    for (const ISC_STATUS* p = vector; *p != isc_arg_end;) {
        const ISC_STATUS tag = *p++;
        if (tag == isc_arg_cstring) {
            p += 2;
            continue;
        }
        if (tag == isc_arg_gds) codes.push_back(*p);
        ++p;
    }
    return codes;
}

}  // namespace

FirebirdError toError(const Firebird::IStatus* status)
{
    auto* mutableStatus = const_cast<Firebird::IStatus*>(status);
    const ISC_STATUS* vector = mutableStatus->getErrors();
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    auto kind = sqlCode == -551 ? DatabaseError::Kind::Role : DatabaseError::Kind::Engine;
    return FirebirdError(kind, sqlCode, gdsCodes(vector), interpret(vector));
}

void raise(const Firebird::FbException& error)
{
    throw toError(error.getStatus());
}

}  // namespace ovidat::db::client
