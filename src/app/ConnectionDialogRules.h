#pragma once

#include <string>

// What the connection dialog ("Конфигуратор БД") shows and does with a chosen file.
namespace ovidat::app {

inline constexpr const char* kConnectionDialogCaption = "Конфигуратор БД";
inline constexpr const char* kConnectionFieldCaption = "Строка подключения";
inline constexpr const char* kEmbeddedFieldCaption = "Файл базы данных";
inline constexpr const char* kConnectionPasswordHint = "Введите пароль от пользователя OVIDAT в вашей базе данных";

// The information box: the error message followed by the guidance of the installation
// (embedded: pick another file; server: check the connection parameters).
std::string ConnectionDialogInformation(const std::string& errorMessage, bool embedded);

// A file picked with the browse button always gets the extension ".FDB".
std::string ForceDatabaseExtension(const std::string& fileName);

}  // namespace ovidat::app
