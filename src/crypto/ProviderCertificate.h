#pragma once

#include <cstdint>
#include <string>

#include "crypto/CryptoLibrary.h"

namespace ovidat::crypto {

// Reads attributes of a certificate handle through the provider's two-pass getter.
// An absent attribute gives the fallback; other provider errors raise CryptoError.
class ProviderCertificate {
public:
    ProviderCertificate(const CryptoLibrary& library, ovcp_handle certificate)
        : library_(library), certificate_(certificate)
    {
    }

    std::string text(std::uint32_t id, const std::string& parameter = {}, const std::string& fallback = {}) const;
    std::uint32_t number(std::uint32_t id) const;
    std::int64_t time(std::uint32_t id) const;
    // Selector set: the extension lookup (4132), else the subject entry (4125).
    std::string byOid(bool selector, const std::string& oid) const;

private:
    bool raw(std::uint32_t id, const std::string& parameter, std::string& value) const;

    const CryptoLibrary& library_;
    ovcp_handle certificate_;
};

}  // namespace ovidat::crypto
