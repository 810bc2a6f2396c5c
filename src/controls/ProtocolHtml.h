#pragma once

#include <filesystem>
#include <string>

#include "common/XmlDocument.h"

namespace ovidat::controls {

// Name of the built-in stylesheet that turns a control protocol into HTML; start-up lays
// it out as the file "Protocol.xslt" of the transformation folder, which the protocol
// view then reads.
inline constexpr const char* kProtocolStylesheet = "Protocol_xslt";
inline constexpr const char* kProtocolStylesheetFile = "Protocol.xslt";

// A stylesheet file that cannot be read or compiled (%s: its full path).
inline constexpr const char* kTransformationDamaged =
    "Ошибка при трансформации данных с помощью шаблона %s\r\nВероятно указанный шаблон поврежден.\r\n"
    "Восстановите указанный шаблон из инсталляционного пакета и повторите попытку.";

// The control protocol as an HTML page (UTF-8), through the stylesheet file (normally the
// transformation folder's "Protocol.xslt"). A file that is missing, unreadable or not a
// stylesheet raises kTransformationDamaged with its path.
std::string ProtocolToHtml(const common::XmlDocument& protocol, const std::filesystem::path& stylesheetFile);

}  // namespace ovidat::controls
