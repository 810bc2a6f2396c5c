/*
 * Turns a SignatureInfo into caption-value pairs for display, formatting times as day-first UTC
 * text.
 */
#include "crypto/SignatureInfo.h"

#include <cstdio>
#include <ctime>

namespace ovidat::crypto {

std::string UtcTimeText(std::int64_t seconds)
{
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // A time that gmtime_r cannot convert yields an empty string; 0 gives "01.01.1970 00:00:00
    // UTC".
    if (gmtime_r(&value, &parts) == nullptr) return {};
    char text[40];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d UTC", parts.tm_mday, parts.tm_mon + 1,
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::vector<std::pair<std::string, std::string>> SignatureInfoLines(const SignatureInfo& info)
{
    std::vector<std::pair<std::string, std::string>> lines;
    auto add = [&lines](const char* caption, const std::string& value) {
        // Empty values add no line, so captions appear only for fields that are known.
        if (!value.empty()) lines.emplace_back(caption, value);
    };
    add("Подписал", info.signer);
    add("Организация", info.organisation);
    add("Подразделение", info.department);
    add("Должность", info.position);
    add("УНП", info.registrationCode);
    add("Электронная почта", info.email);
    add("Издатель сертификата", info.issuer);
    add("Серийный номер сертификата", info.serial);
    // The validity line appears when either bound is set; a bound that is zero then prints as the
    // 1970 date.
    if (info.validFrom != 0 || info.validTo != 0)
        add("Сертификат действителен", "с " + UtcTimeText(info.validFrom) + " по " + UtcTimeText(info.validTo));
    if (info.signingTime) add("Время подписания", UtcTimeText(*info.signingTime));
    // The verdict line is always present and always last.
    add("Результат проверки", info.verified ? kSignatureVerified : kSignatureNotVerified);
    return lines;
}

}  // namespace ovidat::crypto
