#pragma once

#include <string>

#include "common/XmlDocument.h"

namespace ovidat::controls {

// Name of the built-in stylesheet that turns a control protocol into HTML.
inline constexpr const char* kProtocolStylesheet = "Protocol_xslt";

// The control protocol as an HTML page (UTF-8), through the built-in stylesheet.
std::string ProtocolToHtml(const common::XmlDocument& protocol);

}  // namespace ovidat::controls
