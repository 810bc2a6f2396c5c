#pragma once

#include <optional>
#include <string>

#include "platform/ErrorBranch.h"
#include "common/Errors.h"

namespace ovidat::exchange {

// Texts for failed calls to the receiving centre (ovidat::RemoteCallError).
class RemoteErrorMessages : public platform::IErrorBranch {
public:
    std::optional<platform::ErrorTranslation> translate(const std::exception& error) const override;

    static platform::ErrorTranslation translateRemote(const RemoteCallError& error);
};

// Where to turn for help; also part of other messages of the exchange.
inline constexpr const char* kSupportText =
    "Обратитесь в службу технической поддержки территориального органа статистики.\r\n"
    "Информация о телефонах технической поддержки размещена на сайте\r\n"
    "Кормидона\r\n"
    "в разделе \"Электронная отчетность\".";

// The prefix the server puts before its own messages; removed from every text.
inline constexpr const char* kServerExceptionPrefix = "An exception was raised on the server: ";

// The text with its first letter in lower case (Latin and Cyrillic).
std::string withLowerCaseFirstLetter(const std::string& text);

}  // namespace ovidat::exchange
