/*
 * Constructors of the program's error classes: each passes its message to the runtime_error base
 * as the what() text and stores the extra codes or flags that its accessors return.
 */
#include "common/Errors.h"

namespace ovidat {

DatabaseError::DatabaseError(Kind kind, int sqlCode, std::int64_t engineCode, const std::string& message,
                             int clientCode)
    : Error(message), kind_(kind), sqlCode_(sqlCode), engineCode_(engineCode), clientCode_(clientCode)
{
}

RemoteCallError::RemoteCallError(const std::string& message, bool timedOut) : Error(message), timedOut_(timedOut)
{
}

CryptoError::CryptoError(std::uint32_t resultCode, const std::string& message)
    : Error(message), resultCode_(resultCode)
{
}

// The reason serves as the what() text and is also kept for reason().
XmlParseError::XmlParseError(const std::string& reason, long code, bool outOfMemory)
    : Error(reason), reason_(reason), code_(code), outOfMemory_(outOfMemory)
{
}

OutOfMemoryError::OutOfMemoryError() : Error("Out of memory") {}

UserAbort::UserAbort() : Error(kMessage) {}

}  // namespace ovidat
