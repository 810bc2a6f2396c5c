#pragma once

#include <string>

namespace ovidat::platform {

// The program's error handler as the subsystems see it: an operation that
// catches at its boundary hands the error being caught over and gets the
// user's text back. The application's ExceptionHandler implements it.
class IErrorReporter {
public:
    virtual ~IErrorReporter() = default;
    // For use inside a catch block: handles the exception being caught and
    // returns the user's text; shows it when showMsg.
    virtual std::string handleCurrent(bool showMsg) = 0;
};

}  // namespace ovidat::platform
