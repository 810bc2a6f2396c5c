#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The program's own error hierarchy. Third-party errors (Firebird status
// vectors, curl codes, OpenSSL errors, libxml2 errors) are converted into
// these where that library is called; ExceptionHandling turns any of them
// into the user's message.
namespace ovidat {

// Base of every error raised by the program; what() is UTF-8 text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error of the database client or engine.
class DatabaseError : public Error {
public:
    enum class Kind {
        Engine,  // reported by the engine: SQL code and engine (ISC) code
        Client,  // raised by our client layer itself (clientCode set)
        Role,    // a privilege/role error of the engine
    };

    DatabaseError(Kind kind, int sqlCode, std::int64_t engineCode, const std::string& message,
                  int clientCode = 0);

    Kind kind() const { return kind_; }
    int sqlCode() const { return sqlCode_; }
    std::int64_t engineCode() const { return engineCode_; }
    int clientCode() const { return clientCode_; }

    // Client-layer code: no database name given.
    static constexpr int kClientNoDatabaseName = 17;

private:
    Kind kind_;
    int sqlCode_;
    std::int64_t engineCode_;
    int clientCode_;
};

// An error of a call to the receiving centre (transport or server side).
class RemoteCallError : public Error {
public:
    explicit RemoteCallError(const std::string& message, bool timedOut = false);
    bool timedOut() const { return timedOut_; }

private:
    bool timedOut_;
};

// An error of a socket, FTP or HTTP transfer outside the centre's service calls.
class TransferError : public Error {
public:
    using Error::Error;
};

// An error of the cryptographic provider, with its result code.
class CryptoError : public Error {
public:
    CryptoError(std::uint32_t resultCode, const std::string& message);
    std::uint32_t resultCode() const { return resultCode_; }

private:
    std::uint32_t resultCode_;
};

// A document that could not be parsed; reason and code come from the parser.
class XmlParseError : public Error {
public:
    XmlParseError(const std::string& reason, long code, bool outOfMemory = false);
    const std::string& reason() const { return reason_; }
    long code() const { return code_; }
    bool outOfMemory() const { return outOfMemory_; }

private:
    std::string reason_;
    long code_;
    bool outOfMemory_;
};

// A file that could not be created or written.
class FileCreateError : public Error {
public:
    using Error::Error;
};

// Memory ran out (std::bad_alloc is treated the same way).
class OutOfMemoryError : public Error {
public:
    OutOfMemoryError();
};

// The user cancelled a long operation.
class UserAbort : public Error {
public:
    UserAbort();
    static constexpr const char* kMessage = "Operation aborted";
};

}  // namespace ovidat
