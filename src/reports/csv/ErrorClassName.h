#pragma once

#include <exception>
#include <string>

namespace ovidat::reports {

// The name of an error's class without its namespace, for protocols and
// messages that name the class ("XmlParseError", "CsvReadError"). Running out
// of memory is named OutOfMemoryError whichever way it was raised.
std::string errorClassName(const std::exception& error);

}  // namespace ovidat::reports
