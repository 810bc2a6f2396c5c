/*
 * Reads certificate attributes from the provider as text, 32-bit numbers or 64-bit times, all
 * through raw's size-then-fill pair of calls.
 */
#include "crypto/ProviderCertificate.h"

#include <cstring>

namespace ovidat::crypto {

bool ProviderCertificate::raw(std::uint32_t id, const std::string& parameter, std::string& value) const
{
    const char* argument = parameter.empty() ? nullptr : parameter.c_str();
    std::size_t length = 0;
    // The first pass, with no buffer, only learns the length; the second fills a buffer of that
    // size.
    ovcp_result result = library_.api().getCertAttr(certificate_, id, argument, nullptr, &length);
    if (result == OVCP_E_NOT_FOUND) return false;
    library_.check(result);
    value.assign(length, '\0');
    result = library_.api().getCertAttr(certificate_, id, argument, value.data(), &length);
    if (result == OVCP_E_NOT_FOUND) return false;
    library_.check(result);
    // Trimmed to the length that the second pass reports, which may be shorter.
    value.resize(length);
    return true;
}

std::string ProviderCertificate::text(std::uint32_t id, const std::string& parameter, const std::string& fallback) const
{
    std::string value;
    if (!raw(id, parameter, value)) return fallback;
    // One trailing NUL from the provider is dropped.
    if (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

std::uint32_t ProviderCertificate::number(std::uint32_t id) const
{
    std::string value;
    std::uint32_t number = 0;
    // The bytes are copied in host order only when exactly four arrive; an absent attribute or any
    // other size gives 0.
    if (raw(id, {}, value) && value.size() == sizeof(number)) std::memcpy(&number, value.data(), sizeof(number));
    return number;
}

std::int64_t ProviderCertificate::time(std::uint32_t id) const
{
    std::string value;
    std::int64_t seconds = 0;
    if (raw(id, {}, value) && value.size() == sizeof(seconds)) std::memcpy(&seconds, value.data(), sizeof(seconds));
    return seconds;
}

std::string ProviderCertificate::byOid(bool selector, const std::string& oid) const
{
    return text(selector ? OVCP_ATTR_EXTENSION_BY_OID : OVCP_ATTR_SUBJECT_BY_OID, oid);
}

}  // namespace ovidat::crypto
