#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ErrorBranch.h"
#include "common/Errors.h"

namespace ovidat::crypto {

// Texts for errors of the crypto provider (ovidat::CryptoError), by result code.
class CryptoErrorMessages : public platform::IErrorBranch {
public:
    static constexpr std::uint32_t kRevocationListNotFound = 0xE82A0117;
    static constexpr std::uint32_t kIssuerCertificateNotFound = 0xE82A010F;
    static constexpr std::uint32_t kCertificateRevoked = 0xE82A0130;
    static constexpr std::uint32_t kCertificateSuspended = 0xE82A0147;
    // Errors with this code are never shown to the user.
    static constexpr std::uint32_t kNeverShown = 0xE82A0137;

    // clearCertHash forgets the stored digest of the certificate store, so that
    // the next refresh of the store runs in full; by default it removes the
    // setting CertHash from the settings file.
    explicit CryptoErrorMessages(std::function<void()> clearCertHash = &clearStoredCertHash);

    std::optional<platform::ErrorTranslation> translate(const std::exception& error) const override;
    platform::ErrorTranslation translateCrypto(const CryptoError& error) const;

    static void clearStoredCertHash();

private:
    std::function<void()> clearCertHash_;
};

}  // namespace ovidat::crypto
