// The client's status wrapper template is instantiated here; GCC's null
// dereference analysis flags its members, which test the pointer elsewhere.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "db/FirebirdClient.h"

#include <ibase.h>

#include <vector>

namespace ovidat::db::client {

// The master interface is fetched once, on the first call, through a function-local static; C++
// makes that initialization thread-safe.
Firebird::IMaster* master()
{
    static Firebird::IMaster* instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

Firebird::IProvider* provider()
{
    // The dispatcher is obtained once and kept for the life of the process; nothing here releases
    // it.
    static Firebird::IProvider* instance = master()->getDispatcher();
    return instance;
}

// status_ is declared before wrapper_, so it is initialized first and the wrapper is built over a
// live status object.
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
    // fb_interpret advances cursor past each message it formats; the loop stops when no message is
    // left, joining messages with newlines.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty()) text += "\n";
        text += buffer;
    }
    return text;
}

std::vector<std::int64_t> gdsCodes(const ISC_STATUS* vector)
{
    std::vector<std::int64_t> codes;
    // The vector is a series of tag and argument pairs. An isc_arg_cstring tag has two slots, a
    // length and a pointer, so both are skipped. Only the arguments of isc_arg_gds tags are
    // collected, in order.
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
    // getErrors is called through a non-const pointer, hence the cast.
    auto* mutableStatus = const_cast<Firebird::IStatus*>(status);
    const ISC_STATUS* vector = mutableStatus->getErrors();
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    // SQL code -551 becomes a Role error; every other code becomes an Engine error.
    auto kind = sqlCode == -551 ? DatabaseError::Kind::Role : DatabaseError::Kind::Engine;
    return FirebirdError(kind, sqlCode, gdsCodes(vector), interpret(vector));
}

void raise(const Firebird::FbException& error)
{
    throw toError(error.getStatus());
}

}  // namespace ovidat::db::client
