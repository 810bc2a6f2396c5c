#pragma once

// Internal to the database layer: the Firebird client's entry points and the
// conversion of its status vectors into FirebirdError. Only .cpp files of
// src/db include this header (it pulls in the client's own headers).

#include <firebird/Interface.h>

#include <memory>
#include <string>

#include "db/FirebirdError.h"

namespace ovidat::db::client {

using Status = Firebird::ThrowStatusWrapper;

// The client library's master interface. The embedded engine's lock folder is
// chosen before the first embedded attachment (EngineLockFolder.h).
Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// A status wrapper over a fresh status object, disposed with the wrapper.
class StatusHolder {
public:
    StatusHolder();
    ~StatusHolder();
    StatusHolder(const StatusHolder&) = delete;
    StatusHolder& operator=(const StatusHolder&) = delete;
    Status* operator->() { return &wrapper_; }
    Status* get() { return &wrapper_; }

private:
    Firebird::IStatus* status_;
    Status wrapper_;
};

// Owns one reference to a client interface. Operations that release the
// interface on success (close, commit, detach, free) are followed by ref.release().
struct Releaser {
    template <typename T>
    void operator()(T* p) const
    {
        if (p != nullptr) p->release();
    }
};
template <typename T>
using Ref = std::unique_ptr<T, Releaser>;

// Converts a status vector of the client into our error.
FirebirdError toError(const Firebird::IStatus* status);
[[noreturn]] void raise(const Firebird::FbException& error);

// Runs f, converting the client's exceptions into FirebirdError.
template <typename F>
auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException& error) {
        raise(error);
    }
}

}  // namespace ovidat::db::client
